#include "png_writer.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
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

quint64 SumAbs(const uchar* p, size_t n) {
    quint64 s = 0;
    for (size_t i = 0; i < n; ++i)
        s += quint64(std::abs(int(static_cast<signed char>(p[i]))));
    return s;
}

// Cost of a row under each cheap filter: the sum of the filtered bytes read as signed values,
// the usual estimate of how well the row will compress.
struct FilterCosts {
    quint64 none = 0, sub = 0, up = 0;
};

FilterCosts CostsOf(const uchar* cur, const uchar* prev, size_t n, int bpp) {
    FilterCosts c;
    c.none = SumAbs(cur, n);
    quint64 sub = SumAbs(cur, size_t(bpp));
    for (size_t i = size_t(bpp); i < n; ++i)
        sub += quint64(std::abs(int(static_cast<signed char>(uchar(cur[i] - cur[i - bpp])))));
    c.sub = sub;
    if (prev) {
        quint64 up = 0;
        for (size_t i = 0; i < n; ++i)
            up += quint64(std::abs(int(static_cast<signed char>(uchar(cur[i] - prev[i])))));
        c.up = up;
    } else {
        c.up = ~quint64(0);
    }
    return c;
}

// Writes the filter byte and the filtered row, choosing among None, Sub and Up the one with
// the smallest cost (Paeth and Average cost much more time and gain little on screen content).
void FilterRow(const uchar* cur, const uchar* prev, size_t n, int bpp, uchar* out) {
    const FilterCosts c = CostsOf(cur, prev, n, bpp);
    if (c.sub <= c.none && c.sub <= c.up) {
        out[0] = 1;
        memcpy(out + 1, cur, size_t(bpp));
        for (size_t i = size_t(bpp); i < n; ++i)
            out[1 + i] = uchar(cur[i] - cur[i - bpp]);
    } else if (c.up < c.none) {
        out[0] = 2;
        for (size_t i = 0; i < n; ++i)
            out[1 + i] = uchar(cur[i] - prev[i]);
    } else {
        out[0] = 0;
        memcpy(out + 1, cur, n);
    }
}

struct Strip {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    std::unique_ptr<uchar[]> deflated; // left uninitialised: it is written before it is read
    size_t deflatedSize = 0;
    uLong adler = 1;
    size_t rawSize = 0;
    bool ok = false;
};

// Filters and deflates rows [firstRow, firstRow + rows) of `rgb` (RGB888 or RGBA8888) into a
// raw deflate stream that ends on a byte boundary (sync flush), or finishes the stream when the
// strip is the last. Rows are filtered a batch at a time so the filtered bytes are still in
// the cache when deflate reads them.
void CompressStrip(const QImage& rgb, int bpp, int level, Strip& s) {
    constexpr int kBatchRows = 32;
    const size_t n = size_t(rgb.width()) * size_t(bpp);
    std::unique_ptr<uchar[]> batch(new uchar[(n + 1) * kBatchRows]);
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const size_t capacity = deflateBound(&z, uLong((n + 1) * size_t(s.rows))) + 64;
    s.deflated.reset(new uchar[capacity]);
    z.next_out = s.deflated.get();
    z.avail_out = uInt(capacity);
    uLong adler = adler32(0L, Z_NULL, 0);
    bool ok = true;
    for (int done = 0; done < s.rows && ok;) {
        const int count = std::min(kBatchRows, s.rows - done);
        for (int r = 0; r < count; ++r) {
            const int row = s.firstRow + done + r;
            FilterRow(rgb.constScanLine(row), row > 0 ? rgb.constScanLine(row - 1) : nullptr, n,
                      bpp, batch.get() + (n + 1) * size_t(r));
        }
        done += count;
        const uInt size = uInt((n + 1) * size_t(count));
        adler = adler32(adler, batch.get(), size);
        z.next_in = batch.get();
        z.avail_in = size;
        const bool final = done == s.rows;
        const int flush = !final ? Z_NO_FLUSH : s.last ? Z_FINISH : Z_SYNC_FLUSH;
        const int rc = deflate(&z, flush);
        ok = z.avail_in == 0 && (flush == Z_FINISH ? rc == Z_STREAM_END : rc == Z_OK);
    }
    if (ok) {
        s.deflatedSize = capacity - z.avail_out;
        s.adler = adler;
        s.rawSize = (n + 1) * size_t(s.rows);
        s.ok = true;
    }
    deflateEnd(&z);
}

} // namespace

QByteArray EncodePng(const QImage& source, const PngOptions& options) {
    if (source.isNull())
        return {};
    const bool alpha = source.hasAlphaChannel();
    // Qt converts large pictures with SIMD code on several threads; the rows are then in PNG's
    // sample order.
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bpp = alpha ? 4 : 3;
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
        workers.emplace_back(CompressStrip, std::cref(image), bpp, level, std::ref(strips[i]));
    CompressStrip(image, bpp, level, strips[0]);
    for (std::thread& t : workers)
        t.join();
    if (!std::all_of(strips.begin(), strips.end(), [](const Strip& s) { return s.ok; }))
        return {};

    QByteArray idat;
    size_t total = 2 + 4;
    for (const Strip& s : strips)
        total += s.deflatedSize;
    idat.reserve(qsizetype(total));
    idat.append(char(0x78));
    idat.append(char(0x5E)); // deflate, 32K window, a check value that fits the header
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Strip& s : strips) {
        idat.append(reinterpret_cast<const char*>(s.deflated.get()), qsizetype(s.deflatedSize));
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
