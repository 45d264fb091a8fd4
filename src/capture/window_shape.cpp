/*
 * Turns a window's reported geometry into the shape a capture uses, and finds the top-level window
 * that holds a given one. MakeWindowShape clamps either the window's own shape parts or its
 * rectangle to the desktop, may round the corners of a captioned, non-maximised window, then
 * shifts both results so the desktop's top-left corner becomes the origin. TopLevelOf follows
 * parent links within one snapshot only.
 */
#include "window_shape.h"

#include <QPainterPath>

namespace kvc {
namespace {

// Clamps a rectangle into the desktop (right and bottom exclusive, as pixel edges).
QRect ClampToDesktop(const QRect& r, const QRect& desktop) {
    return r.intersected(desktop);
}

QRegion RoundedRegion(const QRect& r) {
    // An 11 x 11 corner ellipse, as the system's rounded window regions use.
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 5.5, 5.5);
    return QRegion(path.toFillPolygon().toPolygon()).intersected(r);
}

} // namespace

WindowShape MakeWindowShape(const platform::WindowInfo& window, const QRect& desktop,
                            bool roundedCorners) {
    WindowShape shape;
    if (!window.shape.isEmpty()) {
        // The shape is relative to the window's top-left corner, so each part is moved to screen
        // coordinates before clamping; a part wholly off the desktop adds nothing.
        for (const QRect& part : window.shape.translated(window.rect.topLeft()))
            shape.outline += ClampToDesktop(part, desktop);
        shape.bounds = ClampToDesktop(shape.outline.boundingRect(), desktop);
    } else {
        shape.bounds = ClampToDesktop(window.rect, desktop);
        if (roundedCorners && window.captioned && !window.maximized && !shape.bounds.isEmpty())
            shape.outline = RoundedRegion(shape.bounds);
        else
            shape.outline = QRegion(shape.bounds);
    }
    shape.bounds.translate(-desktop.topLeft());
    shape.outline.translate(-desktop.topLeft());
    return shape;
}

std::optional<platform::WindowInfo> TopLevelOf(const QVector<platform::WindowInfo>& snapshot,
                                               platform::WindowId id) {
    auto find = [&](platform::WindowId w) -> const platform::WindowInfo* {
        for (const platform::WindowInfo& info : snapshot)
            if (info.id == w)
                return &info;
        return nullptr;
    };
    const platform::WindowInfo* at = find(id);
    if (!at)
        return std::nullopt;
    // Climbing stops at the last ancestor present in the snapshot, so a parent missing from it
    // yields the highest window found rather than no value.
    while (at->parent != platform::kNoWindow) {
        const platform::WindowInfo* up = find(at->parent);
        if (!up)
            break;
        at = up;
    }
    return *at;
}

} // namespace kvc
