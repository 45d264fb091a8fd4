// The launcher: a file for a running instance goes to it at once; any other command line loads
// the program (a module beside the launcher, with the toolkit) and runs it.
#include "launcher.h"

#include "platform/instance_address.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::string CurrentFolder() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

std::string LauncherFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string self(path, size_t(n));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

void Print(FILE* stream, const std::string& text) {
    if (text.empty())
        return;
    std::fwrite(text.data(), 1, text.size(), stream);
    if (text.back() != '\n')
        std::fputc('\n', stream);
    std::fflush(stream);
}

int RunProgramModule(int argc, char** argv) {
    const std::string module = LauncherFolder() + '/' + KVC_PROGRAM_MODULE;
    void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "korvelant-capture: cannot load the program: %s\n", ::dlerror());
        return 2;
    }
    using Entry = int (*)(int, char**);
    const auto run = reinterpret_cast<Entry>(::dlsym(handle, "kvc_run_program"));
    if (run == nullptr) {
        std::fprintf(stderr, "korvelant-capture: the program module is damaged: %s\n", ::dlerror());
        return 2;
    }
    return run(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    using namespace kvc;
    if (const auto request = launcher::ForwardedFileRequest(argc, argv, CurrentFolder())) {
        const char* display = std::getenv("DISPLAY");
        launcher::Reply reply;
        switch (launcher::SendToRunningInstance(
            platform::InstanceFolder(),
            platform::InstanceChannelNameFor(display ? display : "", ::getuid()), *request,
            reply)) {
        case launcher::Outcome::Answered:
            Print(reply.code == 0 ? stdout : stderr, reply.message);
            return reply.code;
        case launcher::Outcome::Lost:
            Print(stderr, "korvelant-capture: the running instance did not answer");
            return 2;
        case launcher::Outcome::NoInstance:
            break;
        }
    }
    return RunProgramModule(argc, argv);
}
