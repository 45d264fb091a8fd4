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

std::string InstanceFolderFor(std::string_view runtimeDir, std::string_view tempDir, uid_t user) {
    if (!runtimeDir.empty() && IsPrivateFolderOfOurs(std::string(runtimeDir)))
        return std::string(runtimeDir);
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
    const char* temp = std::getenv("TMPDIR");
    return InstanceFolderFor(runtime ? runtime : "", temp && *temp ? temp : "/tmp", ::getuid());
}

} // namespace kvc::platform
