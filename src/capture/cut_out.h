#pragma once
// Cutting a shaped region out of the frozen desktop, the outside filled with the key colour.

#include <QImage>
#include <QRegion>

namespace kvc {

struct CutOut {
    QImage picture;     // the bounds' block; outside the region the fill colour
    QRegion region;     // the shape in the picture's coordinates
    QRgb keyColour = 0; // the fill colour as the picture stores it
};

// `region` and `bounds` in the frozen picture's coordinates.
CutOut CutOutRegion(const QImage& frozen, const QRegion& region, const QRect& bounds, QRgb fill);

} // namespace kvc
