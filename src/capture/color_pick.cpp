/*
 * Turns a colour into the texts the picker shows, reads the typed red, green and blue fields back
 * into a colour, and decides where the picker's corner panel sits as the pointer moves.
 */
#include "color_pick.h"

#include "base/colour.h"
#include "base/system_helpers.h"

namespace kvc {

ColorTexts FillColorTexts(QRgb c) {
    return {QString::number(qRed(c)), QString::number(qGreen(c)), QString::number(qBlue(c)),
            QString::number(qRed(c) + 256 * qGreen(c) + 65536 * qBlue(c)),
            ColorToHexText(RgbToColor(c))};
}

int ColourFieldValue(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // Only the low byte is kept, so 300 reads as 44 and -1 as 255; text that is not a whole
    // number, empty text included, reads as 255.
    return ok ? int(v & 0xff) : 255;
}

QRgb ColourFromFields(const QString& red, const QString& green, const QString& blue) {
    return qRgb(ColourFieldValue(red), ColourFieldValue(green), ColourFieldValue(blue));
}

QString PickedColourLine(QRgb c) {
    const ColorTexts t = FillColorTexts(c);
    return QStringLiteral("RGB=%1,%2,%3 Dec=%4 Hex=%5").arg(t.red, t.green, t.blue, t.dec, t.hex);
}

PickerPanelPlace NextPickerPanelPlace(const PickerPanelPlace& now, const QSize& panel,
                                      const QRect& monitor, const QPoint& p) {
    const QRect r(now.topLeft, panel);
    // Near means within 50 pixels of the panel's rectangle on every side, edges included.
    const bool near = r.left() - 50 <= p.x() && p.x() <= r.left() + r.width() + 50 &&
                      r.top() - 50 <= p.y() && p.y() <= r.top() + r.height() + 50;
    if (near) {
        const QPoint bottomRight(monitor.left() + monitor.width() - panel.width(),
                                 monitor.top() + monitor.height() - panel.height());
        // Near the pointer the panel changes corners. From the monitor's top row it goes to the
        // bottom-right corner, and from anywhere else it goes back to the top-left.
        return {true, r.top() == monitor.top() ? bottomRight : monitor.topLeft()};
    }
    // Far from the pointer, a shown panel stays where it is and a hidden one appears at the
    // top-left.
    if (now.visible)
        return now;
    return {true, monitor.topLeft()};
}

} // namespace kvc
