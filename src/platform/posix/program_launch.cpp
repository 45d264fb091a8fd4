/*
 * Finds where the launcher runs and runs program modules through dlopen: the working folder, the
 * executable's folder read from /proc/self/exe, loading a shared module to call its entry point,
 * and looking up one function in a module.
 */
#include "platform/program_launch.h"

#include <climits>
#include <cstdio>

#include <dlfcn.h>
#include <unistd.h>

namespace kvc::platform {

std::string CurrentFolder() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

std::string ExecutableFolder() {
    char path[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned length;
    // "/usr/lib/app/launcher" gives "/usr/lib/app".
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string self(path, size_t(n));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

int RunModule(const std::string& path, const char* entry, int argc, char** argv) {
    // RTLD_LAZY resolves the module's functions when they are first called; RTLD_LOCAL keeps its
    // symbols from serving modules loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror gives the reason for the most recent failed dl call.
        std::fprintf(stderr, "korvelant-capture: cannot load the program: %s\n", ::dlerror());
        return 2;
    }
    using Entry = int (*)(int, char**);
    const auto run = reinterpret_cast<Entry>(::dlsym(handle, entry));
    if (run == nullptr) {
        std::fprintf(stderr, "korvelant-capture: the program module is damaged: %s\n", ::dlerror());
        return 2;
    }
    return run(argc, argv);
}

void* ModuleFunction(const std::string& path, const char* name) {
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    return handle != nullptr ? ::dlsym(handle, name) : nullptr;
}

} // namespace kvc::platform
