// The formats the toolkit's plugins read and write as they are: BMP, PPM/PGM/PBM, TIFF (LZW)
// and icons and cursors (read only).

#include "qt_format.h"
#include <QCoreApplication>

namespace kvc::imaging {
namespace {

// Converts only when alpha is present; BMP pictures are written without it.
QImage Opaque(const QImage& image) {
    return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
}

} // namespace

Codec BmpCodec() {
    Codec codec{
        QStringLiteral("BMP"),
        {QStringLiteral(".bmp")},
        [](const QByteArray& d) { return ReadWithQt(d, "bmp"); },
        [](const QImage& i, const SaveOptions& o) { return WriteWithQt(Opaque(i), "bmp", o); },
        [](const QByteArray& d) { return d.startsWith("BM"); },
        QT_TRANSLATE_NOOP("kvc::imaging", "BMP 格式"),
        1};
    codec.outputFormat = 0;
    return codec;
}

Codec PnmCodec() {
    return {QStringLiteral("PPM"),
            {QStringLiteral(".ppm"), QStringLiteral(".pgm"), QStringLiteral(".pbm"),
             QStringLiteral(".pnm")},
            [](const QByteArray& d) { return ReadWithQt(d, nullptr); },
            [](const QImage& i, const SaveOptions& o) {
                // Always written as colour PPM, even when saved under .pgm or .pbm.
                return WriteWithQt(i.convertToFormat(QImage::Format_RGB32), "ppm", o);
            },
            [](const QByteArray& d) {
                // Accepts 'P' followed by a digit from 1 to 6.
                return d.size() > 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6';
            },
            QT_TRANSLATE_NOOP("kvc::imaging", "PPM 格式"),
            1};
}

Codec TiffCodec() {
    Codec codec{QStringLiteral("TIFF"),
                {QStringLiteral(".tif"), QStringLiteral(".tiff")},
                [](const QByteArray& d) { return ReadWithQt(d, "tiff"); },
                [](const QImage& i, const SaveOptions& o) {
                    // Compression 1 of the plugin is LZW.
                    return WriteWithQt(i, "tiff", o, [](QImageWriter& w) { w.setCompression(1); });
                },
                [](const QByteArray& d) {
                    // The little-endian (II) and big-endian (MM) TIFF headers.
                    return d.startsWith(QByteArray("II*\0", 4)) ||
                           d.startsWith(QByteArray("MM\0*", 4));
                },
                QT_TRANSLATE_NOOP("kvc::imaging", "TIFF 格式"),
                2};
    codec.keepsTransparency = true;
    codec.outputFormat = 4;
    return codec;
}

// Read only: there is no writer and no signature check, so these files are opened only through
// Qt's icon plugin.
Codec IconCodec() {
    return {QStringLiteral("ICO"),
            {QStringLiteral(".ico"), QStringLiteral(".cur")},
            [](const QByteArray& d) { return ReadWithQt(d, "ico"); },
            nullptr,
            nullptr,
            QT_TRANSLATE_NOOP("kvc::imaging", "ICO / CUR 格式"),
            1,
            nullptr,
            true};
}

} // namespace kvc::imaging
