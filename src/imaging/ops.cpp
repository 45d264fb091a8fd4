#include "ops.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvc::imaging {
namespace {

// The format the colour operations work in: unpremultiplied, so alpha stays as it is.
QImage Workable(const QImage& image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

template <typename F> void ForMasked(QImage& image, const QImage& mask, F f) {
    const QImage::Format original = image.format();
    image = Workable(image);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* m = mask.isNull() ? nullptr : mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (!m || m[x])
                row[x] = f(row[x]);
    }
    image = image.convertToFormat(original);
}

} // namespace

QImage SelectionMask(const QPainterPath& outline, const QSize& size) {
    if (outline.isEmpty() || size.isEmpty())
        return {};
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(outline, QColor(255, 255, 255));
    return mask;
}

namespace {

// The pixels of one picture as a turn reads or writes them.
struct Plane {
    quint32* bits;
    qsizetype stride; // in pixels
    int width, height;
};

// Turns the source columns [x0, x1) of `in` a quarter turn into `out`, in 64 x 64 tiles so that
// reads and writes both stay within a few cache lines; 4 x 4 blocks are transposed in vector
// registers. Clockwise, the pixel (x, y) goes to (h - 1 - y, x); else to (y, w - 1 - x). Each
// source column is a destination row, so two calls on separate column bands never write into
// the same memory. With `Stream` the destination is written with streaming stores, which skip
// reading its lines into the cache first; the tile is walked so that only four destination
// lines are open at a time, each completed before the next is begun.
template <bool Clockwise, bool Stream>
void TurnColumns(const Plane in, const Plane out, int x0, int x1) {
    constexpr int kTile = 64;
    const int w = in.width, h = in.height;
    const quint32* src = in.bits;
    quint32* dst = out.bits;
    const auto target = [=](int x, int y) {
        return Clockwise ? dst + qsizetype(x) * out.stride + (h - 1 - y)
                         : dst + qsizetype(w - 1 - x) * out.stride + y;
    };
    for (int ty = 0; ty < h; ty += kTile)
        for (int tx = x0; tx < x1; tx += kTile) {
            const int yEnd = std::min(h, ty + kTile), xEnd = std::min(x1, tx + kTile);
            const int yBlocks = ty + (yEnd - ty) / 4 * 4, xBlocks = tx + (xEnd - tx) / 4 * 4;
            for (int x = tx; x < xBlocks; x += 4)
                for (int y = ty; y < yBlocks; y += 4) {
#if defined(__SSE2__)
                    const quint32* row = src + qsizetype(y) * in.stride + x;
                    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
                    const __m128i r1 =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + in.stride));
                    const __m128i r2 =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * in.stride));
                    const __m128i r3 =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * in.stride));
                    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
                    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
                    const __m128i columns[4] = {
                        _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                        _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
                    for (int k = 0; k < 4; ++k) {
                        // Column k holds the pixels (x + k, y .. y + 3).
                        auto* at = reinterpret_cast<__m128i*>(Clockwise ? target(x + k, y + 3)
                                                                        : target(x + k, y));
                        const __m128i v =
                            Clockwise ? _mm_shuffle_epi32(columns[k], _MM_SHUFFLE(0, 1, 2, 3))
                                      : columns[k];
                        if constexpr (Stream)
                            _mm_stream_si128(at, v);
                        else
                            _mm_storeu_si128(at, v);
                    }
#else
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 4; ++dx)
                            *target(x + dx, y + dy) = src[qsizetype(y + dy) * in.stride + x + dx];
#endif
                }
            // The rim of the tile that makes no whole block.
            for (int y = ty; y < yEnd; ++y)
                for (int x = (y < yBlocks ? xBlocks : tx); x < xEnd; ++x)
                    *target(x, y) = src[qsizetype(y) * in.stride + x];
        }
#if defined(__SSE2__)
    if constexpr (Stream)
        _mm_sfence();
#endif
}

// A quarter turn of 32-bit pixels, the source columns shared between two threads.
QImage QuarterTurn(const QImage& source, bool clockwise) {
    const QImage in = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int w = in.width(), h = in.height();
    QImage out(h, w, in.format());
    if (in.isNull() || out.isNull())
        return {};
    const Plane from{const_cast<quint32*>(reinterpret_cast<const quint32*>(in.constBits())),
                     in.bytesPerLine() / 4, w, h};
    const Plane to{reinterpret_cast<quint32*>(out.bits()), out.bytesPerLine() / 4, h, w};
    // Streaming stores need every block to land on a 16-byte boundary.
    const bool streamable = reinterpret_cast<quintptr>(to.bits) % 16 == 0 && to.stride % 4 == 0 &&
                            (!clockwise || h % 4 == 0);
    using Kernel = void (*)(Plane, Plane, int, int);
    const Kernel turn = clockwise
                            ? (streamable ? TurnColumns<true, true> : TurnColumns<true, false>)
                            : (streamable ? TurnColumns<false, true> : TurnColumns<false, false>);
    // Whole tiles to each thread.
    const int half = (w / 2 + 63) / 64 * 64;
    std::thread helper(turn, from, to, std::min(half, w), w);
    turn(from, to, 0, std::min(half, w));
    helper.join();
    out.setDotsPerMeterX(source.dotsPerMeterY());
    out.setDotsPerMeterY(source.dotsPerMeterX());
    return out;
}

} // namespace

QImage RotateLeft(const QImage& image) {
    return QuarterTurn(image, false);
}

QImage RotateRight(const QImage& image) {
    return QuarterTurn(image, true);
}

QImage FlipHorizontally(const QImage& image) {
    return image.mirrored(true, false);
}

QImage FlipVertically(const QImage& image) {
    return image.mirrored(false, true);
}

void GreyScale(QImage& image, const QImage& mask) {
    ForMasked(image, mask, [](QRgb c) {
        const int g = (21 * qRed(c) + 71 * qGreen(c) + 8 * qBlue(c)) / 100;
        return qRgba(g, g, g, qAlpha(c));
    });
}

void Negative(QImage& image, const QImage& mask) {
    ForMasked(image, mask, [](QRgb c) {
        return qRgba(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c), qAlpha(c));
    });
}

QRgb SepiaOf(QRgb c) {
    // Value on a 0..99 scale, then hue 40 and saturation 40 to RGB in whole numbers; for a
    // hue of 40 (sector 0) red is v, green is t and blue is p.
    const int v = (21 * qRed(c) + 71 * qGreen(c) + 8 * qBlue(c)) >> 8;
    const int s = 40, f = 40 % 60;
    const int p = v - s * v / 99;
    const int t = v - s * v * (60 - f) / 5940;
    auto scale = [](int channel) {
        return std::min(255, int(std::lround(channel * 255.0 / 99)) + 8);
    };
    return qRgba(scale(v), scale(t), scale(p), qAlpha(c));
}

void ApplySepia(QImage& image, const QRect& area) {
    QImage mask;
    if (!area.isEmpty()) {
        mask = QImage(image.size(), QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter(&mask).fillRect(area, QColor(255, 255, 255));
    }
    ForMasked(image, mask, SepiaOf);
}

QImage CopySelection(const QImage& image, const QRect& box, const QImage& mask) {
    const QRect inside = box.intersected(image.rect());
    QImage out = Workable(image).copy(inside);
    if (mask.isNull())
        return out;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = mask.constScanLine(inside.top() + y) + inside.left();
        for (int x = 0; x < out.width(); ++x)
            if (!m[x])
                row[x] = qRgb(255, 255, 255);
    }
    return out;
}

void ClearSelection(QImage& image, const QImage& mask) {
    const bool alpha = image.hasAlphaChannel();
    // Cleared is white, and transparent too where the picture can be: laid on white (by a
    // format without transparency, or a viewer) it is the same white.
    ForMasked(image, mask,
              [alpha](QRgb) { return alpha ? qRgba(255, 255, 255, 0) : qRgb(255, 255, 255); });
}

QImage FlattenOnWhite(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image;
    QImage out(image.size(), QImage::Format_RGB32);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

QImage BackgroundTransparency(const QImage& image, const QRegion& region, QRgb key) {
    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(key);
    const QRgb stored = canvas.pixel(0, 0); // the key exactly as the canvas holds it
    {
        QPainter p(&canvas);
        p.setClipRegion(region);
        p.drawImage(0, 0, image);
    }
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* c = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (c[x] == stored)
                row[x] &= 0x00FFFFFFu;
    }
    return out;
}

} // namespace kvc::imaging
