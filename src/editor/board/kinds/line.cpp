// A straight line between two pixels' centres, with an arrow head at its end when asked. Its
// two ends are its grips.
#include "object_kind.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace kvc::board {
namespace {

// Arrow-head sizes before zoom, in picture pixels: how far each back corner sits from the shaft,
// the distance from the tip back to the corners, and the distance from the tip back to the notch
// where the shaft ends.
struct HeadSize {
    int sideways, length, notch;
};

HeadSize HeadSizeFor(int w) {
    switch (w) {
    case 0:
    case 1:
        return {3, 18, 15};
    case 2:
        return {4, 19, 16};
    case 3:
        return {6, 26, 22};
    case 4:
        return {8, 33, 26};
    default:
        // Widths above 4 grow linearly; for example, width 6 gives {9, 35, 28}.
        return {w + 3, 2 * w + 23, 2 * w + 16};
    }
}

void Draw(QPainter& p, const BoardObject& o, double scale) {
    const QPointF a = rect_kind::PixelCentre(o.left, o.top, scale);
    const QPointF b = rect_kind::PixelCentre(o.right, o.bottom, scale);
    const QPen pen = rect_kind::PenOf(o, scale, Qt::RoundCap, Qt::RoundJoin);
    // A line of zero length gets no head, because it has no direction. The shaft stops at the
    // notch, and the filled polygon with a 1 or 2 pixel outline completes the line to its tip.
    if (o.arrow && QLineF(a, b).length() > 0) {
        const ArrowHead head = MakeArrowHead(a, b, o.penWidth, scale);
        p.setPen(pen);
        p.drawLine(a, head.notch);
        p.setPen(QPen(o.penColour, scale > 1 ? 2 : 1, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.setBrush(o.penColour);
        p.drawPolygon(head.head);
    } else {
        p.setPen(pen);
        p.drawLine(a, b);
    }
}

double Distance(const BoardObject& o, const QPointF& at) {
    // Distance is measured in picture pixels (scale 1), to the segment between the centres of the
    // two end pixels.
    return rect_kind::SegmentDistance(at, rect_kind::PixelCentre(o.left, o.top, 1),
                                      rect_kind::PixelCentre(o.right, o.bottom, 1));
}

std::vector<QPointF> Grips(const BoardObject& o) {
    return {QPointF(o.left + 0.5, o.top + 0.5), QPointF(o.right + 0.5, o.bottom + 0.5)};
}

void Resize(BoardObject& o, int grip, const QPoint& to) {
    (grip == 0 ? o.left : o.right) = to.x();
    (grip == 0 ? o.top : o.bottom) = to.y();
}

void Grow(BoardObject& o, int dw, int dh) {
    o.right += dw;
    o.bottom += dh;
}

// A line needs a drag; its ends stay as drawn.
bool Finish(BoardObject&, bool clicked) {
    // A click without a drag returns false, so no line is kept.
    return !clicked;
}

QRect Painted(const BoardObject& o) {
    int margin = std::max(2, o.penWidth);
    if (o.arrow)
        margin = std::max(margin, HeadSizeFor(o.penWidth).sideways + 2);
    return o.rect().adjusted(-margin, -margin, margin, margin);
}

} // namespace

// back is the unit vector from the tip toward the start, and side is perpendicular to it; at zero
// length the head points right. For example, width 1, zoom 1, from (0,0) to (100,0): notch (85,0),
// corners (82,-3) and (82,3), polygon corner, notch, corner, tip.
ArrowHead MakeArrowHead(const QPointF& start, const QPointF& end, int width, double zoom) {
    const HeadSize size = HeadSizeFor(width);
    const double h = std::round(size.sideways * zoom), l = std::round(size.length * zoom),
                 n = std::round(size.notch * zoom);
    const QLineF line(end, start);
    const double length = line.length();
    const QPointF back = length > 0 ? (start - end) / length : QPointF(-1, 0);
    const QPointF side(-back.y(), back.x());
    const QPointF base = end + back * l;
    ArrowHead head;
    head.notch = end + back * n;
    head.head << base + side * h << head.notch << base - side * h << end;
    return head;
}

const ObjectKindOps kLineOps = {Draw, Distance,          Grips,  Resize,
                                Grow, rect_kind::Extend, Finish, Painted};

} // namespace kvc::board
