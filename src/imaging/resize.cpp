/*
 * Resamples pictures with a separable Lanczos-3 filter and places pictures on new canvases.
 * Contributions precomputes, for each output row or column, the first source index and normalised
 * weights. ResizeLanczos3 then runs a vertical and a horizontal pass through a float buffer,
 * ordering them so the per-pixel horizontal pass sees fewer rows. It splits each pass across
 * threads by rows with InParallel, and finishRow rounds the floats back to bytes. ResizeCanvas
 * paints the unchanged picture onto a filled canvas at an offset chosen per axis.
 */
#include "resize.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace kvc::imaging {
namespace {

// The source pixels and weights that make one output coordinate.
struct Contribution {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Contribution> Contributions(int in, int out) {
    const double scale = double(in) / out;
    const double stretch = std::max(1.0, scale); // shrinking widens the kernel
    const double support = 3.0 * stretch;
    std::vector<Contribution> table(static_cast<size_t>(out));
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        // The +1 and -1 drop taps lying exactly at the support, where the kernel is zero.
        const int first = std::max(0, int(std::floor(centre - support)) + 1);
        const int last = std::min(in - 1, int(std::ceil(centre + support)) - 1);
        Contribution& c = table[size_t(o)];
        c.first = first;
        double total = 0;
        std::vector<double> w;
        for (int i = first; i <= last; ++i) {
            w.push_back(Lanczos3((i - centre) / stretch));
            total += w.back();
        }
        if (w.empty() || total == 0) { // cannot happen for in >= 1, kept for safety
            c.first = std::clamp(int(std::lround(centre)), 0, in - 1);
            c.weights = {1.0f};
            continue;
        }
        for (double v : w)
            c.weights.push_back(float(v / total)); // pixels beyond the edge are left out
    }
    return table;
}

// The kernel's negative lobes can push sums below 0 or above 255, so each value is clamped after
// rounding.
inline uchar ToByte(float v) {
    return uchar(std::clamp(int(std::lround(v)), 0, 255));
}

// Splits [0, count) into nearly equal ranges, range t being [count*t/threads,
// count*(t+1)/threads); for 10 rows on 3 threads that is 0..3, 3..6 and 6..10. The calling thread
// takes the first range and returns only after every range is done, so a following pass may read
// what this one wrote.
template <typename F> void InParallel(int count, int threads, F f) {
    threads = std::max(1, std::min(threads, count));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(f, count * t / threads, count * (t + 1) / threads);
    f(0, count / threads);
    for (std::thread& th : pool)
        th.join();
}

} // namespace

double Lanczos3(double x) {
    x = std::abs(x);
    // Returns the limit 1 at the centre, where the formula would be 0/0.
    if (x < 1e-12)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

QImage ResizeLanczos3(const QImage& source, QSize size, int threads) {
    if (source.isNull())
        return {};
    size = size.expandedTo(QSize(1, 1));
    const bool alpha = source.hasAlphaChannel();
    const QImage in =
        source.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // hardware_concurrency may report 0, hence the floor of one thread.
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    const int inW = in.width(), inH = in.height(), outW = size.width(), outH = size.height();
    const auto horizontal = Contributions(inW, outW);
    const auto vertical = Contributions(inH, outH);

    QImage out(size, in.format());
    // Rounds a row of float pixels into `dst`. For RGB32 output it sets the fourth byte of each
    // pixel to 255 whatever the filtered value.
    auto finishRow = [&](uchar* dst, const float* acc) {
        for (int i = 0; i < outW * 4; ++i)
            dst[i] = ToByte(acc[i]);
        if (!alpha)
            for (int x = 0; x < outW; ++x)
                dst[4 * x + 3] = 255;
        else
            // Premultiplied colours never exceed their alpha.
            for (int x = 0; x < outW; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    dst[4 * x + ch] = std::min(dst[4 * x + ch], dst[4 * x + 3]);
    };
    // One pixel of a row of floats from its taps along the row.
    auto horizontalPixel = [&](const auto* row, int x, float* dst) {
        // `row` is either a byte row or a float row; both hold four channels per pixel, and the
        // taps start at c.first.
        const Contribution& c = horizontal[size_t(x)];
        float b = 0, g = 0, r = 0, a = 0;
        const auto* p = row + size_t(c.first) * 4;
        for (size_t k = 0; k < c.weights.size(); ++k, p += 4) {
            const float w = c.weights[k];
            b += w * float(p[0]);
            g += w * float(p[1]);
            r += w * float(p[2]);
            a += w * float(p[3]);
        }
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
        dst[3] = a;
    };

    if (outH <= inH) {
        // Shrinking rows first leaves fewer rows for the per-pixel horizontal pass: the vertical
        // pass runs over whole rows, which the compiler turns into vector code.
        const size_t midWidth = size_t(inW) * 4;
        // Holds the vertically filtered rows: outH rows of the full source width, four floats per
        // pixel.
        std::vector<float> mid(midWidth * size_t(outH));
        InParallel(outH, threads, [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                const Contribution& c = vertical[size_t(y)];
                float* acc = mid.data() + size_t(y) * midWidth;
                // Each row is rebuilt from zero; a thread writes only its own rows of `mid`.
                std::fill(acc, acc + midWidth, 0.0f);
                for (size_t k = 0; k < c.weights.size(); ++k) {
                    const float w = c.weights[k];
                    const uchar* src = in.constScanLine(c.first + int(k));
                    for (size_t i = 0; i < midWidth; ++i)
                        acc[i] += w * float(src[i]);
                }
            }
        });
        // Starts only after every vertical row is finished, because InParallel joins before
        // returning.
        InParallel(outH, threads, [&](int from, int to) {
            std::vector<float> row(size_t(outW) * 4);
            for (int y = from; y < to; ++y) {
                const float* src = mid.data() + size_t(y) * midWidth;
                for (int x = 0; x < outW; ++x)
                    horizontalPixel(src, x, row.data() + 4 * x);
                finishRow(out.scanLine(y), row.data());
            }
        });
    } else {
        // Growing rows: the horizontal pass first, on the fewer source rows.
        std::vector<float> mid(size_t(outW) * size_t(inH) * 4);
        // Here `mid` holds inH rows that are already at output width.
        InParallel(inH, threads, [&](int from, int to) {
            for (int y = from; y < to; ++y)
                for (int x = 0; x < outW; ++x)
                    horizontalPixel(in.constScanLine(y), x,
                                    mid.data() + (size_t(y) * outW + size_t(x)) * 4);
        });
        InParallel(outH, threads, [&](int from, int to) {
            std::vector<float> acc(size_t(outW) * 4);
            for (int y = from; y < to; ++y) {
                const Contribution& c = vertical[size_t(y)];
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (size_t k = 0; k < c.weights.size(); ++k) {
                    const float w = c.weights[k];
                    // Rows of `mid` are outW * 4 floats apart.
                    const float* src = mid.data() + size_t(c.first + int(k)) * outW * 4;
                    for (size_t i = 0; i < acc.size(); ++i)
                        acc[i] += w * src[i];
                }
                finishRow(out.scanLine(y), acc.data());
            }
        });
    }
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());
    return out;
}

// Offsets go negative when the canvas is smaller. A 40-pixel picture centred on a 20-pixel canvas
// gets -10, cropping 10 pixels from each side; on a 100-pixel canvas it gets 30.
QImage ResizeCanvas(const QImage& image, QSize size, Place horizontal, Place vertical, QRgb fill) {
    size = size.expandedTo(QSize(1, 1));
    // A transparent fill needs an alpha format even for an opaque picture.
    const bool alpha = image.hasAlphaChannel() || qAlpha(fill) != 255;
    QImage out(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    out.fill(QColor::fromRgba(fill));
    auto offset = [](Place p, int canvas, int picture) {
        return p == Place::Start ? 0 : p == Place::End ? canvas - picture : (canvas - picture) / 2;
    };
    QPainter painter(&out);
    // Source mode copies the picture's pixels, alpha included, instead of blending them over the
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(offset(horizontal, size.width(), image.width()),
                      offset(vertical, size.height(), image.height()), image);
    painter.end();
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

} // namespace kvc::imaging
