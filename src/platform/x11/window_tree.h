#pragma once
// The window tree read with few round trips: every request for one level of the tree is sent
// before any answer is read, so a snapshot costs one round trip per level instead of several
// per window.

#include "platform/platform.h"
#include "x11_connection.h"

#include <vector>

namespace kvc::platform::x11 {

// Every window below and including `topmostFirst` (top-level windows from the topmost down),
// parents before children. A window that vanishes while it is read is left out with its
// children; its errors are read and dropped.
QVector<WindowInfo> SnapshotWindowTree(XConnection& x,
                                       const std::vector<xcb_window_t>& topmostFirst);

// One window without its children; no value when it does not exist.
std::optional<WindowInfo> DescribeWindow(XConnection& x, xcb_window_t window);

} // namespace kvc::platform::x11
