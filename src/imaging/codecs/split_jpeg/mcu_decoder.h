#pragma once
// Entropy decoding: MCUs decoded from any bit position, and the second thread's speculation that
// finds the block boundaries from the middle of the data. Part of the reduced JPEG decoder
// (split_jpeg.cpp), which alone includes it: one translation unit, so the hot loops stay open to
// the compiler.

#include "frame.h"

namespace kvc::imaging::split_jpeg {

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

inline void Speculate(const McuDecoder& shared, const Frame& f, uint64_t fromBit, int capacity,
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

} // namespace kvc::imaging::split_jpeg
