#include "platform/instance_address.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace kvc::platform {

std::string InstanceChannelNameFor(std::string_view display, uid_t user) {
    std::string name = "VADezavar-" + std::to_string(user) + '-';
    for (const char c : display) {
        const bool safe =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        name += safe ? c : '_';
    }
    return name;
}

bool IsPrivateFolderOfOurs(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

namespace {

// "<home>/.cache/korvelant-capture", made private if missing; empty when it cannot be ours alone
// or is too deep for a socket's name.
std::string FolderInHome(std::string_view homeDir) {
    std::string home(homeDir);
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home.empty() || home == "/")
        return {};
    const std::string cache = home + "/.cache", folder = cache + "/korvelant-capture";
    // A socket's name holds at most 107 bytes; the longest file in the folder is the socket.
    constexpr std::size_t kSocketRoom = 107 - 48;
    if (folder.size() > kSocketRoom)
        return {};
    ::mkdir(cache.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return IsPrivateFolderOfOurs(folder) ? folder : std::string();
}

} // namespace

std::string InstanceFolderFor(std::string_view runtimeDir, std::string_view homeDir,
                              std::string_view tempDir, uid_t user) {
    if (!runtimeDir.empty() && IsPrivateFolderOfOurs(std::string(runtimeDir)))
        return std::string(runtimeDir);
    // Anyone may make names in the temporary folder first, and enough of them would leave no
    // name of ours there: the user's own home comes first.
    if (const std::string home = FolderInHome(homeDir); !home.empty())
        return home;
    std::string temp(tempDir);
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    if (temp.empty())
        temp = "/tmp";
    // Anyone may create a name in the temporary folder first: a folder that is not ours alone is
    // passed over for the next name in a fixed order, so every start of ours picks the same one.
    const std::string stem =
        (temp == "/" ? std::string() : temp) + "/korvelant-" + std::to_string(user);
    for (int attempt = 0; attempt < kInstanceFolderAttempts; ++attempt) {
        const std::string candidate = attempt == 0 ? stem : stem + '.' + std::to_string(attempt);
        ::mkdir(candidate.c_str(), 0700);
        if (IsPrivateFolderOfOurs(candidate))
            return candidate;
    }
    return std::string();
}

std::string SessionDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return display;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland ? std::string("wayland:") + wayland : std::string();
}

std::string InstanceChannelNameHere() {
    return InstanceChannelNameFor(SessionDisplay(), ::getuid());
}

std::string InstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* home = std::getenv("HOME");
    const char* temp = std::getenv("TMPDIR");
    return InstanceFolderFor(runtime ? runtime : "", home ? home : "",
                             temp && *temp ? temp : "/tmp", ::getuid());
}

} // namespace kvc::platform
