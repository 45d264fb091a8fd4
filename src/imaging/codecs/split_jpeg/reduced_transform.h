#pragma once
// The reduced inverse transform: each output sample the mean of the area of the block it stands
// for. Part of the reduced JPEG decoder (split_jpeg.cpp), which alone includes it: one translation
// unit, so the hot loops stay open to the compiler.

#include "frame.h"

#include <cmath>

namespace kvc::imaging::split_jpeg {

// The reduced inverse transform: each output sample is the mean of the d x d samples of the
// whole block it stands for (d = 8 / m for m samples across), from the coefficients of the
// corner. The mean over d neighbours of cos((2x + 1)u pi / 16) is cos((2x' + 1)u pi / 2m)
// times a factor of u alone.
class ReducedTransform {
public:
    ReducedTransform() {
        // Sample x of m stands for the stretch [8x/m, 8(x + 1)/m) of the block's eight: the
        // mean of the eight samples over it, each weighted by how much of it lies inside.
        for (int m = 1; m <= 8; ++m)
            for (int u = 0; u < m; ++u) {
                const double c = u == 0 ? std::sqrt(0.5) : 1.0;
                for (int x = 0; x < m; ++x) {
                    const double from = 8.0 * x / m, to = 8.0 * (x + 1) / m;
                    double mean = 0;
                    for (int i = 0; i < 8; ++i) {
                        const double inside =
                            std::min<double>(i + 1, to) - std::max<double>(i, from);
                        if (inside > 0)
                            mean += inside * std::cos((2 * i + 1) * u * M_PI / 16);
                    }
                    basis_[size_t(m)][size_t(x * m + u)] = float(c * mean / (to - from) / 2);
                }
            }
#if defined(__SSE2__)
        const auto& eight = basis_[8];
        for (int u = 0; u < 8; ++u) {
            eightLow_[u] = _mm_setr_ps(eight[size_t(u)], eight[size_t(8 + u)],
                                       eight[size_t(16 + u)], eight[size_t(24 + u)]);
            eightHigh_[u] = _mm_setr_ps(eight[size_t(32 + u)], eight[size_t(40 + u)],
                                        eight[size_t(48 + u)], eight[size_t(56 + u)]);
        }
        const auto& four = basis_[4];
        for (int u = 0; u < 4; ++u)
            columns_[u] = _mm_setr_ps(four[size_t(u)], four[size_t(4 + u)], four[size_t(8 + u)],
                                      four[size_t(12 + u)]);
        // Three samples padded to four lanes: the fourth column and row are zero.
        const auto& three = basis_[3];
        for (int u = 0; u < 4; ++u)
            columnsThree_[u] = u < 3 ? _mm_setr_ps(three[size_t(u)], three[size_t(3 + u)],
                                                   three[size_t(6 + u)], 0.0f)
                                     : _mm_setzero_ps();
        for (int y = 0; y < 3; ++y)
            for (int v = 0; v < 3; ++v)
                rowsThree_[size_t(y * 4 + v)] = three[size_t(y * 3 + v)];
#endif
    }

    // One block's nx x ny samples into `out` (rows of `stride`), the DC corrected by `dcShift`.
    void Apply(int nx, int ny, const int16_t* coefficients, int dcShift, const float* quant,
               uint8_t* out, size_t stride) const {
#if defined(__SSE2__)
        if (nx == 4 && ny == 4)
            return ApplyFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8)),
                             dcShift, quant, columns_, basis_[4].data(), 4, out, stride);
        if (nx == 3 && ny == 3) {
            // Rows of three padded to four with zeros, never reading past the block's nine.
            const __m128i three = _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0);
            auto load = [](const int16_t* at) {
                return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
            };
            const __m128i row0 = _mm_and_si128(load(coefficients), three);
            const __m128i row1 = _mm_and_si128(load(coefficients + 3), three);
            const __m128i row2 = _mm_srli_si128(load(coefficients + 5), 2);
            return ApplyFour(_mm_unpacklo_epi64(row0, row1), row2, dcShift, quant, columnsThree_,
                             rowsThree_.data(), 3, out, stride);
        }
        if (nx == 8 && ny == 8)
            return ApplyEight(coefficients, dcShift, quant, out, stride);
#endif
        switch (nx * 16 + ny) {
#define KVC_REDUCED_CASE(X, Y)                                                                     \
    case X * 16 + Y:                                                                               \
        return ApplyOf<X, Y>(coefficients, dcShift, quant, out, stride);
            KVC_REDUCED_CASE(1, 1)
            KVC_REDUCED_CASE(2, 2)
            KVC_REDUCED_CASE(4, 4)
            KVC_REDUCED_CASE(8, 8)
            KVC_REDUCED_CASE(2, 1)
            KVC_REDUCED_CASE(1, 2)
            KVC_REDUCED_CASE(4, 2)
            KVC_REDUCED_CASE(2, 4)
            KVC_REDUCED_CASE(8, 4)
            KVC_REDUCED_CASE(4, 8)
            KVC_REDUCED_CASE(3, 3)
            KVC_REDUCED_CASE(6, 6)
            KVC_REDUCED_CASE(6, 3)
            KVC_REDUCED_CASE(3, 6)
#undef KVC_REDUCED_CASE
        default:
            return;
        }
    }

private:
#if defined(__SSE2__)
    // The 4 x 4 case four lanes at a time: a row of coefficients per register; the 3 x 3 case
    // the same, padded with zeros, giving `n` samples across and down.
    void ApplyFour(__m128i c01, __m128i c23, int dcShift, const float* quant, const __m128* columns,
                   const float* rowBasis, int n, uint8_t* out, size_t stride) const {
        c01 = _mm_insert_epi16(c01, uint16_t(_mm_extract_epi16(c01, 0) + dcShift), 0);
        auto widen = [](__m128i fourShorts) {
            return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(fourShorts, fourShorts), 16));
        };
        auto quantRow = [quant](int v) { return _mm_loadu_ps(quant + v * 8); };
        const __m128 f[4] = {_mm_mul_ps(widen(c01), quantRow(0)),
                             _mm_mul_ps(widen(_mm_srli_si128(c01, 8)), quantRow(1)),
                             _mm_mul_ps(widen(c23), quantRow(2)),
                             _mm_mul_ps(widen(_mm_srli_si128(c23, 8)), quantRow(3))};
        // t[v] = the sum over u of f[v][u] times column u of the basis.
        __m128 t[4];
        for (int v = 0; v < 4; ++v) {
            alignas(16) float row[4];
            _mm_store_ps(row, f[v]);
            __m128 sum = _mm_mul_ps(_mm_set1_ps(row[0]), columns[0]);
            for (int u = 1; u < 4; ++u)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[u]), columns[u]));
            t[v] = sum;
        }
        const __m128 middle = _mm_set1_ps(128.5f);
        __m128i rows[4];
        for (int y = 0; y < 4; ++y) {
            __m128 sum = middle;
            for (int v = 0; v < 4; ++v)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(rowBasis[y * 4 + v]), t[v]));
            // Truncation is the floor here: below zero is clamped anyway.
            rows[y] = _mm_cvttps_epi32(sum);
        }
        const __m128i bytes =
            _mm_packus_epi16(_mm_packs_epi32(rows[0], rows[1]), _mm_packs_epi32(rows[2], rows[3]));
        alignas(16) uint8_t samples[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(samples), bytes);
        for (int y = 0; y < n; ++y)
            memcpy(out + size_t(y) * stride, samples + 4 * y, size_t(n));
    }

    // The whole 8 x 8 transform (chroma sampled at half the rate, at half the picture's size),
    // eight lanes in two registers; rows of coefficients that are all zero are skipped.
    void ApplyEight(const int16_t* coefficients, int dcShift, const float* quant, uint8_t* out,
                    size_t stride) const {
        alignas(16) float f[64];
        for (int i = 0; i < 64; ++i)
            f[i] = float(coefficients[i]) * quant[i];
        f[0] = float(int16_t(uint16_t(coefficients[0] + dcShift))) * quant[0];
        // t[v] = the sum over u of f[v][u] times column u of the basis.
        __m128 low[8], high[8];
        for (int v = 0; v < 8; ++v) {
            __m128 sumLow = _mm_setzero_ps(), sumHigh = _mm_setzero_ps();
            for (int u = 0; u < 8; ++u) {
                if (f[v * 8 + u] == 0.0f)
                    continue;
                const __m128 c = _mm_set1_ps(f[v * 8 + u]);
                sumLow = _mm_add_ps(sumLow, _mm_mul_ps(c, eightLow_[u]));
                sumHigh = _mm_add_ps(sumHigh, _mm_mul_ps(c, eightHigh_[u]));
            }
            low[v] = sumLow;
            high[v] = sumHigh;
        }
        const __m128 middle = _mm_set1_ps(128.5f);
        for (int y = 0; y < 8; ++y) {
            __m128 sumLow = middle, sumHigh = middle;
            for (int v = 0; v < 8; ++v) {
                const __m128 b = _mm_set1_ps(basis_[8][size_t(y * 8 + v)]);
                sumLow = _mm_add_ps(sumLow, _mm_mul_ps(b, low[v]));
                sumHigh = _mm_add_ps(sumHigh, _mm_mul_ps(b, high[v]));
            }
            const __m128i words =
                _mm_packs_epi32(_mm_cvttps_epi32(sumLow), _mm_cvttps_epi32(sumHigh));
            const __m128i bytes = _mm_packus_epi16(words, words);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(y) * stride), bytes);
        }
    }
#endif

    template <int NX, int NY>
    void ApplyOf(const int16_t* coefficients, int dcShift, const float* quant, uint8_t* out,
                 size_t stride) const {
        const auto& across = basis_[NX];
        const auto& down = basis_[NY];
        float f[NX * NY], t[NX * NY];
        for (int v = 0; v < NY; ++v)
            for (int u = 0; u < NX; ++u)
                f[v * NX + u] = float(coefficients[v * NX + u]) * quant[v * 8 + u];
        f[0] = float(int16_t(uint16_t(coefficients[0] + dcShift))) * quant[0];
        for (int v = 0; v < NY; ++v)
            for (int x = 0; x < NX; ++x) {
                float sum = 0;
                for (int u = 0; u < NX; ++u)
                    sum += across[size_t(x * NX + u)] * f[v * NX + u];
                t[v * NX + x] = sum;
            }
        for (int y = 0; y < NY; ++y)
            for (int x = 0; x < NX; ++x) {
                float sum = 128.5f;
                for (int v = 0; v < NY; ++v)
                    sum += down[size_t(y * NY + v)] * t[v * NX + x];
                // Truncation is the floor here: below zero is clamped anyway.
                const int value = int(sum);
                out[size_t(y) * stride + size_t(x)] = uint8_t(sum < 0       ? 0
                                                              : value > 255 ? 255
                                                                            : value);
            }
    }

    std::array<std::array<float, 64>, 9> basis_{}; // [m][x * m + u] for m = 1 to 8
#if defined(__SSE2__)
    __m128 columns_[4];                 // column u of the 4-sample basis, four x at a time
    __m128 columnsThree_[4];            // the same of the 3-sample basis, padded
    std::array<float, 16> rowsThree_{}; // the 3-sample basis as 4 x 4, padded
    __m128 eightLow_[8], eightHigh_[8]; // column u of the 8-sample basis, x 0..3 and 4..7
#endif
};

} // namespace kvc::imaging::split_jpeg
