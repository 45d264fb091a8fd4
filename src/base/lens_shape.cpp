/*
 * Maps a size setting to a lens side through a fixed table, centres the square lens on a point,
 * and builds its outline. A side of 0 stands for the whole monitor.
 */
#include "lens_shape.h"

#include <cmath>

namespace kvc {

int MagnifierLensSide(int s) {
    static const int sides[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
    return s >= 0 && s <= 8 ? sides[s] : 0;
}

QRect LensRect(int side, const QPoint& at, const QRect& monitor) {
    if (side <= 0)
        return monitor;
    // Rounds the half-side offset: side 101 at x 100 gives 49.5, which rounds to 50.
    return QRect(int(std::lround(at.x() - side / 2.0)), int(std::lround(at.y() - side / 2.0)), side,
                 side);
}

QPainterPath LensOutline(int side, int shape, const QSize& lens) {
    QPainterPath path;
    if (side <= 0 || shape == 0)
        return path;
    if (shape == 1)
        path.addRoundedRect(QRectF(QPointF(0, 0), lens), 9, 9);
    else
        path.addEllipse(QRectF(QPointF(0, 0), lens));
    return path;
}

} // namespace kvc
