/*
 * Draws each custom pointer once on a 32 x 32 transparent pixmap with antialiasing, then keeps it
 * in a static table of ten optional slots indexed by the enum value. MakeCustomCursor draws a slot
 * on its first request and returns the stored cursor after that; LoadCustomCursors fills every
 * slot up front. Shapes are painter paths from small helpers, either stroked as a black line over
 * a wider white one (Outline) or filled with a colour inside a thin black pen (Filled). The hot
 * spot is the pixmap's centre unless a case sets its own.
 */
#include "custom_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <optional>

namespace kvc {
namespace {

// Side of every pointer pixmap; the default hot spot (16, 16) is derived from it.
constexpr int kSize = 32;

// Every pointer is a black shape with a white rim, so it shows on light and dark pictures.
void Outline(QPainter& p, const QPainterPath& path, qreal width = 1.5) {
    // The white pen is 2 wider than the black, so 1 pixel of white shows on each side: at width
    // 1.5 the white is 3.5 and the black is 1.5.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// A thin black pen, so the filled shape keeps an edge even when its fill is white.
void Filled(QPainter& p, const QPainterPath& path, const QColor& fill) {
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// A palm, four fingers and a thumb. Open fingers start at y 4 and are 14 high; closed ones start
// at y 11 and are 7 high. The outer two start 2 lower. simplified() merges the overlapping
// rectangles into one outline, so no inner edges are drawn.
QPainterPath Hand(bool open) {
    QPainterPath hand;
    hand.addRoundedRect(QRectF(8, 14, 16, 12), 4, 4); // palm
    const qreal fingerTop = open ? 4 : 11;
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRect(
            QRectF(8 + i * 4, fingerTop + (i == 0 || i == 3 ? 2 : 0), 4, 18 - fingerTop), 2, 2);
    hand.addRoundedRect(open ? QRectF(3, 14, 7, 4) : QRectF(5, 15, 5, 4), 2, 2); // thumb
    return hand.simplified();
}

// Four arms stop 3 short of the centre, which leaves the pixel under the hot spot uncovered. With
// centre 16.5 and reach 14, the horizontal arms run from 2.5 to 13.5 and from 19.5 to 30.5.
QPainterPath Cross(qreal centre, qreal reach) {
    QPainterPath cross;
    cross.moveTo(centre - reach, centre);
    cross.lineTo(centre - 3, centre);
    cross.moveTo(centre + 3, centre);
    cross.lineTo(centre + reach, centre);
    cross.moveTo(centre, centre - reach);
    cross.lineTo(centre, centre - 3);
    cross.moveTo(centre, centre + 3);
    cross.lineTo(centre, centre + reach);
    return cross;
}

// A circle of radius 8 at (12, 12) with a handle down to the corner. The zoom variant adds a plus
// of 8 x 8 inside the circle. The hot spot (12, 12) is the glass's centre.
QPainterPath Lens(bool plus) {
    QPainterPath lens;
    lens.addEllipse(QPointF(12, 12), 8, 8);
    lens.moveTo(18, 18);
    lens.lineTo(28, 28);
    if (plus) {
        lens.moveTo(8, 12);
        lens.lineTo(16, 12);
        lens.moveTo(12, 8);
        lens.lineTo(12, 16);
    }
    return lens;
}

QCursor Draw(CustomCursor which) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPoint hotSpot(kSize / 2, kSize / 2);
    switch (which) {
    case CustomCursor::OpenHand:
    case CustomCursor::CloseHand:
        Filled(p, Hand(which == CustomCursor::OpenHand), Qt::white);
        hotSpot = QPoint(16, 16);
        break;
    case CustomCursor::Magnifier:
    case CustomCursor::Zoom:
        Outline(p, Lens(which == CustomCursor::Zoom), 2);
        hotSpot = QPoint(12, 12);
        break;
    case CustomCursor::Spot:
        // Returns before anything is drawn; the unused pixmap and painter are simply discarded.
        return QCursor(Qt::ArrowCursor);
    case CustomCursor::Pen: {
        QPainterPath pen;
        pen.moveTo(2, 30); // the tip
        pen.lineTo(5, 22);
        pen.lineTo(24, 3);
        pen.lineTo(29, 8);
        pen.lineTo(10, 27);
        pen.closeSubpath();
        Filled(p, pen, QColor(250, 220, 120));
        hotSpot = QPoint(2, 30);
        break;
    }
    case CustomCursor::HourGlass: {
        QPainterPath glass;
        glass.moveTo(8, 3);
        glass.lineTo(24, 3);
        glass.lineTo(16, 16);
        glass.lineTo(24, 29);
        glass.lineTo(8, 29);
        glass.lineTo(16, 16);
        glass.closeSubpath();
        Filled(p, glass, QColor(230, 230, 230));
        break;
    }
    case CustomCursor::FreeHand: {
        // A small cross centred on 10.5 with a lasso loop below and to its right. The hot spot
        // (10, 10) is the pixel whose centre is 10.5.
        QPainterPath lasso = Cross(10.5, 9);
        lasso.moveTo(16, 20);
        lasso.cubicTo(30, 12, 32, 28, 22, 29);
        lasso.cubicTo(16, 30, 15, 24, 20, 22);
        Outline(p, lasso);
        hotSpot = QPoint(10, 10);
        break;
    }
    case CustomCursor::Swallow: {
        QPainterPath pipette;
        pipette.moveTo(2, 30); // the tip
        pipette.lineTo(4, 24);
        pipette.lineTo(18, 10);
        pipette.lineTo(22, 14);
        pipette.lineTo(8, 28);
        pipette.closeSubpath();
        pipette.addEllipse(QPointF(24, 8), 5, 5); // the bulb
        // simplified() joins the bulb and the body into one outline before the fill.
        Filled(p, pipette.simplified(), QColor(200, 220, 250));
        hotSpot = QPoint(2, 30);
        break;
    }
    case CustomCursor::Cross:
        Outline(p, Cross(16.5, 14), 1); // on pixel centres: a sharp one-pixel line
        break;
    }
    // Ends the painting so the pixmap is complete before the cursor is made from it.
    p.end();
    return QCursor(pm, hotSpot.x(), hotSpot.y());
}

// Ten slots, one per CustomCursor value, filled lazily. As a function-local static, the table is
// built on first use.
std::array<std::optional<QCursor>, 10>& Table() {
    static std::array<std::optional<QCursor>, 10> table;
    return table;
}

} // namespace

// Walks every slot index, casting each back to the enum.
void LoadCustomCursors() {
    for (int i = 0; i < int(Table().size()); ++i)
        (void)MakeCustomCursor(CustomCursor(i));
}

// Draws only when the slot is still empty; every later call returns the cached cursor.
QCursor MakeCustomCursor(CustomCursor which) {
    std::optional<QCursor>& slot = Table()[size_t(which)];
    if (!slot)
        slot = Draw(which);
    return *slot;
}

} // namespace kvc
