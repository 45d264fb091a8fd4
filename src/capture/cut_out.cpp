/*
 * Copies a shaped region out of the frozen picture, within the picture's bounds, onto a block
 * filled with the fill colour.
 */
#include "cut_out.h"

#include <QPainter>

namespace kvc {

CutOut CutOutRegion(const QImage& frozen, const QRegion& region, const QRect& bounds, QRgb fill) {
    CutOut out;
    const QRect box = bounds.intersected(frozen.rect());
    // The block is at least 1 x 1 when the bounds miss the picture.
    out.picture = QImage(box.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.picture.fill(fill);
    out.keyColour = out.picture.pixel(0, 0);
    out.region = region.translated(-box.topLeft()).intersected(QRect(QPoint(0, 0), box.size()));
    QPainter p(&out.picture);
    p.setClipRegion(out.region);
    p.drawImage(QPoint(0, 0), frozen, box);
    return out;
}

} // namespace kvc
