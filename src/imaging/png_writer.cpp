#include "png_writer.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace kvc::imaging {
namespace {

void AppendBE32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void AppendChunk(QByteArray& out, const char type[4], const char* data, qsizetype size) {
    AppendBE32(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(size + 4));
    AppendBE32(out, quint32(crc));
}

// One row of raw PNG samples from a 32-bit row in memory order B, G, R, A.
void UnpackRow(const uchar* src, int width, bool alpha, uchar* dst) {
    const int bpp = alpha ? 4 : 3;
    for (int x = 0; x < width; ++x) {
        dst[bpp * x + 0] = src[4 * x + 2];
        dst[bpp * x + 1] = src[4 * x + 1];
        dst[bpp * x + 2] = src[4 * x + 0];
        if (alpha)
            dst[4 * x + 3] = src[4 * x + 3];
    }
}

quint64 SumAbs(const uchar* p, size_t n) {
    quint64 s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i] < 128 ? p[i] : 256 - p[i];
    return s;
}

// Writes the filter byte and the filtered row into `out`, choosing among None, Sub and Up the
// one with the smallest sum of absolute differences (Paeth and Average cost much more time and
// gain little on screen content).
void FilterRow(const uchar* cur, const uchar* prev, size_t n, int bpp, uchar* scratch, uchar* out) {
    uchar* sub = scratch;
    uchar* up = scratch + n;
    for (size_t i = 0; i < n; ++i) {
        sub[i] = uchar(cur[i] - (i >= size_t(bpp) ? cur[i - bpp] : 0));
        up[i] = uchar(cur[i] - (prev ? prev[i] : 0));
    }
    const quint64 sNone = SumAbs(cur, n);
    const quint64 sSub = SumAbs(sub, n);
    const quint64 sUp = prev ? SumAbs(up, n) : ~quint64(0);
    if (sSub <= sNone && sSub <= sUp) {
        out[0] = 1;
        memcpy(out + 1, sub, n);
    } else if (sUp < sNone) {
        out[0] = 2;
        memcpy(out + 1, up, n);
    } else {
        out[0] = 0;
        memcpy(out + 1, cur, n);
    }
}

struct Strip {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    std::vector<uchar> deflated;
    uLong adler = 1;
    size_t rawSize = 0;
    bool ok = false;
};

void CompressStrip(const QImage& image, bool alpha, int level, Strip& s) {
    const int bpp = alpha ? 4 : 3;
    const size_t n = size_t(image.width()) * bpp;
    std::vector<uchar> prevRow(n), curRow(n), scratch(2 * n), filtered(n + 1);
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    s.deflated.resize(deflateBound(&z, uLong((n + 1) * s.rows)) + 64);
    z.next_out = s.deflated.data();
    z.avail_out = uInt(s.deflated.size());
    // Runs deflate until the input is used up, and for a flush until its output is complete.
    auto pump = [&](int flush) {
        for (;;) {
            if (z.avail_out == 0) {
                const size_t used = s.deflated.size();
                s.deflated.resize(used * 2);
                z.next_out = s.deflated.data() + used;
                z.avail_out = uInt(s.deflated.size() - used);
            }
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&z);
                return false;
            }
            if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0)
                return true;
        }
    };
    uLong adler = adler32(0L, Z_NULL, 0);
    bool havePrev = false;
    if (s.firstRow > 0) {
        UnpackRow(image.constScanLine(s.firstRow - 1), image.width(), alpha, prevRow.data());
        havePrev = true;
    }
    for (int r = 0; r < s.rows; ++r) {
        UnpackRow(image.constScanLine(s.firstRow + r), image.width(), alpha, curRow.data());
        FilterRow(curRow.data(), havePrev ? prevRow.data() : nullptr, n, bpp, scratch.data(),
                  filtered.data());
        adler = adler32(adler, filtered.data(), uInt(n + 1));
        z.next_in = filtered.data();
        z.avail_in = uInt(n + 1);
        if (!pump(Z_NO_FLUSH))
            return;
        std::swap(prevRow, curRow);
        havePrev = true;
    }
    if (!pump(s.last ? Z_FINISH : Z_SYNC_FLUSH))
        return;
    s.deflated.resize(s.deflated.size() - z.avail_out);
    s.adler = adler;
    s.rawSize = (n + 1) * size_t(s.rows);
    deflateEnd(&z);
    s.ok = true;
}

} // namespace

QByteArray EncodePng(const QImage& source, const PngOptions& options) {
    if (source.isNull())
        return {};
    const bool alpha = source.hasAlphaChannel();
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int height = image.height();
    const int level = std::clamp(options.level, 1, 9);
    int threads = options.threads > 0 ? options.threads
                                      : int(std::max(1u, std::thread::hardware_concurrency()));
    // Strips shorter than this lose more to the reset dictionary than they gain in time.
    threads = std::clamp(threads, 1, std::max(1, height / 64));

    std::vector<Strip> strips(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        strips[i].firstRow = int(qint64(height) * i / threads);
        strips[i].rows = int(qint64(height) * (i + 1) / threads) - strips[i].firstRow;
        strips[i].last = i + 1 == threads;
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(CompressStrip, std::cref(image), alpha, level, std::ref(strips[i]));
    CompressStrip(image, alpha, level, strips[0]);
    for (std::thread& t : workers)
        t.join();
    if (!std::all_of(strips.begin(), strips.end(), [](const Strip& s) { return s.ok; }))
        return {};

    QByteArray idat;
    size_t total = 2 + 4;
    for (const Strip& s : strips)
        total += s.deflated.size();
    idat.reserve(qsizetype(total));
    idat.append(char(0x78));
    idat.append(char(0x5E)); // deflate, 32K window, a check value that fits the header
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Strip& s : strips) {
        idat.append(reinterpret_cast<const char*>(s.deflated.data()), qsizetype(s.deflated.size()));
        adler = adler32_combine(adler, s.adler, z_off_t(s.rawSize));
    }
    AppendBE32(idat, quint32(adler));

    QByteArray out;
    out.reserve(idat.size() + 1024);
    out.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    AppendBE32(ihdr, quint32(image.width()));
    AppendBE32(ihdr, quint32(height));
    ihdr.append(char(8));             // bit depth
    ihdr.append(char(alpha ? 6 : 2)); // RGBA or RGB
    ihdr.append(3, char(0));          // deflate, adaptive filtering, no interlace
    AppendChunk(out, "IHDR", ihdr.constData(), ihdr.size());
    if (options.dotsPerInch > 0) {
        QByteArray phys;
        const quint32 perMetre = quint32(options.dotsPerInch / 0.0254 + 0.5);
        AppendBE32(phys, perMetre);
        AppendBE32(phys, perMetre);
        phys.append(char(1)); // metres
        AppendChunk(out, "pHYs", phys.constData(), phys.size());
    }
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype at = 0; at < idat.size(); at += kChunk)
        AppendChunk(out, "IDAT", idat.constData() + at, std::min(kChunk, idat.size() - at));
    AppendChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace kvc::imaging
