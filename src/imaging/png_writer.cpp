#include "png_writer.h"

#include <QtEndian>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The sum of the bytes a[i] - b[i] (a[i] alone without b) read as signed values, sixteen at a
// time: |x| of a signed byte is the smaller of x and -x read unsigned.
quint64 SumAbsDiff(const uchar* a, const uchar* b, size_t n) {
    quint64 sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        if (b)
            x = _mm_sub_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        const __m128i magnitude = _mm_min_epu8(x, _mm_sub_epi8(zero, x));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(magnitude, zero));
    }
    sum =
        quint64(_mm_cvtsi128_si64(acc)) + quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
    for (; i < n; ++i)
        sum += quint64(std::abs(int(static_cast<signed char>(uchar(a[i] - (b ? b[i] : 0))))));
    return sum;
}

} // namespace

quint32 Adler32(quint32 adler, const uchar* data, size_t n) {
    constexpr quint32 kBase = 65521;
    // Largest run of bytes whose sums fit in 32 bits before they are reduced (as zlib's NMAX),
    // a whole number of 16-byte chunks.
    constexpr size_t kRun = 5552 / 16 * 16;
    quint32 a = adler & 0xFFFF, b = adler >> 16;
    while (n > 0) {
        size_t run = std::min(n, kRun);
        n -= run;
#if defined(__SSE2__)
        const size_t chunks = run / 16;
        if (chunks > 0) {
            // Per 16-byte chunk: a grows by its byte sum; b by 16 times a before the chunk plus
            // the bytes weighted 16, 15, ..., 1.
            const __m128i zero = _mm_setzero_si128();
            const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sums = zero, prefixes = zero, weighted = zero;
            for (size_t c = 0; c < chunks; ++c, data += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
                prefixes = _mm_add_epi32(prefixes, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
                weighted = _mm_add_epi32(
                    weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
                weighted = _mm_add_epi32(
                    weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
            }
            alignas(16) quint32 s[4], p[4], w[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(s), sums);
            _mm_store_si128(reinterpret_cast<__m128i*>(p), prefixes);
            _mm_store_si128(reinterpret_cast<__m128i*>(w), weighted);
            const quint64 sum = quint64(s[0]) + s[2];
            const quint64 prefix = quint64(p[0]) + p[2];
            const quint64 weight = quint64(w[0]) + w[1] + w[2] + w[3];
            b = quint32((b + quint64(chunks) * 16 * a + 16 * prefix + weight) % kBase);
            a = quint32((a + sum) % kBase);
            run -= chunks * 16;
        }
#endif
        for (; run > 0; --run) {
            a += *data++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}

namespace {

// Cost of a row under each cheap filter: the sum of the filtered bytes read as signed values,
// the usual estimate of how well the row will compress.
struct FilterCosts {
    quint64 none = 0, sub = 0, up = 0;
};

FilterCosts CostsOf(const uchar* cur, const uchar* prev, size_t n, int bpp) {
    FilterCosts c;
    c.none = SumAbsDiff(cur, nullptr, n);
    c.sub = SumAbsDiff(cur, nullptr, size_t(bpp)) + SumAbsDiff(cur + bpp, cur, n - size_t(bpp));
    c.up = prev ? SumAbsDiff(cur, prev, n) : ~quint64(0);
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

// Rows [first, first + count) of `source` in PNG's sample order `format`: the rows themselves
// when the picture already is in it, else a converted copy of just those rows, small enough to
// stay in the cache for the filter that reads it next.
QImage RowsAs(const QImage& source, int first, int count, QImage::Format format) {
    QImage rows(source.constScanLine(first), source.width(), count, source.bytesPerLine(),
                source.format());
    if (source.format() == format)
        return rows;
    rows.setColorTable(source.colorTable());
    return rows.convertToFormat(format);
}

// Filters and deflates rows [firstRow, firstRow + rows) of `source`, converted a batch at a
// time into `format` (RGB888 or RGBA8888), into a raw deflate stream that ends on a byte
// boundary (sync flush), or finishes the stream when the strip is the last. The filtered
// batch is still in the cache when deflate reads it.
void CompressStrip(const QImage& source, QImage::Format format, int bpp, int level, Strip& s) {
    constexpr int kBatchRows = 32;
    const size_t n = size_t(source.width()) * size_t(bpp);
    std::unique_ptr<uchar[]> batch(new uchar[(n + 1) * kBatchRows]);
    // The row above the batch, for the Up filter.
    std::vector<uchar> above;
    if (s.firstRow > 0) {
        const QImage row = RowsAs(source, s.firstRow - 1, 1, format);
        above.assign(row.constScanLine(0), row.constScanLine(0) + n);
    }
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
        const QImage rows = RowsAs(source, s.firstRow + done, count, format);
        ok = !rows.isNull();
        for (int r = 0; r < count && ok; ++r) {
            const uchar* prev = r > 0           ? rows.constScanLine(r - 1)
                                : above.empty() ? nullptr
                                                : above.data();
            FilterRow(rows.constScanLine(r), prev, n, bpp, batch.get() + (n + 1) * size_t(r));
        }
        if (!ok)
            break;
        above.assign(rows.constScanLine(count - 1), rows.constScanLine(count - 1) + n);
        done += count;
        const uInt size = uInt((n + 1) * size_t(count));
        adler = Adler32(quint32(adler), batch.get(), size);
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
    // Each strip converts its own rows into PNG's sample order as it goes: no copy of the
    // whole picture.
    const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const QImage& image = source;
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
        workers.emplace_back(CompressStrip, std::cref(image), format, bpp, level,
                             std::ref(strips[i]));
    CompressStrip(image, format, bpp, level, strips[0]);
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
