#include "png_writer.h"

#include "screen_deflate.h"

#include <QtEndian>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <atomic>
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

struct Span {
    const char* data;
    size_t size;
};

constexpr size_t kIdatSize = 1 << 20; // bytes of the zlib stream per IDAT chunk

// Cuts the zlib stream, held in `spans`, into IDAT chunks, copying it straight into `out`.
void AppendIdatChunks(QByteArray& out, const std::vector<Span>& spans, size_t streamSize) {
    size_t spanIndex = 0, spanOffset = 0;
    for (size_t left = streamSize; left > 0;) {
        const size_t size = std::min(kIdatSize, left);
        AppendBE32(out, quint32(size));
        const qsizetype start = out.size();
        out.append("IDAT", 4);
        for (size_t wanted = size; wanted > 0;) {
            const Span& span = spans[spanIndex];
            const size_t take = std::min(wanted, span.size - spanOffset);
            out.append(span.data + spanOffset, qsizetype(take));
            wanted -= take;
            spanOffset += take;
            if (spanOffset == span.size) {
                ++spanIndex;
                spanOffset = 0;
            }
        }
        AppendBE32(out, quint32(crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + start),
                                      uInt(size + 4))));
        left -= size;
    }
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

quint64 Magnitude(int filtered) {
    return quint64(std::abs(int(static_cast<signed char>(uchar(filtered)))));
}

// The three costs in one pass over the row.
template <bool kHasAbove>
FilterCosts CostsOf(const uchar* cur, const uchar* prev, size_t n, size_t bpp) {
    FilterCosts c;
    size_t i = 0;
    for (; i < bpp && i < n; ++i) {
        c.none += Magnitude(cur[i]);
        if (kHasAbove)
            c.up += Magnitude(cur[i] - prev[i]);
    }
    c.sub = c.none;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i none = zero, sub = zero, up = zero;
    auto magnitudeSum = [zero](__m128i x) {
        return _mm_sad_epu8(_mm_min_epu8(x, _mm_sub_epi8(zero, x)), zero);
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - bpp));
        none = _mm_add_epi64(none, magnitudeSum(x));
        sub = _mm_add_epi64(sub, magnitudeSum(_mm_sub_epi8(x, left)));
        if (kHasAbove) {
            const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
            up = _mm_add_epi64(up, magnitudeSum(_mm_sub_epi8(x, above)));
        }
    }
    auto total = [](__m128i v) {
        return quint64(_mm_cvtsi128_si64(v)) + quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    };
    c.none += total(none);
    c.sub += total(sub);
    c.up += total(up);
#endif
    for (; i < n; ++i) {
        c.none += Magnitude(cur[i]);
        c.sub += Magnitude(cur[i] - cur[i - bpp]);
        if (kHasAbove)
            c.up += Magnitude(cur[i] - prev[i]);
    }
    if (!kHasAbove)
        c.up = ~quint64(0);
    return c;
}

// Writes the filter byte and the filtered row, choosing among None, Sub and Up the one with
// the smallest cost (Paeth and Average cost much more time and gain little on screen content).
void FilterRow(const uchar* cur, const uchar* prev, size_t n, int bpp, uchar* out) {
    const FilterCosts c = prev ? CostsOf<true>(cur, prev, n, size_t(bpp))
                               : CostsOf<false>(cur, nullptr, n, size_t(bpp));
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
    std::vector<uint8_t> deflated;
    quint32 adler = 1;
    size_t rawSize = 0;
    bool ok = false;
};

// Converts rows of 32-bit pixels (0xAARRGGBB words) into PNG's byte order: R, G, B, or R, G,
// B, A when `alpha`. Nothing is written past the row.
void Rgb32RowToPngPlain(const quint32* pixels, int width, bool alpha, uchar* out) {
    if (alpha) {
        for (int x = 0; x < width; ++x) {
            const quint32 v = pixels[x];
            const quint32 rgba = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
            memcpy(out + 4 * x, &rgba, 4);
        }
        return;
    }
    // A word per pixel, each store overlapping the next pixel's; the last pixel byte by byte.
    int x = 0;
    for (; x + 1 < width; ++x) {
        const quint32 rgb = __builtin_bswap32(pixels[x]) >> 8;
        memcpy(out + 3 * x, &rgb, 4);
    }
    for (; x < width; ++x) {
        out[3 * x] = uchar(qRed(pixels[x]));
        out[3 * x + 1] = uchar(qGreen(pixels[x]));
        out[3 * x + 2] = uchar(qBlue(pixels[x]));
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per byte shuffle; each 16-byte store reaches four bytes into the next pixels,
// so the loop stops two pixels before the row's end.
__attribute__((target("ssse3"))) void Rgb32RowToPngSsse3(const quint32* pixels, int width,
                                                         bool alpha, uchar* out) {
    const __m128i rgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m128i rgba = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const int bytes = alpha ? 4 : 3;
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + bytes * x),
                         _mm_shuffle_epi8(v, alpha ? rgba : rgb));
    }
    Rgb32RowToPngPlain(pixels + x, width - x, alpha, out + bytes * x);
}
#endif

void Rgb32RowToPng(const uchar* source, int width, bool alpha, uchar* out) {
    const auto* pixels = reinterpret_cast<const quint32*>(source);
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        return Rgb32RowToPngSsse3(pixels, width, alpha, out);
#endif
    Rgb32RowToPngPlain(pixels, width, alpha, out);
}

// Rows of the picture in PNG's sample order (RGB888 or RGBA8888), a batch at a time: small
// enough to stay in the cache for the filter that reads them next.
class PngRows {
public:
    PngRows(const QImage& source, QImage::Format format) : source_(source), format_(format) {
        const QImage::Format f = source.format();
        direct_ = f == QImage::Format_RGB32 ||
                  (f == QImage::Format_ARGB32 && format == QImage::Format_RGBA8888);
    }

    // Rows [first, first + count): the source's own rows when it already is in PNG's order.
    const QImage& Convert(int first, int count) {
        QImage rows(source_.constScanLine(first), source_.width(), count, source_.bytesPerLine(),
                    source_.format());
        if (source_.format() == format_) {
            rows_ = rows;
        } else if (direct_) {
            if (rows_.height() < count || rows_.format() != format_)
                rows_ = QImage(source_.width(), count, format_);
            for (int r = 0; r < count; ++r)
                Rgb32RowToPng(source_.constScanLine(first + r), source_.width(),
                              format_ == QImage::Format_RGBA8888, rows_.scanLine(r));
        } else {
            rows.setColorTable(source_.colorTable());
            rows_ = rows.convertToFormat(format_);
        }
        return rows_;
    }

private:
    const QImage& source_;
    QImage::Format format_;
    bool direct_ = false;
    QImage rows_;
};

// Filters and deflates rows [firstRow, firstRow + rows) of `source`, converted a batch at a
// time into `format` (RGB888 or RGBA8888), into a raw deflate stream that ends on a byte
// boundary, or finishes the stream when the strip is the last. The deflater reads each
// filtered batch while it is still in the cache.
constexpr int kBatchRows = 32;

// `deflater` takes batches of kBatchRows filtered rows; it starts the strip's stream afresh.
void CompressStrip(const QImage& source, QImage::Format format, int bpp, ScreenDeflater& deflater,
                   Strip& s) {
    const size_t n = size_t(source.width()) * size_t(bpp);
    deflater.Restart();
    PngRows converter(source, format);
    // The row above the batch, for the Up filter.
    std::vector<uchar> above;
    if (s.firstRow > 0) {
        const QImage& row = converter.Convert(s.firstRow - 1, 1);
        above.assign(row.constScanLine(0), row.constScanLine(0) + n);
    }
    quint32 adler = 1;
    for (int done = 0; done < s.rows;) {
        const int count = std::min(kBatchRows, s.rows - done);
        const QImage& rows = converter.Convert(s.firstRow + done, count);
        if (rows.isNull())
            return;
        uchar* batch = deflater.InputSpace();
        for (int r = 0; r < count; ++r) {
            const uchar* prev = r > 0           ? rows.constScanLine(r - 1)
                                : above.empty() ? nullptr
                                                : above.data();
            FilterRow(rows.constScanLine(r), prev, n, bpp, batch + (n + 1) * size_t(r));
        }
        above.assign(rows.constScanLine(count - 1), rows.constScanLine(count - 1) + n);
        done += count;
        const size_t size = (n + 1) * size_t(count);
        adler = Adler32(adler, batch, size);
        const bool final = done == s.rows;
        deflater.Deflate(size, !final   ? ScreenDeflater::Flush::None
                               : s.last ? ScreenDeflater::Flush::Finish
                                        : ScreenDeflater::Flush::Sync);
    }
    s.deflated = deflater.TakeOutput();
    s.adler = adler;
    s.rawSize = (n + 1) * size_t(s.rows);
    s.ok = true;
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
    int threads = options.threads > 0 ? options.threads
                                      : int(std::max(1u, std::thread::hardware_concurrency()));
    // Strips shorter than this lose more to the reset dictionary than they gain in time.
    constexpr int kMinStripRows = 64;
    threads = std::clamp(threads, 1, std::max(1, height / kMinStripRows));
    // Several strips per thread, taken in turn by whichever thread is free: a busy part of the
    // picture does not leave the other threads waiting for the one that drew it.
    constexpr int kStripsPerThread = 4;
    const int stripCount = threads == 1 ? 1
                                        : std::clamp(threads * kStripsPerThread, 1,
                                                     std::max(1, height / kMinStripRows));

    std::vector<Strip> strips(static_cast<size_t>(stripCount));
    for (int i = 0; i < stripCount; ++i) {
        strips[i].firstRow = int(qint64(height) * i / stripCount);
        strips[i].rows = int(qint64(height) * (i + 1) / stripCount) - strips[i].firstRow;
        strips[i].last = i + 1 == stripCount;
    }
    std::atomic<int> next{0};
    // One deflater per thread, used for each of its strips in turn: its buffers are first
    // touched once, not once per strip.
    const auto work = [&] {
        ScreenDeflater deflater((size_t(image.width()) * size_t(bpp) + 1) * kBatchRows);
        for (int i = next++; i < stripCount; i = next++)
            CompressStrip(image, format, bpp, deflater, strips[size_t(i)]);
    };
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& t : workers)
        t.join();
    if (!std::all_of(strips.begin(), strips.end(), [](const Strip& s) { return s.ok; }))
        return {};

    // The zlib stream: its header, the strips' deflate data one after another, the checksum.
    static const char kZlibHeader[2] = {0x78, 0x5E}; // deflate, 32K window, fast
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Strip& s : strips)
        adler = adler32_combine(adler, s.adler, z_off_t(s.rawSize));
    char checksum[4];
    qToBigEndian(quint32(adler), checksum);
    std::vector<Span> stream = {{kZlibHeader, 2}};
    for (const Strip& s : strips)
        stream.push_back({reinterpret_cast<const char*>(s.deflated.data()), s.deflated.size()});
    stream.push_back({checksum, 4});
    size_t streamSize = 0;
    for (const Span& span : stream)
        streamSize += span.size;

    QByteArray out;
    out.reserve(qsizetype(streamSize + streamSize / kIdatSize * 12 + 1024));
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
    AppendIdatChunks(out, stream, streamSize);
    AppendChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace kvc::imaging
