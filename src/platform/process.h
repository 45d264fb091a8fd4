#pragma once
// Process-wide services of the operating system.

#include <functional>

namespace kvc::platform {

// Gives unused heap memory back to the system.
void TrimWorkingSet();

// Runs `handler` on the user-interface thread when the process is asked to terminate (SIGTERM,
// SIGHUP, SIGINT). Call once, after the application object exists.
void OnTerminationRequest(std::function<void()> handler);

// Ends the process at once with `code` once the standard streams are flushed: no destructors,
// no exit handlers. For a command whose outcome is complete and durable, where tearing down the
// toolkit and the display connection would only make the caller wait.
[[noreturn]] void EndProcessNow(int code);

} // namespace kvc::platform
