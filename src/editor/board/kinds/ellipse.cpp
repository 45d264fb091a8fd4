// An ellipse in its rectangle, outlined or filled.
#include "object_kind.h"

namespace kvc::board {
namespace {

void Draw(QPainter& p, const BoardObject& o, double scale) {
    const QPen pen = rect_kind::PenOf(o, scale, Qt::SquareCap, Qt::MiterJoin);
    const double width = pen.style() == Qt::NoPen ? 0 : pen.widthF();
    p.setPen(pen);
    p.setBrush(o.brushSolid ? QBrush(o.brushColour) : QBrush());
    p.drawEllipse(rect_kind::InnerRect(o, scale, width));
}

} // namespace

const ObjectKindOps kEllipseOps = {Draw,
                                   rect_kind::Distance,
                                   rect_kind::Grips,
                                   rect_kind::Resize,
                                   rect_kind::Grow,
                                   rect_kind::Extend,
                                   rect_kind::FinishByDrag,
                                   rect_kind::Painted};

} // namespace kvc::board
