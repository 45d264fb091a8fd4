// A rectangle, outlined or filled, with rounded corners when asked; the highlighter's box too.
#include "object_kind.h"

namespace kvc::board {
namespace {

void Draw(QPainter& p, const BoardObject& o, double scale) {
    const QPen pen = rect_kind::PenOf(o, scale, Qt::SquareCap, Qt::MiterJoin);
    const double width = pen.style() == Qt::NoPen ? 0 : pen.widthF();
    const QRectF r = rect_kind::InnerRect(o, scale, width);
    p.setPen(pen);
    p.setBrush(o.brushSolid ? QBrush(o.brushColour) : QBrush());
    if (o.rounded())
        p.drawRoundedRect(r, 10, 10); // a 20 x 20 corner ellipse of the surface
    else
        p.drawRect(r);
}

} // namespace

const ObjectKindOps kBoxOps = {Draw,
                               rect_kind::Distance,
                               rect_kind::Grips,
                               rect_kind::Resize,
                               rect_kind::Grow,
                               rect_kind::Extend,
                               rect_kind::FinishByDrag,
                               rect_kind::Painted};

} // namespace kvc::board
