// PNG: true colour (with alpha when the picture has it) through the parallel writer; a
// palette of at most 256 colours when asked for.

#include "qt_format.h"
#include <QCoreApplication>

#include "imaging/png_writer.h"
#include "imaging/quantize.h"

namespace kvc::imaging {

Codec PngCodec() {
    Codec codec{QStringLiteral("PNG"),
                {QStringLiteral(".png")},
                [](const QByteArray& d) { return ReadWithQt(d, "png"); },
                [](const QImage& i, const SaveOptions& o) {
                    if (o.pngPalette && !i.hasAlphaChannel())
                        return WriteWithQt(QuantizeToPalette(i, 256), "png", o);
                    return EncodePng(i, PngOptions{0, o.dotsPerInch});
                },
                [](const QByteArray& d) { return d.startsWith("\x89PNG\r\n\x1A\n"); },
                QT_TRANSLATE_NOOP("kvc::imaging", "PNG 格式"),
                1};
    codec.keepsTransparency = true;
    codec.outputFormat = 3;
    return codec;
}

} // namespace kvc::imaging
