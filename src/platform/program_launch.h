#pragma once
// What the program's launcher needs of the system, without the toolkit: where it was started
// from, where it lives, and loading the program module beside it and running it; and for the
// program, the modules it loads when first needed.

#include <string>

namespace kvc::platform {

// The working folder; empty when it cannot be told.
std::string CurrentFolder();

// The folder of the running executable ("." when it cannot be told).
std::string ExecutableFolder();

// Loads the module at `path` and returns what its `entry` (int(int, char**)) returns; 2 with a
// message on stderr when the module cannot be loaded or lacks the entry.
int RunModule(const std::string& path, const char* entry, int argc, char** argv);

// The address of the function `name` of the module at `path`, loaded the first time and kept
// for the rest of the run; null when the module cannot be loaded or lacks the function.
void* ModuleFunction(const std::string& path, const char* name);

} // namespace kvc::platform
