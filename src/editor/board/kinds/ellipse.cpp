// An ellipse in its rectangle, outlined or filled.
#include "object_kind.h"

namespace kvc::board {
namespace {

void Draw(QPainter& p, const BoardObject& o, double scale) {
    p.drawEllipse(rect_kind::SetOutlineAndFill(p, o, scale));
}

} // namespace

const ObjectKindOps kEllipseOps = rect_kind::Row(Draw);

} // namespace kvc::board
