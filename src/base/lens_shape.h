#pragma once
// The shapes of the magnifying lenses (the screen magnifier's and the viewer's): their sizes
// from the settings, their place around the pointer and their outlines.

#include <QPainterPath>
#include <QRect>

namespace kvc {

// The lens side of a size setting (0..8: 100 to 650 pixels); 0 for the whole monitor (9).
int MagnifierLensSide(int sizeSetting);

// The lens: `side` square centred on `at`, or the whole `monitor` for side 0 (overlay
// coordinates).
QRect LensRect(int side, const QPoint& at, const QRect& monitor);
// Its outline in its own coordinates: empty for a rectangle (the whole monitor always is one),
// a rounded rectangle (corner ellipse 18 x 18) for shape 1, an ellipse for any other shape.
QPainterPath LensOutline(int side, int shape, const QSize& lens);

} // namespace kvc
