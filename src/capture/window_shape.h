#pragma once
// The shape of a window as a capture sees it: its rectangle clamped to the desktop and its
// outline, both in desktop-bitmap coordinates (screen minus the desktop's top-left corner).

#include "platform/platform.h"

#include <QRect>
#include <QRegion>

namespace kvc {

struct WindowShape {
    QRect bounds;    // clamped to the desktop; empty when the window is off the desktop
    QRegion outline; // the pixels that belong to the window
};

// `roundedCorners`: a captioned, non-maximised window gets 11 x 11 rounded corners, as modern
// systems draw them. The window's own shape, when it has one, always wins.
WindowShape MakeWindowShape(const platform::WindowInfo& window, const QRect& desktop,
                            bool roundedCorners);

// The top-level window (window-manager frame included) that holds `id`, from one snapshot;
// the window itself when it is not found there.
std::optional<platform::WindowInfo> TopLevelOf(const QVector<platform::WindowInfo>& snapshot,
                                               platform::WindowId id);

} // namespace kvc
