#pragma once
// A PNG encoder tuned for screen pictures: 24-bit RGB (or 32-bit RGBA when the picture has an
// alpha channel), per-row adaptive filtering, and deflate split into strips that are
// compressed on all cores and joined into one zlib stream.

#include <QByteArray>
#include <QImage>

namespace kvc::imaging {

struct PngOptions {
    int threads = 0;     // 0: one thread per core
    int dotsPerInch = 0; // written as a pHYs chunk when > 0
};

// The Adler-32 checksum of zlib streams, continued over `n` more bytes (1 to start), sixteen
// bytes at a time.
quint32 Adler32(quint32 adler, const uchar* data, size_t n);

// The encoded file, or an empty array when the picture is null.
QByteArray EncodePng(const QImage& image, const PngOptions& options = {});

} // namespace kvc::imaging
