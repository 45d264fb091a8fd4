// A pen stroke: the pixels the pointer went through, joined. Resizing scales its points with
// its rectangle.
#include "object_kind.h"

#include <QLineF>

#include <algorithm>
#include <limits>

namespace kvc::board {
namespace {

// Each stored point is a picture pixel, and drawing joins their centres at the surface scale: at
// scale 2 the point (3, 4) lands at (7, 9). A stroke of a single point is drawn as a dot.
void Draw(QPainter& p, const BoardObject& o, double scale) {
    QPolygonF points;
    for (const QPoint& pt : o.points)
        points << rect_kind::PixelCentre(pt.x(), pt.y(), scale);
    p.setPen(rect_kind::PenOf(o, scale, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (points.size() == 1)
        p.drawPoint(points.first());
    else
        p.drawPolyline(points);
}

// Measures to each segment between consecutive points. The last index pairs with itself, a
// zero-length segment, so a one-point stroke is still measured. With no points the result stays
// the largest double, so the stroke is never near.
double Distance(const BoardObject& o, const QPointF& at) {
    double best = std::numeric_limits<double>::max();
    const int n = int(o.points.size());
    for (int i = 0; i < n; ++i) {
        const QPoint a = o.points[i], b = o.points[std::min(i + 1, n - 1)];
        best =
            std::min(best, rect_kind::SegmentDistance(at, rect_kind::PixelCentre(a.x(), a.y(), 1),
                                                      rect_kind::PixelCentre(b.x(), b.y(), 1)));
    }
    return best;
}

// Each point's offset from the old corner is scaled by new size over old size in integer
// arithmetic: old width 10, new width 20, a point 3 in lands 6 in. An old rectangle of zero width
// or height leaves the points unscaled, so there is no division by zero.
void Resize(BoardObject& o, int grip, const QPoint& to) {
    const QRect old = o.rect();
    rect_kind::Resize(o, grip, to);
    const QRect r = o.rect();
    if (old.width() > 0 && old.height() > 0)
        for (QPoint& pt : o.points)
            pt = QPoint(r.left() + (pt.x() - old.left()) * r.width() / old.width(),
                        r.top() + (pt.y() - old.top()) * r.height() / old.height());
}

// A repeat of the last point is skipped, so a pointer that stays still adds nothing; the rectangle
// is then kept equal to the points' bounds.
void Extend(BoardObject& o, const QPoint& to) {
    if (o.points.isEmpty() || o.points.last() != to)
        o.points << to;
    o.setRect(o.points.boundingRect());
}

// A click leaves a dot; the rectangle stays the points' own.
bool Finish(BoardObject&, bool) {
    return true;
}

// Uses the points' bounds when there are any and falls back to the rectangle otherwise, then
// widens by the pen, at least 2.
QRect Painted(const BoardObject& o) {
    const QRect r = o.points.isEmpty() ? o.rect() : o.points.boundingRect();
    const int margin = std::max(2, o.penWidth);
    return r.adjusted(-margin, -margin, margin, margin);
}

} // namespace

const ObjectKindOps kPolylineOps = {Draw,   Distance, rect_kind::Grips, Resize, rect_kind::Grow,
                                    Extend, Finish,   Painted};

} // namespace kvc::board
