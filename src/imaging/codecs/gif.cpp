// GIF: read through the toolkit's plugin; written with giflib from a deterministic palette of
// 2..8 bits per pixel.

#include "qt_format.h"
#include <QCoreApplication>

#include "imaging/quantize.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace kvc::imaging {
namespace {

int AppendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

QByteArray EncodeGif(const QImage& image, const SaveOptions& options) {
    const int bits = std::clamp(options.gifBitsPerPixel, 2, 8);
    const QImage indexed = QuantizeToPalette(image, 1 << bits);
    if (indexed.isNull())
        return {};
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
    if (!gif)
        return {};
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(1 << bits, nullptr), GifFreeMapObject);
    bool ok = map != nullptr;
    if (ok) {
        const QList<QRgb> table = indexed.colorTable();
        for (int i = 0; i < (1 << bits); ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, image.width(), image.height(), bits, 0, map.get()) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    }
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)),
                         indexed.width()) == GIF_OK;
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? out : QByteArray();
}

// The toolkit's reader keeps a picture of the whole logical screen besides the frame it makes
// of it. A screen far larger than the file's data could ever fill (its codes give at most 4096
// pixels each; the background around a small frame is allowed for generously) or one that costs
// more than a decoder may hold is a hostile file: refused before reading.
bool ScreenFitsTheData(const QByteArray& d) {
    if (d.size() < 10)
        return true; // too short to be read at all: the reader says so
    const auto byte = [&](int i) { return qint64(static_cast<unsigned char>(d[i])); };
    const qint64 width = byte(6) | byte(7) << 8, height = byte(8) | byte(9) << 8;
    constexpr qint64 kPixelsPerByte = 65536;
    return width * height <= kPixelsPerByte * d.size() &&
           2 * width * height * 4 <= kMaxDecoderPeakBytes;
}

QImage ReadGif(const QByteArray& d) {
    return ScreenFitsTheData(d) ? ReadWithQt(d, "gif") : QImage();
}

} // namespace

Codec GifCodec() {
    Codec codec{
        QStringLiteral("GIF"),
        {QStringLiteral(".gif")},
        ReadGif,
        [](const QImage& i, const SaveOptions& o) { return EncodeGif(i, o); },
        [](const QByteArray& d) { return d.startsWith("GIF87a") || d.startsWith("GIF89a"); },
        QT_TRANSLATE_NOOP("kvc::imaging", "GIF 格式"),
        1};
    codec.outputFormat = 1;
    return codec;
}

} // namespace kvc::imaging
