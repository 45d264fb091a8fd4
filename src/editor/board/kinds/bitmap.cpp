// A picture from a file, on its background when asked. A click places it at its own size.
#include "object_kind.h"

namespace kvc::board {
namespace {

void Draw(QPainter& p, const BoardObject& o, double scale) {
    const QRectF r = rect_kind::InnerRect(o, scale, 0);
    if (o.brushSolid)
        p.fillRect(r, o.brushColour);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, o.bitmap);
}

bool Finish(BoardObject& o, bool clicked) {
    if (clicked) {
        // A side of fewer than 3 pixels is placed 50 pixels long, so it can be grabbed.
        const auto side = [](int n) { return n < 3 ? 50 : n; };
        o.right = o.left + side(o.bitmap.width()) - 1;
        o.bottom = o.top + side(o.bitmap.height()) - 1;
    }
    o.setRect(o.rect());
    return true;
}

} // namespace

const ObjectKindOps kBitmapOps = rect_kind::Row(Draw, Finish);

} // namespace kvc::board
