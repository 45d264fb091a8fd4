#pragma once
// Process-wide services of the operating system.

#include <functional>

namespace kvc::platform {

// Gives unused heap memory back to the system.
void TrimWorkingSet();

// Runs `handler` on the user-interface thread when the process is asked to terminate (SIGTERM,
// SIGHUP, SIGINT). Call once, after the application object exists.
void OnTerminationRequest(std::function<void()> handler);

} // namespace kvc::platform
