#pragma once
// The X11 services of the platform seam, one file each, and what they share.

#include "platform/platform.h"
#include "x11_connection.h"

#include <memory>

namespace kvc::platform::x11 {

using Conn = std::shared_ptr<XConnection>;

std::unique_ptr<Desktop> CreateXDesktop(Conn x);
std::unique_ptr<ScreenGrabber> CreateXGrabber(Conn x, const Desktop& desktop);
std::unique_ptr<Cursor> CreateXCursor(Conn x);
std::unique_ptr<Windows> CreateXWindows(Conn x);
std::unique_ptr<Input> CreateXInput(Conn x);
std::unique_ptr<Hotkeys> CreateXHotkeys(Conn x);
std::unique_ptr<KeyboardGrab> CreateXKeyboardGrab();
std::unique_ptr<OverlayInput> CreateXOverlayInput(Conn x);
std::unique_ptr<Documents> CreateXDocuments(Conn x);

} // namespace kvc::platform::x11
