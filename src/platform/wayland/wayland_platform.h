#pragma once
// The Wayland backend: the compositor's outputs and their pixels through the wlroots
// screen-copy protocol, input through its virtual pointer and keyboard, the windows from
// sway's IPC socket, the clipboard of a windowless process through data control. Services a
// compositor does not offer to a client are left out of the platform (null), and the program
// says so for the commands that need them.

#include "platform/platform.h"

#include <memory>

namespace kvc::platform::wayland {

// Null when $WAYLAND_DISPLAY cannot be reached, or the compositor offers no screen copy.
std::unique_ptr<Platform> CreateWaylandPlatform();
// Null when the compositor offers no data control.
std::unique_ptr<ClipboardKeeper> CreateWaylandClipboardKeeper();

} // namespace kvc::platform::wayland
