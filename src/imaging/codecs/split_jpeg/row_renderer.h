#pragma once
// Colour conversion and the rendering of MCU rows into the picture.
// Part of the reduced JPEG decoder (split_jpeg.cpp), which alone includes it: one translation
// unit, so the hot loops stay open to the compiler.

#include "reduced_transform.h"

#include <QImage>

namespace kvc::imaging::split_jpeg {

struct ColourTables {
    std::array<int, 256> crToR{}, cbToB{}, crToG{}, cbToG{};
    ColourTables() {
        for (int i = 0; i < 256; ++i) {
            const double c = i - 128;
            crToR[size_t(i)] = int(std::lround(1.402 * c));
            cbToB[size_t(i)] = int(std::lround(1.772 * c));
            crToG[size_t(i)] = int(std::lround(-0.714136 * c * 65536));
            cbToG[size_t(i)] = int(std::lround(-0.344136 * c * 65536)) + 32768;
        }
    }
};

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels at a time in 16-bit lanes, the JFIF matrix's fractions rounded in the multiply;
// within one of the table's results. Returns how many pixels it did.
__attribute__((target("ssse3"))) int YCbCrToRgbSsse3(const uint8_t* luma, const uint8_t* cb,
                                                     const uint8_t* cr, int width, QRgb* out) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi8(char(0xFF));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        auto load = [&](const uint8_t* p) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + x)),
                                     zero);
        };
        const __m128i l = load(luma), b = _mm_sub_epi16(load(cb), half),
                      r = _mm_sub_epi16(load(cr), half);
        const __m128i red =
            _mm_add_epi16(_mm_add_epi16(l, r), _mm_mulhrs_epi16(r, _mm_set1_epi16(13173)));
        const __m128i blue =
            _mm_add_epi16(_mm_add_epi16(l, b), _mm_mulhrs_epi16(b, _mm_set1_epi16(25297)));
        const __m128i green =
            _mm_sub_epi16(_mm_sub_epi16(l, _mm_mulhrs_epi16(b, _mm_set1_epi16(11277))),
                          _mm_mulhrs_epi16(r, _mm_set1_epi16(23401)));
        const __m128i r8 = _mm_packus_epi16(red, red), g8 = _mm_packus_epi16(green, green),
                      b8 = _mm_packus_epi16(blue, blue);
        const __m128i bg = _mm_unpacklo_epi8(b8, g8), ra = _mm_unpacklo_epi8(r8, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(bg, ra));
    }
    return x;
}
#endif

inline int YCbCrToRgbFast(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
                          QRgb* out) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        return YCbCrToRgbSsse3(luma, cb, cr, width, out);
#endif
    (void)luma, (void)cb, (void)cr, (void)width, (void)out;
    return 0;
}

inline uint8_t Clamp(int v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Where each MCU's coefficients are: the first thread's store (a ring of the last MCU rows it
// decoded, or the whole picture), or from the MCU where the two threads met the speculation's,
// with its DC values shifted by the difference of their predictions, and past what the
// speculation reached the first thread's tail.
struct CoefficientSource {
    const int16_t* own = nullptr;
    int ownMcus = 0; // MCUs the store holds; MCU m is at m modulo this
    const int16_t* speculated = nullptr;
    int meetingMcu = 0;            // MCUs from here on come from the speculation
    int speculatedOffset = 0;      // the speculation's index of that MCU
    int speculatedEnd = 0;         // and the first MCU past its part
    const int16_t* tail = nullptr; // MCUs from speculatedEnd on
    std::array<int, kMaxComponents> dcShift{};
    int mcuSlots = 0;

    const int16_t* Mcu(int m, bool* shifted) const {
        *shifted = false;
        if (speculated != nullptr && m >= meetingMcu) {
            if (m >= speculatedEnd)
                return tail + size_t(m - speculatedEnd) * size_t(mcuSlots);
            *shifted = true;
            return speculated + size_t(m - meetingMcu + speculatedOffset) * size_t(mcuSlots);
        }
        return own + size_t(m % ownMcus) * size_t(mcuSlots);
    }
};

// Inverse transforms and colour conversion of whole MCU rows into the picture, with bands of
// its own: one per thread.
class RowRenderer {
public:
    RowRenderer(const Frame& f, const ReducedTransform& transform, const CoefficientSource& src,
                QImage& image)
        : f_(f), transform_(transform), src_(src), image_(image),
          rowsPerMcu_(f.components[0].ny * f.components[0].v),
          stride_(size_t(f.mcusX) * size_t(f.components[0].h * f.components[0].nx)) {
        for (int c = 0; c < f.count; ++c)
            band_[size_t(c)].resize(stride_ * size_t(rowsPerMcu_));
    }

    void Render(int firstRow, int endRow) {
        for (int my = firstRow; my < endRow; ++my)
            RenderRow(my);
    }

private:
    void RenderRow(int my) {
        static const ColourTables colours;
        const Frame& f = f_;
        for (int mx = 0; mx < f.mcusX; ++mx) {
            bool shifted = false;
            const int16_t* mcu = src_.Mcu(my * f.mcusX + mx, &shifted);
            // Coefficients written long ago: ask for those a few MCUs on early.
            bool ahead = false;
            const int16_t* later =
                src_.Mcu(std::min(my * f.mcusX + mx + 4, f.mcusX * f.mcusY - 1), &ahead);
            for (int line = 0; line < src_.mcuSlots * 2; line += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(later) + line);
            for (int c = 0; c < f.count; ++c) {
                const Component& comp = f.components[size_t(c)];
                const int dcShift = shifted ? src_.dcShift[size_t(c)] : 0;
                for (int by = 0; by < comp.v; ++by)
                    for (int bx = 0; bx < comp.h; ++bx, mcu += comp.slots)
                        transform_.Apply(comp.nx, comp.ny, mcu, dcShift,
                                         f.quant[size_t(comp.quant)].data(),
                                         band_[size_t(c)].data() + size_t(by * comp.ny) * stride_ +
                                             size_t((mx * comp.h + bx) * comp.nx),
                                         stride_);
            }
        }
        const int outWidth = image_.width(), outHeight = image_.height();
        for (int y = 0; y < rowsPerMcu_; ++y) {
            const int outY = my * rowsPerMcu_ + y;
            if (outY >= outHeight)
                break;
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(outY));
            const uint8_t* luma = band_[0].data() + size_t(y) * stride_;
            if (f.count == 1) {
                for (int x = 0; x < outWidth; ++x)
                    line[x] = qRgb(luma[x], luma[x], luma[x]);
                continue;
            }
            const uint8_t* cb = band_[1].data() + size_t(y) * stride_;
            const uint8_t* cr = band_[2].data() + size_t(y) * stride_;
            int x = YCbCrToRgbFast(luma, cb, cr, outWidth, line);
            for (; x < outWidth; ++x) {
                const int l = luma[x], b = cb[x], r = cr[x];
                line[x] =
                    qRgb(Clamp(l + colours.crToR[size_t(r)]),
                         Clamp(l + ((colours.crToG[size_t(r)] + colours.cbToG[size_t(b)]) >> 16)),
                         Clamp(l + colours.cbToB[size_t(b)]));
            }
        }
    }

    const Frame& f_;
    const ReducedTransform& transform_;
    const CoefficientSource& src_;
    QImage& image_;
    const int rowsPerMcu_;
    const size_t stride_;
    std::array<std::vector<uint8_t>, kMaxComponents> band_;
};

} // namespace kvc::imaging::split_jpeg
