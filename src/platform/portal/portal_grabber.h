#pragma once
// The screen through the desktop portal's Screenshot, for a compositor that lets no client copy
// its outputs.

#include "platform/platform.h"

#include <memory>

namespace kvc::platform::portal {

// `desktop`: the whole layout in screen coordinates; the portal's picture is scaled to it
// where the portal pictures it at another density.
std::unique_ptr<ScreenGrabber> CreatePortalGrabber(QRect desktop);

} // namespace kvc::platform::portal
