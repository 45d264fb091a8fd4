#pragma once
// The Wayland services of the platform seam, one file each, over the shared connection.

#include "connection.h"

#include "platform/platform.h"

#include <functional>
#include <memory>

namespace kvc::platform::wayland {

using Conn = std::shared_ptr<Connection>;
class VirtualInput;

std::unique_ptr<Desktop> CreateWaylandDesktop(Conn c);
// The outputs' pixels through the compositor's screen copy.
std::unique_ptr<ScreenGrabber> CreateScreencopyGrabber(Conn c);
// The pointer's place: where `input` last put it, `start()` before that (or without input).
std::unique_ptr<Cursor> CreateWaylandCursor(std::function<QPoint()> start, VirtualInput* input);
// The clipboard of a process with no window, through the compositor's data control.
std::unique_ptr<ClipboardKeeper> CreateDataControlKeeper(Conn c);

} // namespace kvc::platform::wayland
