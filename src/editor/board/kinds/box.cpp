// A rectangle, outlined or filled, with rounded corners when asked; the highlighter's box too.
#include "object_kind.h"

namespace kvc::board {
namespace {

void Draw(QPainter& p, const BoardObject& o, double scale) {
    const QRectF r = rect_kind::SetOutlineAndFill(p, o, scale);
    if (o.rounded())
        p.drawRoundedRect(r, 10, 10); // a 20 x 20 corner ellipse of the surface
    else
        p.drawRect(r);
}

} // namespace

const ObjectKindOps kBoxOps = rect_kind::Row(Draw);

} // namespace kvc::board
