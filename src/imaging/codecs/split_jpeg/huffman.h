#pragma once
// Huffman tables and the bit reader of the coded data; the constants of the decoder.
// Part of the reduced JPEG decoder (split_jpeg.cpp), which alone includes it: one translation
// unit, so the hot loops stay open to the compiler.

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace kvc::imaging::split_jpeg {

constexpr std::array<uint8_t, 64> kZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kLookBits = 9;
constexpr int kFastAcBits = 11;
constexpr int kMaxComponents = 3;
// Zero bytes after the coded data: a whole MCU may be decoded past a truncated end before the
// position is checked, and every read takes eight bytes.
constexpr size_t kPadding = 8192;
// The share of the coded data the first of two threads decodes. It also renders its rows as it
// goes, while the second writes all its coefficients to fresh memory: about even (measured).
constexpr double kFirstThreadShare = 0.5;
// How often the second thread starts again a bit further on when its speculation meets a code
// that cannot be.
constexpr int kSpeculationAttempts = 64;
constexpr int kSettledMcus = 32;
// Coefficients kept for the reduced picture are held for the whole picture before the inverse
// transforms run; a picture needing more than this goes to libjpeg, which streams.
constexpr size_t kMaxCoefficientBytes = size_t(512) << 20;

struct HuffmanTable {
    bool defined = false;
    std::array<uint16_t, 1 << kLookBits> fast{}; // code length << 8 | symbol; 0: a longer code
    std::array<int32_t, 17> maxCode{};
    std::array<int32_t, 17> firstCode{};
    std::array<int32_t, 17> firstIndex{};
    std::array<uint8_t, 256> symbols{};
    // For AC codes: a code and its value bits together within kFastAcBits, with a value that
    // fits a byte: value << 8 | run << 4 | bits taken. 0 for anything else.
    std::array<int16_t, 1 << kFastAcBits> fastAc{};
};

inline bool BuildHuffman(const uint8_t* counts, const uint8_t* symbols, int total,
                         HuffmanTable& t) {
    t = HuffmanTable{};
    int code = 0, index = 0;
    for (int len = 1; len <= 16; ++len) {
        const int n = counts[len - 1];
        if (n > 0 && code + n >= (1 << len))
            return false; // more codes than the length allows, or a code of all ones (as libjpeg)
        t.firstCode[size_t(len)] = code;
        t.firstIndex[size_t(len)] = index;
        t.maxCode[size_t(len)] = n > 0 ? code + n - 1 : -1;
        if (len <= kLookBits)
            for (int i = 0; i < n; ++i) {
                const int shift = kLookBits - len;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    t.fast[size_t((code + i) << shift | fill)] =
                        uint16_t(len << 8 | symbols[index + i]);
            }
        code = (code + n) << 1;
        index += n;
    }
    if (index != total)
        return false;
    std::copy(symbols, symbols + total, t.symbols.begin());
    t.defined = true;
    return true;
}

inline int ExtendValue(uint32_t value, int size);

inline void BuildFastAc(HuffmanTable& t) {
    for (int i = 0; i < (1 << kFastAcBits); ++i) {
        const uint16_t entry = t.fast[size_t(i >> (kFastAcBits - kLookBits))];
        if (entry == 0)
            continue;
        const int length = entry >> 8, rs = entry & 0xFF;
        const int run = rs >> 4, size = rs & 15;
        if (size == 0 || length + size > kFastAcBits)
            continue;
        const uint32_t bits = uint32_t(i >> (kFastAcBits - length - size)) & ((1u << size) - 1);
        const int value = ExtendValue(bits, size);
        if (value >= -128 && value <= 127)
            t.fastAc[size_t(i)] = int16_t(value * 256 + run * 16 + length + size);
    }
}

// The symbol whose code starts `bits` (the next bits at the top), or -1 for none.
inline int DecodeSymbol(const HuffmanTable& t, uint64_t bits, int* length) {
    const uint16_t entry = t.fast[bits >> (64 - kLookBits)];
    if (entry != 0) {
        *length = entry >> 8;
        return entry & 0xFF;
    }
    for (int len = kLookBits + 1; len <= 16; ++len) {
        const int32_t code = int32_t(bits >> (64 - len));
        if (code <= t.maxCode[size_t(len)]) {
            *length = len;
            return t.symbols[size_t(t.firstIndex[size_t(len)] + code - t.firstCode[size_t(len)])];
        }
    }
    return -1;
}

// The signed value of `size` bits: below half the range they stand for a negative number.
// Without a branch, since the sign of a coefficient is as good as random.
inline int Extend(uint32_t value, int size) {
    const int negative = int((value >> (size - 1)) ^ 1);
    return int(value) - (negative << size) + negative;
}

inline int ExtendValue(uint32_t value, int size) {
    return Extend(value, size);
}

// Reads the coded data with its stuffing removed, the next bits kept at the top of a 64-bit
// buffer that one eight-byte load refills to at least 56 bits.
class alignas(64) BitReader {
public:
    BitReader(const uint8_t* data, uint64_t bitPosition) : data_(data) { Seek(bitPosition); }

    void Seek(uint64_t bitPosition) {
        next_ = data_ + (bitPosition >> 3);
        bits_ = 0;
        count_ = 0;
        Refill();
        Skip(int(bitPosition & 7));
    }
    void Refill() {
        uint64_t v;
        memcpy(&v, next_, 8);
        bits_ |= __builtin_bswap64(v) >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
    }
    uint64_t Bits() const { return bits_; }
    void Skip(int n) {
        bits_ <<= n;
        count_ -= n;
    }
    uint64_t Position() const { return uint64_t(next_ - data_) * 8 - uint64_t(count_); }

private:
    const uint8_t* data_;
    const uint8_t* next_ = nullptr;
    uint64_t bits_ = 0;
    int count_ = 0;
};

} // namespace kvc::imaging::split_jpeg
