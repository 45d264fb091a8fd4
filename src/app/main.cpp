// The launcher: a file for a running instance goes to it at once; any other command line loads
// the program (a module beside the launcher, with the toolkit) and runs it.
#include "launcher.h"

#include "platform/instance_address.h"
#include "platform/instance_client.h"
#include "platform/program_launch.h"

#include <cstdio>
#include <string>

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
