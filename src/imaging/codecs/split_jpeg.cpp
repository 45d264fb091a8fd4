#include "split_jpeg.h"

#include "codec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace kvc::imaging {
namespace {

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

bool BuildHuffman(const uint8_t* counts, const uint8_t* symbols, int total, HuffmanTable& t) {
    t = HuffmanTable{};
    int code = 0, index = 0;
    for (int len = 1; len <= 16; ++len) {
        const int n = counts[len - 1];
        if (code + n > (1 << len))
            return false; // more codes than the length allows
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

int ExtendValue(uint32_t value, int size);

void BuildFastAc(HuffmanTable& t) {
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

int ExtendValue(uint32_t value, int size) {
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

struct Component {
    int id = 0;
    int h = 1, v = 1;
    int quant = 0;
    // Samples across and down each block gives at the reduced scale: chroma sampled at half
    // the rate gives twice as many, so that every component comes out at the picture's
    // reduced size, as libjpeg scales them.
    int nx = 1, ny = 1;
    int slots = 1;                  // coefficients kept per block: the ny x nx corner
    int lastKept = 0;               // zigzag index of the last of them
    std::array<uint8_t, 64> keep{}; // zigzag index -> slot, 64 for none
    const HuffmanTable* dc = nullptr;
    const HuffmanTable* ac = nullptr;
};

struct Frame {
    int width = 0, height = 0;
    int count = 0;
    std::array<Component, kMaxComponents> components{};
    int hMax = 1, vMax = 1;
    int restartInterval = 0;
    std::array<std::array<float, 64>, 4> quant{}; // natural order, as factors
    std::array<bool, 4> quantDefined{};
    std::array<HuffmanTable, 4> dcTables, acTables;
    // The coded data of the one scan, unstuffed, and where each restart segment begins.
    std::vector<uint8_t> coded;
    uint64_t endBit = 0;
    std::vector<uint64_t> segmentStarts;

    int mcusX = 0, mcusY = 0, blocksPerMcu = 0;
};

uint16_t BigEndian16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Removes the stuffed zero bytes and notes where each restart segment starts. Ends at the
// first marker that is no restart marker, or at the end of the data.
void Unstuff(const uint8_t* p, const uint8_t* end, Frame& f) {
    f.coded.clear();
    f.coded.reserve(size_t(end - p) + kPadding);
    f.segmentStarts = {0};
    while (p < end) {
        const auto* ff = static_cast<const uint8_t*>(memchr(p, 0xFF, size_t(end - p)));
        if (ff == nullptr) {
            f.coded.insert(f.coded.end(), p, end);
            break;
        }
        f.coded.insert(f.coded.end(), p, ff);
        const uint8_t* q = ff + 1;
        while (q < end && *q == 0xFF)
            ++q;
        if (q >= end)
            break;
        if (*q == 0x00) {
            f.coded.push_back(0xFF);
        } else if (*q >= 0xD0 && *q <= 0xD7) {
            f.segmentStarts.push_back(uint64_t(f.coded.size()) * 8);
        } else {
            break;
        }
        p = q + 1;
    }
    f.endBit = uint64_t(f.coded.size()) * 8;
    f.coded.resize(f.coded.size() + kPadding, 0);
}

// Reads the markers up to the scan. False for any file this decoder does not take.
bool ParseFrame(const uint8_t* data, size_t size, Frame& f) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    bool haveFrame = false;
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            return false; // nothing of this kind belongs before the scan
        const size_t length = BigEndian16(data + pos + 2);
        if (length < 2 || pos + 2 + length > size)
            return false;
        const uint8_t* s = data + pos + 4;
        const size_t n = length - 2;
        switch (marker) {
        case 0xC0:
        case 0xC1: { // sequential, Huffman coded
            if (haveFrame || n < 6 || s[0] != 8)
                return false;
            f.height = BigEndian16(s + 1);
            f.width = BigEndian16(s + 3);
            f.count = s[5];
            if (f.width == 0 || f.height == 0 || (f.count != 1 && f.count != 3) ||
                n < size_t(6 + 3 * f.count) || !DecodedSizeAllowed(f.width, f.height))
                return false;
            for (int c = 0; c < f.count; ++c) {
                Component& comp = f.components[size_t(c)];
                comp.id = s[6 + 3 * c];
                comp.h = s[7 + 3 * c] >> 4;
                comp.v = s[7 + 3 * c] & 15;
                comp.quant = s[8 + 3 * c];
                if (comp.h < 1 || comp.h > 2 || comp.v < 1 || comp.v > 2 || comp.quant > 3)
                    return false;
            }
            if (f.count == 3 && f.components[0].id == 'R' && f.components[1].id == 'G' &&
                f.components[2].id == 'B')
                return false; // RGB, not YCbCr
            haveFrame = true;
            break;
        }
        case 0xC4: { // Huffman tables
            size_t at = 0;
            while (at + 17 <= n) {
                const int cls = s[at] >> 4, slot = s[at] & 15;
                if (cls > 1 || slot > 3)
                    return false;
                int total = 0;
                for (int i = 0; i < 16; ++i)
                    total += s[at + 1 + size_t(i)];
                if (total > 256 || at + 17 + size_t(total) > n)
                    return false;
                HuffmanTable& t = cls == 0 ? f.dcTables[size_t(slot)] : f.acTables[size_t(slot)];
                if (!BuildHuffman(s + at + 1, s + at + 17, total, t))
                    return false;
                if (cls == 1)
                    BuildFastAc(t);
                at += 17 + size_t(total);
            }
            if (at != n)
                return false;
            break;
        }
        case 0xDB: { // quantisation tables
            size_t at = 0;
            while (at < n) {
                const int precision = s[at] >> 4, slot = s[at] & 15;
                const size_t bytes = precision ? 128 : 64;
                if (precision > 1 || slot > 3 || at + 1 + bytes > n)
                    return false;
                for (int k = 0; k < 64; ++k)
                    f.quant[size_t(slot)][kZigzagToNatural[size_t(k)]] =
                        precision ? BigEndian16(s + at + 1 + 2 * size_t(k)) : s[at + 1 + size_t(k)];
                f.quantDefined[size_t(slot)] = true;
                at += 1 + bytes;
            }
            break;
        }
        case 0xDD: // restart interval
            if (n < 2)
                return false;
            f.restartInterval = BigEndian16(s);
            break;
        case 0xEE: // an Adobe marker may say the colours are not YCbCr: libjpeg knows
            return false;
        case 0xDA: { // the scan
            if (!haveFrame || n < 1 || s[0] != f.count || n < size_t(4 + 2 * f.count))
                return false;
            for (int i = 0; i < f.count; ++i) {
                const int id = s[1 + 2 * i];
                const int dc = s[2 + 2 * i] >> 4, ac = s[2 + 2 * i] & 15;
                // Components in the frame's order, each named once.
                Component& comp = f.components[size_t(i)];
                if (comp.id != id || dc > 3 || ac > 3 || !f.dcTables[size_t(dc)].defined ||
                    !f.acTables[size_t(ac)].defined || !f.quantDefined[size_t(comp.quant)])
                    return false;
                comp.dc = &f.dcTables[size_t(dc)];
                comp.ac = &f.acTables[size_t(ac)];
            }
            const uint8_t* tail = s + 1 + 2 * f.count;
            if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0)
                return false; // not one whole sequential scan
            if (f.count == 1) {
                // One component alone is coded block by block, whatever its factors say.
                f.components[0].h = f.components[0].v = 1;
            }
            for (int c = 0; c < f.count; ++c) {
                f.hMax = std::max(f.hMax, f.components[size_t(c)].h);
                f.vMax = std::max(f.vMax, f.components[size_t(c)].v);
            }
            f.mcusX = (f.width + 8 * f.hMax - 1) / (8 * f.hMax);
            f.mcusY = (f.height + 8 * f.vMax - 1) / (8 * f.vMax);
            f.blocksPerMcu = 0;
            for (int c = 0; c < f.count; ++c)
                f.blocksPerMcu += f.components[size_t(c)].h * f.components[size_t(c)].v;
            Unstuff(s + n, data + size, f);
            return true;
        }
        default:
            if (marker >= 0xC2 && marker <= 0xCF)
                return false; // progressive, lossless, arithmetic coding: libjpeg's
            break;
        }
        pos += 2 + length;
    }
    return false;
}

// Room for coefficients, left unwritten (each block is written whole), or null when the memory
// is not there.
std::unique_ptr<int16_t[]> CoefficientRoom(size_t count) {
    return std::unique_ptr<int16_t[]>(new (std::nothrow) int16_t[count]);
}

// How many samples each component's blocks give at `n`/8 of the picture's size (`n` for the
// full-rate ones) and which coefficients that takes.
void PlanReducedBlocks(int n, Frame& f) {
    for (int c = 0; c < f.count; ++c) {
        Component& comp = f.components[size_t(c)];
        comp.nx = n * f.hMax / comp.h;
        comp.ny = n * f.vMax / comp.v;
        comp.slots = comp.nx * comp.ny;
        comp.keep.fill(uint8_t(64));
        for (int k = 0; k < 64; ++k) {
            const int row = kZigzagToNatural[size_t(k)] / 8,
                      column = kZigzagToNatural[size_t(k)] % 8;
            if (row < comp.ny && column < comp.nx) {
                comp.keep[size_t(k)] = uint8_t(row * comp.nx + column);
                comp.lastKept = k;
            }
        }
    }
}

// Decodes MCUs, keeping of each block the coefficients of the top-left N x N corner.
class alignas(64) McuDecoder {
public:
    explicit McuDecoder(const Frame& f) : f_(f) {}

    int McuSlots() const {
        int slots = 0;
        for (int c = 0; c < f_.count; ++c)
            slots += f_.components[size_t(c)].h * f_.components[size_t(c)].v *
                     f_.components[size_t(c)].slots;
        return slots;
    }

    // One MCU into `out`; false on a code the tables do not have, or past the data's end.
    bool Decode(BitReader& r, int* preds, int16_t* out) const {
        for (int c = 0; c < f_.count; ++c) {
            const Component& comp = f_.components[size_t(c)];
            for (int b = comp.h * comp.v; b > 0; --b, out += comp.slots)
                if (!DecodeBlock(r, comp, preds[c], out))
                    return false;
        }
        return r.Position() <= f_.endBit;
    }

private:
    // Works on a copy of the reader, which then stays in registers.
    bool DecodeBlock(BitReader& reader, const Component& comp, int& pred, int16_t* out) const {
        BitReader r = reader;
        const bool ok = DecodeBlockWith(r, comp, pred, out);
        reader = r;
        return ok;
    }

    bool DecodeBlockWith(BitReader& r, const Component& comp, int& pred, int16_t* out) const {
        const HuffmanTable& dc = *comp.dc;
        const HuffmanTable& ac = *comp.ac;
        // The kept coefficients, and one more place for those not kept: no branch on which.
        // Only the kept ones are cleared, eight at a time (a block keeps at most 64).
        alignas(16) int16_t kept[72];
#if defined(__SSE2__)
        for (int i = 0; i < comp.slots; i += 8)
            _mm_store_si128(reinterpret_cast<__m128i*>(kept + i), _mm_setzero_si128());
#else
        std::fill(kept, kept + comp.slots, int16_t(0));
#endif
        r.Refill();
        int length = 0;
        const int size = DecodeSymbol(dc, r.Bits(), &length);
        if (size < 0 || size > 15)
            return false;
        r.Skip(length);
        if (size > 0) {
            pred += Extend(uint32_t(r.Bits() >> (64 - size)), size);
            r.Skip(size);
        }
        // Kept modulo 2^16: a DC value decoded on speculation is corrected by a difference of
        // predictions later, and the true value always fits.
        pred = int16_t(uint16_t(pred));
        kept[0] = int16_t(pred);
        int k = 1;
        bool ended = false;
        // The coefficients of the kept corner, then the rest only read past.
        // Each step looks its code up before refilling: at least 25 bits are left from the
        // step before, and the lookup need not wait for the refill.
        while (k <= comp.lastKept) {
            const int fast = ac.fastAc[r.Bits() >> (64 - kFastAcBits)];
            r.Refill();
            if (fast != 0) {
                k += (fast >> 4) & 15;
                r.Skip(fast & 15);
                if (k > 63)
                    return false;
                kept[comp.keep[size_t(k)]] = int16_t(fast >> 8);
                ++k;
                continue;
            }
            const int rs = DecodeSymbol(ac, r.Bits(), &length);
            if (rs < 0)
                return false;
            r.Skip(length);
            const int run = rs >> 4, bitsOfValue = rs & 15;
            if (bitsOfValue == 0) {
                if (run != 15) {
                    ended = true;
                    break;
                }
                k += 16;
                continue;
            }
            k += run;
            if (k > 63)
                return false;
            kept[comp.keep[size_t(k)]] =
                int16_t(Extend(uint32_t(r.Bits() >> (64 - bitsOfValue)), bitsOfValue));
            r.Skip(bitsOfValue);
            ++k;
        }
        std::copy(kept, kept + comp.slots, out);
        while (!ended && k < 64) {
            const int fast = ac.fastAc[r.Bits() >> (64 - kFastAcBits)];
            r.Refill();
            if (fast != 0) {
                k += ((fast >> 4) & 15) + 1;
                r.Skip(fast & 15);
                if (k > 64)
                    return false;
                continue;
            }
            const int rs = DecodeSymbol(ac, r.Bits(), &length);
            if (rs < 0)
                return false;
            const int run = rs >> 4, bitsOfValue = rs & 15;
            r.Skip(length + bitsOfValue);
            if (bitsOfValue == 0 && run != 15)
                return true;
            k += run + 1;
            if (k > 64)
                return false;
        }
        return true;
    }

    const Frame& f_;
};

// What a second thread decoded on speculation from the middle of the coded data: its MCUs,
// where each began (and where the last ended), and nothing about which MCUs they are until
// the first thread's boundaries meet them.
struct alignas(64) Speculation {
    std::unique_ptr<int16_t[]> coefficients;
    std::vector<uint64_t> starts;
    int count = 0;
};

void Speculate(const McuDecoder& shared, const Frame& f, uint64_t fromBit, int capacity,
               Speculation& s) {
    // A copy of its own: the other thread writes its reader and predictions next to the
    // shared one many million times, and reading a cache line being written costs dearly.
    const McuDecoder decoder = shared;
    // Everything is kept in this thread's own variables and handed over at the end: the
    // other thread's working variables may share a cache line with `s`.
    const int mcuSlots = decoder.McuSlots();
    std::unique_ptr<int16_t[]> coefficients = CoefficientRoom(size_t(capacity) * size_t(mcuSlots));
    std::vector<uint64_t> starts;
    int count = 0;
    if (coefficients.get() != nullptr) {
        starts.reserve(size_t(capacity) + 1);
        BitReader r{f.coded.data(), fromBit};
        int preds[kMaxComponents] = {};
        for (int attempts = 1;;) {
            // After the loop the last start is where the usable part ends.
            starts.push_back(r.Position());
            if (count >= capacity || starts.back() >= f.endBit)
                break;
            if (decoder.Decode(r, preds, coefficients.get() + size_t(count) * size_t(mcuSlots))) {
                ++count;
                continue;
            }
            // A code the tables do not have within a few MCUs of the start: most likely the
            // start fell where no code begins and the bits never came into step with the MCUs.
            // Start again a bit further on, or the first thread would be left to decode
            // everything alone. (Past those few, it is the end of the data, or damage the first
            // thread meets as well.)
            if (count >= kSettledMcus || attempts++ == kSpeculationAttempts)
                break;
            const uint64_t again = std::max(starts.back() + 1, r.Position());
            starts.clear();
            count = 0;
            preds[0] = preds[1] = preds[2] = 0;
            r.Seek(again);
        }
    } else {
        starts.push_back(fromBit);
    }
    s.coefficients = std::move(coefficients);
    s.starts = std::move(starts);
    s.count = count;
}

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

int YCbCrToRgbFast(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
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

// Renders MCU rows [first, end) on two threads, or one when `split` is false.
void RenderRowsOnThreads(const Frame& f, const ReducedTransform& transform,
                         const CoefficientSource& src, int first, int end, bool split,
                         QImage& image) {
    const int middle = split ? first + (end - first) / 2 : end;
    std::thread other;
    if (split && middle < end)
        other = std::thread([&] { RowRenderer(f, transform, src, image).Render(middle, end); });
    RowRenderer(f, transform, src, image).Render(first, middle);
    if (other.joinable())
        other.join();
}

} // namespace

QImage DecodeSplitJpeg(const QByteArray& data, int eighths, int threads) {
    if (eighths < 1 || eighths > 4)
        return {};
    Frame f;
    if (!ParseFrame(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), f))
        return {};
    PlanReducedBlocks(eighths, f);
    const McuDecoder decoder(f);
    const int total = f.mcusX * f.mcusY;
    const size_t mcuSlots = size_t(decoder.McuSlots());
    if (size_t(total) * mcuSlots * sizeof(int16_t) > kMaxCoefficientBytes)
        return {};
    QImage image(int((int64_t(f.width) * eighths + 7) / 8),
                 int((int64_t(f.height) * eighths + 7) / 8), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const ReducedTransform transform;
    CoefficientSource source;
    source.mcuSlots = int(mcuSlots);
    const bool split = threads > 1 && total >= 256;

    if (f.restartInterval > 0) {
        // Restart markers cut the data into segments that start afresh: each thread takes a
        // run of them, then each renders half of the rows.
        std::unique_ptr<int16_t[]> own = CoefficientRoom(size_t(total) * mcuSlots);
        if (own.get() == nullptr)
            return {};
        source.own = own.get();
        source.ownMcus = total;
        const int interval = f.restartInterval;
        const int segments = (total + interval - 1) / interval;
        if (int(f.segmentStarts.size()) < segments)
            return {};
        // Each thread works on its own variables and its own copy of the decoder; the outcome
        // is written once at the end (the two flags share a cache line).
        auto decodeSegments = [&](int first, int end, bool* outcome) {
            const McuDecoder mine = decoder;
            bool ok = true;
            for (int s = first; s < end && ok; ++s) {
                BitReader r{f.coded.data(), f.segmentStarts[size_t(s)]};
                int preds[kMaxComponents] = {};
                const int last = std::min(total, (s + 1) * interval);
                for (int m = s * interval; m < last && ok; ++m)
                    ok = mine.Decode(r, preds, own.get() + size_t(m) * mcuSlots);
            }
            *outcome = ok;
        };
        bool firstOk = false, secondOk = true;
        const int half = split ? segments / 2 : segments;
        std::thread second;
        if (split)
            second = std::thread(decodeSegments, half, segments, &secondOk);
        decodeSegments(0, half, &firstOk);
        if (second.joinable())
            second.join();
        if (!firstOk || !secondOk)
            return {};
        RenderRowsOnThreads(f, transform, source, 0, f.mcusY, split, image);
        return image;
    }

    // The first thread renders each MCU row as soon as it has decoded it, from a ring of its
    // last two rows: its coefficients are never written out to memory and read back.
    const int ringMcus = 2 * f.mcusX;
    std::unique_ptr<int16_t[]> ring = CoefficientRoom(size_t(ringMcus) * mcuSlots);
    if (ring.get() == nullptr)
        return {};
    source.own = ring.get();
    source.ownMcus = ringMcus;
    RowRenderer firstRows(f, transform, source, image);
    Speculation speculation;
    std::thread second;
    const uint64_t middle = split ? uint64_t(double(f.endBit) * kFirstThreadShare) : f.endBit;
    if (split)
        second = std::thread(Speculate, std::cref(decoder), std::cref(f), middle, total,
                             std::ref(speculation));
    BitReader r{f.coded.data(), 0};
    int preds[kMaxComponents] = {};
    int m = 0;
    auto decodeOwn = [&] {
        if (!decoder.Decode(r, preds, ring.get() + size_t(m % ringMcus) * mcuSlots))
            return false;
        if (++m % f.mcusX == 0)
            firstRows.Render(m / f.mcusX - 1, m / f.mcusX);
        return true;
    };
    bool ok = true;
    while (m < total && r.Position() < middle && ok)
        ok = decodeOwn();
    if (second.joinable())
        second.join();
    if (!ok)
        return {};
    // Walk on until an MCU starts where one of the speculation's started: from there on both
    // decoded the same bits.
    const std::vector<uint64_t>& starts = speculation.starts;
    size_t j = 0;
    while (m < total) {
        const uint64_t at = r.Position();
        while (j < size_t(speculation.count) && starts[j] < at)
            ++j;
        if (split && j < size_t(speculation.count) && starts[j] == at)
            break;
        if (!decodeOwn())
            return {};
    }
    if (m == total)
        return image;
    const int offset = int(j);
    const int usable = std::min(speculation.count - offset, total - m);
    // The speculation's prediction before MCU i: the DC of its component's last block in
    // MCU i - 1.
    auto speculatedPreds = [&](int i, int* out) {
        int slot = 0;
        for (int c = 0; c < f.count; ++c) {
            const Component& comp = f.components[size_t(c)];
            slot += comp.h * comp.v * comp.slots;
            out[c] = i == 0
                         ? 0
                         : speculation
                               .coefficients[size_t(i - 1) * mcuSlots + size_t(slot - comp.slots)];
        }
    };
    int before[kMaxComponents] = {};
    speculatedPreds(offset, before);
    for (int c = 0; c < f.count; ++c)
        source.dcShift[size_t(c)] = int(uint16_t(preds[c] - before[c]));
    source.speculated = speculation.coefficients.get();
    source.meetingMcu = m;
    source.speculatedOffset = offset;
    source.speculatedEnd = m + usable;
    // Whatever the speculation did not reach (it stopped at a damaged code) is decoded here
    // from where it stopped.
    std::unique_ptr<int16_t[]> tail;
    if (m + usable < total) {
        tail = CoefficientRoom(size_t(total - m - usable) * mcuSlots);
        if (tail.get() == nullptr)
            return {};
        source.tail = tail.get();
        int after[kMaxComponents] = {};
        speculatedPreds(offset + usable, after);
        for (int c = 0; c < f.count; ++c)
            preds[c] = int16_t(uint16_t(after[c] + source.dcShift[size_t(c)]));
        r.Seek(starts[size_t(offset + usable)]);
        for (int k = m + usable; k < total; ++k)
            if (!decoder.Decode(r, preds, tail.get() + size_t(k - m - usable) * mcuSlots))
                return {};
    }
    // The row where the threads met (the first thread's part of it is still in its ring) and
    // the speculation's rows.
    RenderRowsOnThreads(f, transform, source, m / f.mcusX, f.mcusY, split, image);
    return image;
}

} // namespace kvc::imaging
