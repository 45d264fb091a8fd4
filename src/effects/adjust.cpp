/*
 * Colour and detail adjustments on 32-bit pixels: brightness, contrast and gamma, or per-channel
 * offsets, as 256-entry lookup tables; hue, saturation and lightness shifts; sharpening; and an
 * approximate Gaussian blur. Adjusted is the entry point. It converts to RGB32 or ARGB32, returns
 * a copy for neutral values, folds table adjustments into one pass into a new image, and runs the
 * other adjustments in place on a copy. Where a mask is given, it then restores unselected pixels
 * from the source. The heavy loops split rows or columns between the caller and one helper thread,
 * so each writes disjoint pixels.
 */
#include "adjust.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvc {
namespace {

using Table = std::array<uint8_t, 256>;

// Runs `rows(from, to)` over the picture's rows on two threads.
template <typename Rows> void OnTwoThreads(int height, Rows rows) {
    // Pictures under 64 rows run on the calling thread alone, because a thread would cost more
    // than it saves.
    if (height < 64) {
        rows(0, height);
        return;
    }
    // The helper takes the lower half while this thread does the upper half. The join must come
    // before return, because the callable refers to the caller's locals.
    std::thread helper(rows, height / 2, height);
    rows(0, height / 2);
    helper.join();
}

// Writes `src` through the three tables into `dst` (which may be `src`).
void TablesInto(const QImage& src, QImage& dst, const Table& r, const Table& g, const Table& b) {
    const int w = src.width(); // QImage's accessors are calls: kept out of the pixel loop
    OnTwoThreads(src.height(), [&, w](int from, int to) {
        // Each thread works from local copies of the three tables.
        const Table red = r, green = g, blue = b;
        for (int y = from; y < to; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
            const auto map = [&](QRgb p) {
                // Alpha passes through unchanged; only the three colour bytes are looked up.
                return (p & 0xFF000000u) | (uint32_t(red[(p >> 16) & 0xFF]) << 16) |
                       (uint32_t(green[(p >> 8) & 0xFF]) << 8) | blue[p & 0xFF];
            };
            int x = 0;
#if defined(__SSE2__)
            // Into a picture of its own the results go four at a time with streaming stores:
            // the destination is not read into the cache first.
            if (in != out && reinterpret_cast<quintptr>(out) % 16 == 0) {
                // Streaming is used only when writing to a separate picture and the row start is
                // 16-byte aligned; the remaining pixels, and every pixel in the in-place case, go
                // through the scalar loop below.
                for (; x + 4 <= w; x += 4)
                    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x),
                                     _mm_set_epi32(int(map(in[x + 3])), int(map(in[x + 2])),
                                                   int(map(in[x + 1])), int(map(in[x]))));
            }
#endif
            for (; x < w; ++x)
                out[x] = map(in[x]);
        }
#if defined(__SSE2__)
        // The fence orders the streaming stores before the thread finishes, so the joined caller
        // sees every pixel written.
        _mm_sfence();
#endif
    });
}

void ApplyTables(QImage& img, const Table& r, const Table& g, const Table& b) {
    TablesInto(img, img, r, g, b);
}

// Adds the offset with clamping. An offset of 30 sends 240 and above to 255, and -30 sends 0 to 29
// to 0.
Table IntensityTable(int offset) {
    Table t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(std::clamp(i + offset, 0, 255));
    return t;
}

Table ContrastTable(int contrast) {
    // Clamping at 99 keeps 100 - c above zero. A contrast of 50 doubles distances from 127.5, so
    // 200 becomes 255; a contrast of -50 halves them, so 255 becomes 191.
    const int c = std::clamp(contrast, -100, 99);
    // Values are stretched away from the middle grey, or drawn towards it.
    const double factor = c >= 0 ? 100.0 / (100 - c) : (100.0 + c) / 100.0;
    Table t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(std::clamp(int(std::lround((i - 127.5) * factor + 127.5)), 0, 255));
    return t;
}

Table GammaTable(double gamma) {
    Table t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(std::clamp(
            int(std::lround(255.0 * std::pow(i / 255.0, 1.0 / std::max(0.01, gamma)))), 0, 255));
    return t;
}

Table Composed(const Table& first, const Table& second) {
    Table t;
    for (size_t i = 0; i < 256; ++i)
        t[i] = second[first[i]];
    return t;
}

uint8_t Clamp8(double v) {
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

QImage Rgb32(const QImage& picture) {
    // Pictures are made 32 bits per pixel so that every scan line can be read as QRgb words; alpha
    // is kept when present.
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
               ? picture
               : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                   : QImage::Format_RGB32);
}

} // namespace

AdjustValues NeutralValues(Adjustment kind) {
    // For BCG the third value is gamma in hundredths, so 100 is neutral.
    return kind == Adjustment::BCG ? AdjustValues{0, 0, 100} : AdjustValues{0, 0, 0};
}

bool IsNeutral(Adjustment kind, const AdjustValues& v) {
    if (kind == Adjustment::SharpenBlur)
        return v.first == 0;
    return v == NeutralValues(kind);
}

void AddIntensity(QImage& img, int red, int green, int blue) {
    ApplyTables(img, IntensityTable(red), IntensityTable(green), IntensityTable(blue));
}

void ApplyContrast(QImage& img, int contrast) {
    const Table t = ContrastTable(contrast);
    ApplyTables(img, t, t, t);
}

void ApplyGamma(QImage& img, double gamma) {
    const Table t = GammaTable(gamma);
    ApplyTables(img, t, t, t);
}

void ShiftHsl(QImage& img, int hue, int saturation, int lightness) {
    // Integer steps come first: a hue of 50 gives 90 degrees, which is 3 twelfths; a saturation or
    // lightness of 50 gives 127/255.
    const float dh = float(hue * 180 / 100) / 30.0f; // in twelfths of a turn
    const float ds = float(saturation * 255 / 100) / 255.0f;
    const float dl = float(lightness * 255 / 100) / 255.0f;
    const int w = img.width();
    OnTwoThreads(img.height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Each pixel to hue (in twelfths), saturation and lightness, shifted, and back with
            // the branch-free form f(n) = l - a max(-1, min(k - 3, 9 - k, 1)); four pixels at a
            // time in vector registers, the rest one by one.
            int x = 0;
#if defined(__SSE2__)
            const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f),
                         two = _mm_set1_ps(2.0f), twelve = _mm_set1_ps(12.0f),
                         vdh = _mm_set1_ps(dh), vds = _mm_set1_ps(ds), vdl = _mm_set1_ps(dl);
            const auto select = [](__m128 mask, __m128 a, __m128 b) {
                return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
            };
            // Truncation rounds negatives up, so one is subtracted where the truncated value is
            // above the input, giving -1 for -0.5.
            const auto floorPs = [one](__m128 v) {
                const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
                return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, v), one));
            };
            const __m128 inv255 = _mm_set1_ps(1.0f / 255.0f);
            const __m128i byte = _mm_set1_epi32(0xFF);
            for (; x + 4 <= w; x += 4) {
                // Four pixels straight from the row: channels to floats in 0..1.
                const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128 R = _mm_mul_ps(
                    _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 16), byte)), inv255);
                const __m128 G =
                    _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 8), byte)), inv255);
                const __m128 B = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(px, byte)), inv255);
                const __m128 mx = _mm_max_ps(R, _mm_max_ps(G, B)),
                             mn = _mm_min_ps(R, _mm_min_ps(G, B));
                const __m128 d = _mm_sub_ps(mx, mn), sum = _mm_add_ps(mx, mn);
                // Grey pixels, where max equals min, get hue and saturation 0 through this mask,
                // which also discards the results of their divisions by zero.
                const __m128 some = _mm_cmpgt_ps(d, zero);
                __m128 l = _mm_mul_ps(sum, half);
                // Saturation divides by 2 - sum when lightness is above one half, and by the sum
                // otherwise.
                const __m128 denominator = select(_mm_cmpgt_ps(l, half), _mm_sub_ps(two, sum), sum);
                __m128 sat = _mm_and_ps(some, _mm_div_ps(d, denominator));
                const __m128 hR = _mm_div_ps(_mm_sub_ps(G, B), d);
                const __m128 hG = _mm_add_ps(_mm_div_ps(_mm_sub_ps(B, R), d), two);
                const __m128 hB = _mm_add_ps(_mm_div_ps(_mm_sub_ps(R, G), d), _mm_set1_ps(4.0f));
                __m128 h = select(_mm_cmpeq_ps(mx, R), hR, select(_mm_cmpeq_ps(mx, G), hG, hB));
                h = _mm_and_ps(some, h);
                h = _mm_add_ps(_mm_mul_ps(h, two), vdh);
                // The hue is wrapped into [0, 12): -1 becomes 11. With a shift of +50, pure red
                // ends at k values 3, 11 and 7, giving (128, 255, 0).
                h = _mm_sub_ps(h, _mm_mul_ps(twelve, floorPs(_mm_div_ps(h, twelve))));
                sat = _mm_min_ps(one, _mm_max_ps(zero, _mm_add_ps(sat, vds)));
                l = _mm_min_ps(one, _mm_max_ps(zero, _mm_add_ps(l, vdl)));
                const __m128 a = _mm_mul_ps(sat, _mm_min_ps(l, _mm_sub_ps(one, l)));
                const auto f = [&](float n) {
                    __m128 k = _mm_add_ps(_mm_set1_ps(n), h);
                    // Both n and h are below 12, so one subtraction brings k back into [0, 12).
                    k = _mm_sub_ps(k, _mm_and_ps(_mm_cmpge_ps(k, twelve), twelve));
                    const __m128 m = _mm_min_ps(_mm_sub_ps(k, _mm_set1_ps(3.0f)),
                                                _mm_sub_ps(_mm_set1_ps(9.0f), k));
                    const __m128 c = _mm_min_ps(one, _mm_max_ps(_mm_set1_ps(-1.0f), m));
                    return _mm_sub_ps(l, _mm_mul_ps(a, c));
                };
                // Back to bytes, rounded, with each pixel's alpha kept.
                const __m128 scale = _mm_set1_ps(255.0f);
                const auto toByte = [&](__m128 v) {
                    // Adding one half before truncating rounds the non-negative channel values to
                    // the nearest byte.
                    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, scale), half));
                };
                const __m128i out =
                    _mm_or_si128(_mm_and_si128(px, _mm_set1_epi32(int(0xFF000000u))),
                                 _mm_or_si128(_mm_slli_epi32(toByte(f(0.0f)), 16),
                                              _mm_or_si128(_mm_slli_epi32(toByte(f(8.0f)), 8),
                                                           toByte(f(4.0f)))));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
            }
#endif
            // This loop handles the pixels left over after the groups of four, and all pixels when
            // SSE2 is absent; it matches the vector path.
            for (; x < w; ++x) {
                const float R = float(qRed(row[x])) / 255.0f, G = float(qGreen(row[x])) / 255.0f,
                            B = float(qBlue(row[x])) / 255.0f;
                const float mx = std::max(R, std::max(G, B)), mn = std::min(R, std::min(G, B));
                const float d = mx - mn, sum = mx + mn;
                float l = sum * 0.5f;
                float s = d > 0 ? d / (l > 0.5f ? 2.0f - sum : sum) : 0.0f;
                float h = d <= 0    ? 0.0f
                          : mx == R ? (G - B) / d
                          : mx == G ? (B - R) / d + 2.0f
                                    : (R - G) / d + 4.0f;
                h = h * 2.0f + dh; // sixths to twelfths
                h -= 12.0f * std::floor(h / 12.0f);
                s = std::clamp(s + ds, 0.0f, 1.0f);
                l = std::clamp(l + dl, 0.0f, 1.0f);
                const float a = s * std::min(l, 1.0f - l);
                const auto f = [h, a, l](float n) {
                    float k = n + h;
                    k -= k >= 12.0f ? 12.0f : 0.0f;
                    return l - a * std::clamp(std::min(k - 3.0f, 9.0f - k), -1.0f, 1.0f);
                };
                row[x] = qRgba(int(f(0.0f) * 255.0f + 0.5f), int(f(8.0f) * 255.0f + 0.5f),
                               int(f(4.0f) * 255.0f + 0.5f), qAlpha(row[x]));
            }
        }
    });
}

void Sharpen(QImage& img, int intensity) {
    // Neighbours are read from an unchanged copy so that already sharpened pixels do not feed
    // their neighbours. Edge pixels reuse themselves for the missing neighbours.
    const QImage src = img.copy();
    // Intensity 1 to 10 maps to an amount of 0.2 to 2. With amount 1, a centre of 100 among
    // neighbours averaging 80 becomes 120.
    const double amount = std::clamp(intensity, 1, 10) / 5.0;
    const int w = img.width(), h = img.height();
    OnTwoThreads(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const auto* up = reinterpret_cast<const QRgb*>(src.constScanLine(std::max(0, y - 1)));
            const auto* mid = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            const auto* down =
                reinterpret_cast<const QRgb*>(src.constScanLine(std::min(h - 1, y + 1)));
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = mid[x], l = mid[std::max(0, x - 1)], r = mid[std::min(w - 1, x + 1)];
                const auto channel = [&](int (*of)(QRgb)) {
                    const double around = (of(up[x]) + of(down[x]) + of(l) + of(r)) / 4.0;
                    return int(Clamp8(of(c) + amount * (of(c) - around)));
                };
                out[x] = qRgba(channel(qRed), channel(qGreen), channel(qBlue), qAlpha(c));
            }
        }
    });
}

namespace {

// One box blur of half width `r` along rows (`stride` 1) or columns, with running sums.
void BoxPass(const QRgb* in, QRgb* out, int n, int step, int r) {
    // Unsigned sums let removed pixels wrap below zero, yet each running total returns to the true
    // non-negative window sum.
    uint32_t sum[4] = {0, 0, 0, 0};
    const auto add = [&](QRgb p, int sign) {
        sum[0] += uint32_t(sign * qRed(p)), sum[1] += uint32_t(sign * qGreen(p));
        sum[2] += uint32_t(sign * qBlue(p)), sum[3] += uint32_t(sign * qAlpha(p));
    };
    // Positions past either end repeat the edge pixel. With r = 1, the first output is (p0 + p0 +
    // p1) / 3, rounded.
    const auto at = [&](int i) { return in[size_t(std::clamp(i, 0, n - 1)) * size_t(step)]; };
    for (int i = -r; i <= r; ++i)
        add(at(i), 1);
    const uint32_t width = uint32_t(2 * r + 1);
    // After each output, the window slides by one: the pixel entering on the right is added and
    // the one leaving on the left is subtracted.
    for (int i = 0; i < n; ++i) {
        out[size_t(i) * size_t(step)] =
            qRgba(int((sum[0] + width / 2) / width), int((sum[1] + width / 2) / width),
                  int((sum[2] + width / 2) / width), int((sum[3] + width / 2) / width));
        add(at(i + r + 1), 1);
        add(at(i - r), -1);
    }
}

} // namespace

void GaussianBlur(QImage& img, double radius) {
    if (radius <= 0)
        return;
    // Three box blurs come close to a Gaussian of the radius and cost the same at any radius.
    const int r = std::max(1, int(std::lround(radius * 0.9)));
    const int w = img.width(), h = img.height();
    QImage tmp(img.size(), img.format());
    // Each of the three passes blurs rows from img into tmp, then columns from tmp back into img,
    // so img holds the result after every pass.
    for (int pass = 0; pass < 3; ++pass) {
        OnTwoThreads(h, [&](int from, int to) {
            for (int y = from; y < to; ++y)
                BoxPass(reinterpret_cast<const QRgb*>(img.constScanLine(y)),
                        reinterpret_cast<QRgb*>(tmp.scanLine(y)), w, 1, r);
        });
        // This is the distance between rows counted in pixels, used to walk down a column.
        const int stride = int(img.bytesPerLine() / 4);
        // The columns are split between the helper, which takes the right half, and this thread,
        // which takes the left half.
        std::thread helper([&] {
            for (int x = w / 2; x < w; ++x)
                BoxPass(reinterpret_cast<const QRgb*>(tmp.constBits()) + x,
                        reinterpret_cast<QRgb*>(img.bits()) + x, h, stride, r);
        });
        for (int x = 0; x < w / 2; ++x)
            BoxPass(reinterpret_cast<const QRgb*>(tmp.constBits()) + x,
                    reinterpret_cast<QRgb*>(img.bits()) + x, h, stride, r);
        helper.join();
    }
}

QImage Adjusted(const QImage& picture, Adjustment kind, const AdjustValues& v, const QImage& mask,
                const std::function<void(int)>& progress) {
    // The progress callback may be empty, in which case nothing is reported.
    const auto report = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    report(0);
    const QImage source = Rgb32(picture);
    report(10);
    // Neutral values skip every table and filter, so even the rounding of a pass cannot change a
    // pixel.
    if (IsNeutral(kind, v))
        return source.copy(); // neutral positions leave every pixel as it is, rounding included
    QImage out;
    if (kind == Adjustment::BCG || kind == Adjustment::RGB) {
        // The table operations fold into one table per channel and one pass over the pixels.
        out = QImage(source.size(), source.format());
        // The new picture takes the source's resolution, which the table pass does not carry over.
        out.setDotsPerMeterX(source.dotsPerMeterX());
        out.setDotsPerMeterY(source.dotsPerMeterY());
        if (kind == Adjustment::BCG) {
            // Intensity, then contrast, then gamma fold into one table per channel, so each pixel
            // is looked up once.
            const Table t = Composed(Composed(IntensityTable(v.first), ContrastTable(v.second)),
                                     GammaTable(v.third / 100.0));
            TablesInto(source, out, t, t, t);
        } else {
            TablesInto(source, out, IntensityTable(v.first), IntensityTable(v.second),
                       IntensityTable(v.third));
        }
    } else {
        // HSL and sharpen/blur work in place, so they start from a copy and the source stays
        // intact for the mask.
        out = source.copy();
    }
    report(40);
    switch (kind) {
    case Adjustment::BCG:
    case Adjustment::RGB:
        break;
    case Adjustment::HSL:
        ShiftHsl(out, v.first, v.second, v.third);
        break;
    case Adjustment::SharpenBlur:
        if (v.first > 0)
            Sharpen(out, v.first);
        else
            GaussianBlur(out, -v.first);
        break;
    }
    // With a mask, 80 is reported here and 100 after the merge.
    report(mask.isNull() ? 100 : 80);
    if (mask.isNull())
        return out;
    // Only the selected pixels change.
    const QImage& before = source;
    // Grey mask values below 128 count as unselected, and their pixels are taken back from the
    // converted source.
    const QImage m = mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y) {
        const uchar* sel = m.constScanLine(y);
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0, w = out.width(); x < w; ++x)
            if (sel[x] < 128)
                row[x] = was[x];
    }
    report(100);
    return out;
}

} // namespace kvc
