/*
 * Maps each object kind to its row of operations and supplies the operations shared by kinds held
 * in a rectangle. Positions arrive in picture pixels, and drawing multiplies them by the surface
 * scale. The rectangle's right and bottom are its last pixel, so the grips, and the edges a grip
 * sets, sit one pixel past them. Resize and Grow both end in setRect, and drawing only moves the
 * far corner until FinishByDrag settles it.
 */
#include "object_kind.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace kvc::board {

const ObjectKindOps& OpsOf(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Line:
        return kLineOps;
    case ObjectKind::Box:
        return kBoxOps;
    case ObjectKind::Ellipse:
        return kEllipseOps;
    case ObjectKind::Polyline:
        return kPolylineOps;
    case ObjectKind::TextBox:
        return kTextBoxOps;
    case ObjectKind::Bitmap:
        return kBitmapOps;
    }
    // A value that matches no case falls back to the box row.
    return kBoxOps;
}

namespace rect_kind {

QPointF PixelCentre(int x, int y, double scale) {
    return QPointF((x + 0.5) * scale, (y + 0.5) * scale);
}

// The width scales with zoom but never drops below one surface pixel, so a 1-pixel pen at 25 %
// still shows.
QPen PenOf(const BoardObject& o, double scale, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    if (!o.penSolid || o.penWidth <= 0)
        return Qt::NoPen;
    return QPen(o.penColour, std::max(1.0, o.penWidth * scale), Qt::SolidLine, cap, join);
}

// Shrinking by half the pen keeps a stroke centred on the edge within the object's pixels: a pen
// of 4 moves each side in by 2.
QRectF InnerRect(const BoardObject& o, double scale, double pen) {
    const QRect r = o.rect();
    const QRectF outer(r.left() * scale, r.top() * scale, r.width() * scale, r.height() * scale);
    return outer.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
}

QRectF SetOutlineAndFill(QPainter& p, const BoardObject& o, double scale) {
    const QPen pen = PenOf(o, scale, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(o.brushSolid ? QBrush(o.brushColour) : QBrush());
    return InnerRect(o, scale, pen.style() == Qt::NoPen ? 0 : pen.widthF());
}

// Gives zero inside the rectangle. Outside it gives the straight distance to the nearest edge, or
// to the nearest corner when the point is beyond both an x and a y edge.
double Distance(const BoardObject& o, const QPointF& p) {
    const QRectF r(o.rect().left(), o.rect().top(), o.rect().width(), o.rect().height());
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

std::vector<QPointF> Grips(const BoardObject& o) {
    const QRect r = o.rect();
    // Right and bottom are the last pixel plus one, so the grips lie on pixel edges: a rectangle
    // at x 0 that is 10 wide has its right grips at x 10.
    const double l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    const double mx = (l + rr) / 2, my = (t + b) / 2;
    return {{l, t}, {mx, t}, {rr, t}, {rr, my}, {rr, b}, {mx, b}, {l, b}, {l, my}};
}

// A grip on the right or bottom puts that edge one pixel before the pointer, matching where Grips
// places it. normalized() swaps the edges when a grip is dragged past the opposite side.
void Resize(BoardObject& o, int grip, const QPoint& p) {
    QRect r = o.rect();
    // Grips clockwise from the top left: 0 TL, 1 T, 2 TR, 3 R, 4 BR, 5 B, 6 BL, 7 L.
    if (grip == 0 || grip == 6 || grip == 7)
        r.setLeft(p.x());
    if (grip == 2 || grip == 3 || grip == 4)
        r.setRight(p.x() - 1);
    if (grip == 0 || grip == 1 || grip == 2)
        r.setTop(p.y());
    if (grip == 4 || grip == 5 || grip == 6)
        r.setBottom(p.y() - 1);
    o.setRect(r.normalized());
}

// Each far edge is clamped to the near one, so shrinking by keys stops at one pixel rather than
// turning the rectangle over.
void Grow(BoardObject& o, int dw, int dh) {
    QRect r = o.rect();
    r.setRight(std::max(r.left(), r.right() + dw));
    r.setBottom(std::max(r.top(), r.bottom() + dh));
    o.setRect(r);
}

// Only the far corner follows the pointer while the start corner stays where the drag began. The
// rectangle can stay inverted until the drawing finishes.
void Extend(BoardObject& o, const QPoint& to) {
    o.right = to.x();
    o.bottom = to.y();
}

bool FinishByDrag(BoardObject& o, bool clicked) {
    if (clicked)
        return false;
    // Writing the rectangle back through setRect is where a drag's possibly inverted corners are
    // settled.
    o.setRect(o.rect());
    return true;
}

// Projects p onto the segment and clamps t to 0..1, so past either end the nearest end counts. A
// zero-length segment measures to a. Example: a (0,0), b (10,0), p (15,3): t is 1.5, clamped to 1,
// so the distance to (10,0) is about 5.83.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0;
    return QLineF(p, a + d * t).length();
}

// With a pen of 1 the margin is still 2, so a rectangle (10,10)-(20,20) reports (8,8)-(22,22).
QRect Painted(const BoardObject& o) {
    const int margin = std::max(2, o.penWidth);
    return o.rect().adjusted(-margin, -margin, margin, margin);
}

} // namespace rect_kind
} // namespace kvc::board
