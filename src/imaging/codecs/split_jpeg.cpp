// The two-thread driver of the reduced JPEG decoder; the stages are in split_jpeg/: markers
// (frame.h), entropy decoding (huffman.h, mcu_decoder.h), the reduced transform
// (reduced_transform.h) and the rendering of rows (row_renderer.h).
#include "split_jpeg.h"

#include "codec.h"
#include "split_jpeg/mcu_decoder.h"
#include "split_jpeg/row_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace kvc::imaging {
namespace {

using namespace split_jpeg;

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
