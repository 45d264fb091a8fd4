#pragma once
// The markers: the frame, its components and tables, the coded data unstuffed; which coefficients a
// reduced scale keeps. Part of the reduced JPEG decoder (split_jpeg.cpp), which alone includes it:
// one translation unit, so the hot loops stay open to the compiler.

#include "huffman.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace kvc::imaging::split_jpeg {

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

inline uint16_t BigEndian16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Removes the stuffed zero bytes and notes where each restart segment starts. Ends at the
// first marker that is no restart marker, which it returns, or at the end of the data (0).
inline uint8_t Unstuff(const uint8_t* p, const uint8_t* end, Frame& f) {
    uint8_t ending = 0;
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
            ending = *q;
            break;
        }
        p = q + 1;
    }
    f.endBit = uint64_t(f.coded.size()) * 8;
    f.coded.resize(f.coded.size() + kPadding, 0);
    return ending;
}

// Whether the scan ends the picture: the end of the picture or the end of the data (0, a
// truncated file). Anything else after the one scan (more scans, tables, reserved markers) is
// left to libjpeg, which reads and checks it.
inline bool EndsThePicture(uint8_t marker) {
    return marker == 0 || marker == 0xD9;
}

// Reads the markers up to the scan. False for any file this decoder does not take; segment
// lengths are checked as exactly as libjpeg checks them, so a file it refuses is refused here.
inline bool ParseFrame(const uint8_t* data, size_t size, Frame& f) {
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
                n != size_t(6 + 3 * f.count) || !DecodedSizeAllowed(f.width, f.height))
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
                // A DC symbol is the size of a difference: 15 at most (libjpeg refuses more).
                if (cls == 0 && std::any_of(s + at + 17, s + at + 17 + total,
                                            [](uint8_t symbol) { return symbol > 15; }))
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
            if (n != 2)
                return false;
            f.restartInterval = BigEndian16(s);
            break;
        case 0xEE: // an Adobe marker may say the colours are not YCbCr: libjpeg knows
            return false;
        case 0xDA: { // the scan
            if (!haveFrame || n < 1 || s[0] != f.count || n != size_t(4 + 2 * f.count))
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
            return EndsThePicture(Unstuff(s + n, data + size, f));
        }
        default:
            // Application data and comments are skipped. Progressive, lossless and arithmetic
            // coding are libjpeg's; so are reserved and extension markers, which libjpeg
            // refuses: a file it refuses must not be shown by this decoder.
            if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
                break;
            return false;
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
inline void PlanReducedBlocks(int n, Frame& f) {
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

} // namespace kvc::imaging::split_jpeg
