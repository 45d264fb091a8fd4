/*
 * Reduces a picture to an 8-bit indexed image whose palette has at most the clamped `maxColours`
 * entries, with alpha ignored. QuantizeToPalette first tries ExactPalette, which succeeds only
 * when the picture has no more distinct colours than that limit. In that case each pixel looks up
 * the index of its own colour. Otherwise the pixels go into a 32×32×32-bin histogram of counts and
 * per-channel colour sums. MedianCutPalette splits the occupied bins into boxes whose mean colours
 * form the palette, and Nearest gives each bin one palette index, which every pixel in that bin
 * takes.
 */
#include "quantize.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace kvc::imaging {
namespace {

// Exact palette of a picture with few colours; empty when it has more than `maxColours`.
std::vector<QRgb> ExactPalette(const QImage& image, int maxColours) {
    QHash<QRgb, int> seen;
    std::vector<QRgb> palette;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Starting from the complement means the first pixel never counts as a repeat: the RGB32
        // input is opaque, so ~row[0] has a zero alpha byte, while every `c` has 0xFF.
        QRgb last = ~row[0];
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (c == last)
                continue; // screens are long runs: most pixels repeat their neighbour
            last = c;
            if (!seen.contains(c)) {
                // Only a colour one past the limit aborts, so exactly `maxColours` distinct
                // colours still give a palette.
                if (int(palette.size()) == maxColours)
                    return {};
                seen.insert(c, int(palette.size()));
                palette.push_back(c);
            }
        }
    }
    return palette;
}

// Median cut over a histogram of 5 bits per channel.
constexpr int kBins = 32 * 32 * 32;
// Keeps the top five bits of each channel, with red highest. For example, red 200, green 100 and
// blue 8 give (25 << 10) | (12 << 5) | 1 = 25985.
int BinOf(QRgb c) {
    return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
}

// A set of occupied histogram bins and the number of pixels they hold; the palette gets one colour
// per box.
struct Box {
    std::vector<int> bins; // non-empty bins
    qint64 count = 0;
};

std::vector<QRgb> MedianCutPalette(const std::vector<qint64>& histogram,
                                   const std::vector<std::array<qint64, 3>>& sums, int maxColours) {
    std::vector<Box> boxes(1);
    for (int b = 0; b < kBins; ++b)
        if (histogram[size_t(b)] > 0) {
            boxes[0].bins.push_back(b);
            boxes[0].count += histogram[size_t(b)];
        }
    // Channel 0 is red (bits 10..14), 1 is green and 2 is blue, matching BinOf.
    auto channel = [](int bin, int ch) { return (bin >> (10 - 5 * ch)) & 31; };
    while (int(boxes.size()) < maxColours) {
        // Split the box with the most pixels among those with more than one bin.
        int pick = -1;
        // The strict comparison keeps the first of several boxes with equal counts.
        for (int i = 0; i < int(boxes.size()); ++i)
            if (boxes[size_t(i)].bins.size() > 1 &&
                (pick < 0 || boxes[size_t(i)].count > boxes[size_t(pick)].count))
                pick = i;
        // Every box now holds a single bin, so no split is possible and the palette stays smaller
        // than `maxColours`.
        if (pick < 0)
            break;
        Box& box = boxes[size_t(pick)];
        int widest = 0, widestRange = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 31, hi = 0;
            for (int b : box.bins) {
                lo = std::min(lo, channel(b, ch));
                hi = std::max(hi, channel(b, ch));
            }
            // The strict comparison keeps the earlier channel on ties, and the -1 start makes red
            // win when every range is zero.
            if (hi - lo > widestRange) {
                widestRange = hi - lo;
                widest = ch;
            }
        }
        // Ties on the channel fall back to the bin index, so the order, and with it the palette,
        // does not depend on how the sort treats equal keys.
        std::sort(box.bins.begin(), box.bins.end(), [&](int a, int b) {
            const int ca = channel(a, widest), cb = channel(b, widest);
            return ca != cb ? ca < cb : a < b;
        });
        // Split where half of the pixels lie on each side.
        qint64 half = 0;
        size_t cut = 0;
        // The cut stops before the last bin, and before the lower side would exceed half the
        // count. Forcing it to at least 1 keeps both halves non-empty. With bin counts 5, 1, 1
        // (total 7, half 3), the first bin already exceeds 3, so cut becomes 1 and the halves are
        // {5} and {1, 1}.
        while (cut + 1 < box.bins.size() &&
               half + histogram[size_t(box.bins[cut])] <= box.count / 2)
            half += histogram[size_t(box.bins[cut++])];
        if (cut == 0)
            cut = 1;
        Box upper;
        upper.bins.assign(box.bins.begin() + qsizetype(cut), box.bins.end());
        box.bins.resize(cut);
        box.count = 0;
        for (int b : box.bins)
            box.count += histogram[size_t(b)];
        for (int b : upper.bins)
            upper.count += histogram[size_t(b)];
        boxes.push_back(std::move(upper));
    }
    std::vector<QRgb> palette;
    for (const Box& box : boxes) {
        std::array<qint64, 3> total{0, 0, 0};
        for (int b : box.bins)
            for (int ch = 0; ch < 3; ++ch)
                total[size_t(ch)] += sums[size_t(b)][size_t(ch)];
        // Each palette colour is the pixel-weighted mean of its box, and the max keeps the divisor
        // at least 1.
        const qint64 n = std::max<qint64>(1, box.count);
        palette.push_back(qRgb(int(total[0] / n), int(total[1] / n), int(total[2] / n)));
    }
    return palette;
}

// Squared RGB distance; on ties the lowest index wins.
int Nearest(const std::vector<QRgb>& palette, QRgb c) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < int(palette.size()); ++i) {
        const int dr = qRed(c) - qRed(palette[size_t(i)]);
        const int dg = qGreen(c) - qGreen(palette[size_t(i)]);
        const int db = qBlue(c) - qBlue(palette[size_t(i)]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

QImage QuantizeToPalette(const QImage& source, int maxColours) {
    maxColours = std::clamp(maxColours, 2, 256);
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_Indexed8);
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());
    if (image.isNull())
        return {};

    std::vector<QRgb> palette = ExactPalette(image, maxColours);
    if (!palette.empty()) {
        QHash<QRgb, int> index;
        for (int i = 0; i < int(palette.size()); ++i)
            index.insert(palette[size_t(i)], i);
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* dst = out.scanLine(y);
            // As in ExactPalette, the complement forces a lookup on each row's first pixel.
            // lastIndex then carries over along runs of one colour.
            QRgb last = ~row[0];
            int lastIndex = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = row[x] | 0xFF000000u;
                if (c != last) {
                    last = c;
                    // Always found, because the palette was built from these same pixels with the
                    // same forced alpha.
                    lastIndex = index.value(c);
                }
                dst[x] = uchar(lastIndex);
            }
        }
    } else {
        std::vector<qint64> histogram(kBins, 0);
        std::vector<std::array<qint64, 3>> sums(kBins, {0, 0, 0});
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int b = BinOf(row[x]);
                ++histogram[size_t(b)];
                sums[size_t(b)][0] += qRed(row[x]);
                sums[size_t(b)][1] += qGreen(row[x]);
                sums[size_t(b)][2] += qBlue(row[x]);
            }
        }
        palette = MedianCutPalette(histogram, sums, maxColours);
        // Each bin maps to its nearest palette colour, decided once.
        std::vector<uchar> map(kBins, 0);
        // Mapping from the bin's mean colour, rather than from the box holding the bin, lets a bin
        // go to a closer colour from another box.
        for (int b = 0; b < kBins; ++b)
            if (histogram[size_t(b)] > 0)
                map[size_t(b)] =
                    uchar(Nearest(palette, qRgb(int(sums[size_t(b)][0] / histogram[size_t(b)]),
                                                int(sums[size_t(b)][1] / histogram[size_t(b)]),
                                                int(sums[size_t(b)][2] / histogram[size_t(b)]))));
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                dst[x] = map[size_t(BinOf(row[x]))];
        }
    }
    // The palette follows first appearance in scan order for an exact palette, and box creation
    // order otherwise.
    QList<QRgb> table(palette.begin(), palette.end());
    out.setColorTable(table);
    return out;
}

} // namespace kvc::imaging
