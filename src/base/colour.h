#pragma once
// Colour values as the settings store them: 0x00BBGGRR, or one of the special values. Every
// conversion between them and Qt's colours goes through here.

#include <QColor>
#include <QRgb>
#include <QtGlobal>

namespace kvc {

using TColor = qint32;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;

// RGB(17, 77, 177): the colour outside a shaped capture when a shadow or torn edge will run.
constexpr TColor TransparencyKeyColor = 0x00B14D11;

// The opaque RGB value of a plain colour (the special values' high bits are ignored).
constexpr QRgb ColorToRgb(TColor colour) {
    const quint32 v = quint32(colour);
    return 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}
constexpr TColor RgbToColor(QRgb rgb) {
    return TColor(((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16));
}
inline QColor ColorToQColor(TColor colour) {
    return QColor::fromRgb(ColorToRgb(colour));
}

} // namespace kvc
