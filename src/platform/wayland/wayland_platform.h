#pragma once
// The Wayland backend: the compositor's outputs and their pixels through the wlroots
// screen-copy protocol. Services a compositor does not offer to a client are left out of the
// platform (null), and the program says so for the commands that need them.

#include "platform/platform.h"

#include <memory>

namespace kvc::platform::wayland {

// Null when $WAYLAND_DISPLAY cannot be reached, or the compositor offers no screen copy.
std::unique_ptr<Platform> CreateWaylandPlatform();

} // namespace kvc::platform::wayland
