#pragma once
// The colour picker's rules: the texts a colour is shown in, the fields read back, and where
// the corner panel goes as the pointer moves.

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

namespace kvc {

struct ColorTexts {
    QString red, green, blue;
    QString dec; // red + 256 green + 65536 blue
    QString hex;
    bool operator==(const ColorTexts&) const = default;
};
ColorTexts FillColorTexts(QRgb colour);

// A red, green or blue field as typed: its low byte, 255 when it is not a number.
int ColourFieldValue(const QString& text);
QRgb ColourFromFields(const QString& red, const QString& green, const QString& blue);

// The picked colour as the command line prints it.
QString PickedColourLine(QRgb colour);

// The corner panel: shown at the monitor's top-left corner, it jumps to the bottom-right
// corner (and back) when the pointer comes within 50 pixels of it.
struct PickerPanelPlace {
    bool visible = false;
    QPoint topLeft;
    bool operator==(const PickerPanelPlace&) const = default;
};
PickerPanelPlace NextPickerPanelPlace(const PickerPanelPlace& now, const QSize& panel,
                                      const QRect& monitor, const QPoint& pointer);

} // namespace kvc
