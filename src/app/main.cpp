// The launcher: a file for a running instance goes to it at once; any other command line loads
// the program (a module beside the launcher, with the toolkit) and runs it.
#include "launcher.h"

#include "platform/file_names.h"
#include "platform/instance_address.h"
#include "platform/instance_client.h"
#include "platform/program_launch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Print(FILE* stream, const std::string& text) {
    if (text.empty())
        return;
    std::fwrite(text.data(), 1, text.size(), stream);
    if (text.back() != '\n')
        std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv) {
    using namespace kvc;
    // A file to open or view whose name is not UTF-8 goes on under a name the toolkit can carry.
    std::string alias;
    std::vector<char*> arguments(argv, argv + argc + 1);
    if (argc == 3 && (std::strcmp(argv[1], "open") == 0 || std::strcmp(argv[1], "view") == 0) &&
        !platform::IsValidUtf8(argv[2])) {
        alias =
            platform::ReadableAliasFor(launcher::AbsolutePath(argv[2], platform::CurrentFolder()));
        if (!alias.empty())
            arguments[2] = alias.data();
    }
    argv = arguments.data();
    if (const auto request =
            launcher::ForwardedFileRequest(argc, argv, platform::CurrentFolder())) {
        platform::Reply reply;
        switch (platform::SendToRunningInstance(
            platform::InstanceFolder(), platform::InstanceChannelNameHere(), *request, reply)) {
        case platform::Outcome::Answered:
            Print(reply.code == 0 ? stdout : stderr, reply.message);
            return reply.code;
        case platform::Outcome::Lost:
            Print(stderr, "korvelant-capture: the running instance did not answer");
            return 2;
        case platform::Outcome::NoInstance:
            break;
        }
    }
    return platform::RunModule(platform::ExecutableFolder() + '/' + KVC_PROGRAM_MODULE,
                               "kvc_run_program", argc, argv);
}
