#pragma once
// The X11 backend as one platform object.

#include "platform/platform.h"

#include <memory>

namespace kvc::platform::x11 {

// Null when no X display can be opened.
std::unique_ptr<Platform> CreateX11Platform();

} // namespace kvc::platform::x11
