// Encodes a picture made of arbitrary bytes with our PNG writer and decodes the file with the
// toolkit's reader (libpng): every pixel must come back as it was.
#include "imaging/png_writer.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Any input of at least three bytes gives a picture: two header bytes set its shape and the rest
// fill its pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // The width runs from 1 to 64. Bit 0 of the second byte turns alpha on, and the next bits give
    // 1 to 4 encoder threads; for example, 7 gives alpha with 1 + 3 % 4 = 4 threads.
    const int width = 1 + data[0] % 64;
    const bool alpha = data[1] & 1;
    const int threads = 1 + (data[1] >> 1) % 4;
    data += 2;
    size -= 2;
    // Each pixel takes four bytes, and the row count is clamped to 1..256; for example, 1000 bytes
    // at width 10 give 25 rows.
    const int height = int(std::min<size_t>(256, std::max<size_t>(1, size / (4 * width))));
    QImage picture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A pixel whose bytes run past the end of the input stays opaque black.
            uint8_t px[4] = {0, 0, 0, 255};
            for (int c = 0; c < 4; ++c) {
                const size_t at = (size_t(y) * width + x) * 4 + c;
                if (at < size)
                    px[c] = data[at];
            }
            row[x] = alpha ? qRgba(px[0], px[1], px[2], px[3]) : qRgb(px[0], px[1], px[2]);
        }
    }
    const QByteArray file = kvc::imaging::EncodePng(picture, {threads, 96});
    QImage back;
    if (!back.loadFromData(file, "PNG"))
        std::abort();
    // Converting back to the source format lets each row be compared byte for byte, width × 4
    // bytes, so any row padding is left out.
    back = back.convertToFormat(picture.format());
    if (back.size() != picture.size())
        std::abort();
    for (int y = 0; y < height; ++y)
        if (std::memcmp(back.constScanLine(y), picture.constScanLine(y), size_t(width) * 4) != 0)
            std::abort();
    return 0;
}
