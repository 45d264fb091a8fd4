// JPEG: read and written through the toolkit's plugin (libjpeg) with the quality asked for.

#include "jpeg.h"

#include "qt_format.h"
#include "split_jpeg.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared
#include <thread>

#include <jpeglib.h>

namespace kvc::imaging {
namespace {

// The luminance table of the JPEG standard, in zig-zag order as files store it.
constexpr int kStandardLuminance[64] = {
    16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
    26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
    56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

} // namespace

int EstimateJpegQuality(const QByteArray& data) {
    // Walk the markers up to the first table with identifier 0 (luminance).
    qsizetype i = 2;
    if (!data.startsWith("\xFF\xD8"))
        return 0;
    while (i + 4 <= data.size()) {
        if (uchar(data[i]) != 0xFF)
            return 0;
        const uchar marker = uchar(data[i + 1]);
        const int length = (uchar(data[i + 2]) << 8) | uchar(data[i + 3]);
        if (length < 2 || i + 2 + length > data.size())
            return 0;
        if (marker == 0xDA || marker == 0xD9)
            return 0; // the picture data begins: no table came before it
        if (marker == 0xDB) {
            qsizetype p = i + 4;
            const qsizetype end = i + 2 + length;
            while (p < end) {
                const int precision = uchar(data[p]) >> 4;
                const int id = uchar(data[p]) & 0x0F;
                const int size = precision ? 128 : 64;
                if (p + 1 + size > end)
                    return 0;
                if (id == 0) {
                    double sum = 0;
                    for (int k = 0; k < 64; ++k) {
                        const int q = precision ? (uchar(data[p + 1 + 2 * k]) << 8) |
                                                      uchar(data[p + 2 + 2 * k])
                                                : uchar(data[p + 1 + k]);
                        sum += q * 100.0 / kStandardLuminance[k];
                    }
                    // The scaling of the usual encoder, inverted: a scale of s percent comes
                    // from quality 5000 / s below 50 and 100 - s / 2 above.
                    const double scale = sum / 64;
                    const double quality = scale <= 100 ? (200 - scale) / 2 : 5000 / scale;
                    return std::clamp(int(std::lround(quality)), 1, 100);
                }
                p += 1 + size;
            }
        }
        i += 2 + length;
    }
    return 0;
}

Codec JpegCodec() {
    Codec codec{QStringLiteral("JPEG"),
                {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe")},
                [](const QByteArray& d) { return ReadWithQt(d, "jpeg"); },
                [](const QImage& i, const SaveOptions& o) { return EncodeJpeg(i, o); },
                [](const QByteArray& d) { return d.startsWith("\xFF\xD8\xFF"); },
                QT_TRANSLATE_NOOP("kvc::imaging", "JPEG 格式"),
                1};
    codec.outputFormat = 2;
    return codec;
}

QByteArray EncodeJpeg(const QImage& image, const SaveOptions& options) {
    return WriteWithQt(
        image.convertToFormat(QImage::Format_RGB32), "jpeg", options,
        [&](QImageWriter& w) { w.setQuality(std::clamp(options.jpegQuality, 1, 100)); });
}

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the decoder, which gives up on the picture.
struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->back, 1);
}

void Silent(j_common_ptr, int) {}

// Decodes into `out` (allocated here once the output size is known); false on any error. Only
// plain data lives across the jump, so nothing is skipped that would need destroying.
bool DecodeInto(const QByteArray& data, int eighths, bool headerOnly, QImage* out, QSize* size) {
    jpeg_decompress_struct info{};
    JumpingErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.emit_message = Silent;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const bool plain =
        (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_GRAYSCALE) &&
        DecodedSizeAllowed(info.image_width, info.image_height);
    *size = QSize(int(info.image_width), int(info.image_height));
    if (!plain || headerOnly) {
        jpeg_destroy_decompress(&info);
        return plain;
    }
    info.scale_num = static_cast<unsigned int>(eighths);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX; // the byte order of 32-bit pixels on this machine
    jpeg_start_decompress(&info);
    *out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool StandsUpright(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.transformation() == QImageIOHandler::TransformationNone;
}

} // namespace

QSize ReducibleJpegSize(const QByteArray& data) {
    QSize size;
    if (!data.startsWith("\xFF\xD8\xFF") || !DecodeInto(data, 8, true, nullptr, &size) ||
        !StandsUpright(data))
        return {};
    return size;
}

QImage DecodeReducedJpeg(const QByteArray& data, int eighths) {
    if (eighths < 1 || eighths > 8)
        return {};
    if (!ReducibleJpegSize(data).isValid())
        return {};
    // The split decoder gains only with a second core; on one, libjpeg's is the faster.
    if (eighths <= 4 && std::thread::hardware_concurrency() > 1) {
        const QImage split = DecodeSplitJpeg(data, eighths, 2);
        if (!split.isNull())
            return split;
    }
    QImage image;
    QSize size;
    if (!DecodeInto(data, eighths, false, &image, &size))
        return {};
    return image;
}

} // namespace kvc::imaging
