#pragma once
// Where the single-instance channel lives, without the toolkit: the program's small launcher
// finds a running instance with this before any library of the toolkit is loaded, and the
// channel itself uses the same rules, so both always agree.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace kvc::platform {

// "VADezavar-<user id>-<display>"; every byte of the display other than an ASCII letter,
// digit or '.' becomes '_', so the name is safe as a file name.
std::string InstanceChannelNameFor(std::string_view display, uid_t user);

// True when `path` is a folder (not a link to one) owned by this user that no one else may
// enter.
bool IsPrivateFolderOfOurs(const std::string& path);

// How many names under the temporary folder are tried: "korvelant-<user id>", then ".1", ".2"...
inline constexpr int kInstanceFolderAttempts = 8;

// The folder for the lock and the socket: `runtimeDir` ($XDG_RUNTIME_DIR) when it is ours and
// private; else ".cache/korvelant-capture" under `homeDir`, where no one else can make names;
// else (no home of ours) the first of "korvelant-<user id>", "korvelant-<user id>.1", ... under
// `tempDir` that is ours alone. Folders are created with mode 0700 if missing. Empty when no safe
// folder exists.
std::string InstanceFolderFor(std::string_view runtimeDir, std::string_view homeDir,
                              std::string_view tempDir, uid_t user);

// The same from this process's environment ($XDG_RUNTIME_DIR, $HOME, $TMPDIR or /tmp).
std::string InstanceFolder();

// The display the session runs on: $DISPLAY, else (a Wayland session without X) the Wayland
// socket's name.
std::string SessionDisplay();

// The channel's name for this process's user and display.
std::string InstanceChannelNameHere();

// The lock and socket paths in `folder` for the channel `name`.
inline std::string InstanceLockPath(const std::string& folder, const std::string& name) {
    return folder + '/' + name + ".lock";
}
inline std::string InstanceSocketPath(const std::string& folder, const std::string& name) {
    return folder + '/' + name + ".sock";
}

} // namespace kvc::platform
