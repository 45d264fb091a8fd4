#include "adjust.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace kvc {
namespace {

using Table = std::array<uint8_t, 256>;

// Runs `rows(from, to)` over the picture's rows on two threads.
template <typename Rows> void OnTwoThreads(int height, Rows rows) {
    if (height < 64) {
        rows(0, height);
        return;
    }
    std::thread helper(rows, height / 2, height);
    rows(0, height / 2);
    helper.join();
}

void ApplyTables(QImage& img, const Table& r, const Table& g, const Table& b) {
    OnTwoThreads(img.height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = row[x];
                row[x] =
                    qRgba(r[size_t(qRed(p))], g[size_t(qGreen(p))], b[size_t(qBlue(p))], qAlpha(p));
            }
        }
    });
}

uint8_t Clamp8(double v) {
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

QImage Rgb32(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
               ? picture
               : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                   : QImage::Format_RGB32);
}

std::vector<int> Kernel(double radius) {
    const int half = std::max(1, int(std::ceil(2.5 * radius)));
    std::vector<double> k(size_t(2 * half + 1));
    double sum = 0;
    for (int i = -half; i <= half; ++i)
        sum += k[size_t(i + half)] = std::exp(-(i * i) / (2 * radius * radius));
    std::vector<int> fixed(k.size());
    for (size_t i = 0; i < k.size(); ++i)
        fixed[i] = int(std::lround(k[i] / sum * 65536));
    return fixed;
}

} // namespace

AdjustValues NeutralValues(Adjustment kind) {
    return kind == Adjustment::BCG ? AdjustValues{0, 0, 100} : AdjustValues{0, 0, 0};
}

bool IsNeutral(Adjustment kind, const AdjustValues& v) {
    if (kind == Adjustment::SharpenBlur)
        return v.first == 0;
    return v == NeutralValues(kind);
}

void AddIntensity(QImage& img, int red, int green, int blue) {
    Table r, g, b;
    for (int i = 0; i < 256; ++i) {
        r[size_t(i)] = Clamp8(i + red);
        g[size_t(i)] = Clamp8(i + green);
        b[size_t(i)] = Clamp8(i + blue);
    }
    ApplyTables(img, r, g, b);
}

void ApplyContrast(QImage& img, int contrast) {
    const int c = std::clamp(contrast, -100, 99);
    // Values are stretched away from the middle grey, or drawn towards it.
    const double factor = c >= 0 ? 100.0 / (100 - c) : (100.0 + c) / 100.0;
    Table t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = Clamp8((i - 127.5) * factor + 127.5);
    ApplyTables(img, t, t, t);
}

void ApplyGamma(QImage& img, double gamma) {
    Table t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = Clamp8(255.0 * std::pow(i / 255.0, 1.0 / std::max(0.01, gamma)));
    ApplyTables(img, t, t, t);
}

void ShiftHsl(QImage& img, int hue, int saturation, int lightness) {
    const int dh = hue * 180 / 100;        // degrees
    const int ds = saturation * 255 / 100; // on the 0..255 scale
    const int dl = lightness * 255 / 100;
    OnTwoThreads(img.height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                int h, s, l, a;
                QColor::fromRgba(row[x]).getHsl(&h, &s, &l, &a);
                if (h < 0)
                    h = 0; // grey has no hue
                const QColor out =
                    QColor::fromHsl(((h + dh) % 360 + 360) % 360, std::clamp(s + ds, 0, 255),
                                    std::clamp(l + dl, 0, 255), a);
                row[x] = out.rgba();
            }
        }
    });
}

void Sharpen(QImage& img, int intensity) {
    const QImage src = img.copy();
    const double amount = std::clamp(intensity, 1, 10) / 5.0;
    const int w = img.width(), h = img.height();
    OnTwoThreads(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const auto* up = reinterpret_cast<const QRgb*>(src.constScanLine(std::max(0, y - 1)));
            const auto* mid = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            const auto* down =
                reinterpret_cast<const QRgb*>(src.constScanLine(std::min(h - 1, y + 1)));
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = mid[x], l = mid[std::max(0, x - 1)], r = mid[std::min(w - 1, x + 1)];
                const auto channel = [&](int (*of)(QRgb)) {
                    const double around = (of(up[x]) + of(down[x]) + of(l) + of(r)) / 4.0;
                    return int(Clamp8(of(c) + amount * (of(c) - around)));
                };
                out[x] = qRgba(channel(qRed), channel(qGreen), channel(qBlue), qAlpha(c));
            }
        }
    });
}

void GaussianBlur(QImage& img, double radius) {
    if (radius <= 0)
        return;
    const std::vector<int> k = Kernel(radius);
    const int half = int(k.size() / 2), w = img.width(), h = img.height();
    QImage tmp(img.size(), img.format());
    // Rows, then columns, in 16-bit fixed point, clamping at the picture's edges.
    OnTwoThreads(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(tmp.scanLine(y));
            for (int x = 0; x < w; ++x) {
                int64_t r = 0, g = 0, b = 0, a = 0;
                for (int i = -half; i <= half; ++i) {
                    const QRgb p = in[std::clamp(x + i, 0, w - 1)];
                    const int kv = k[size_t(i + half)];
                    r += kv * qRed(p), g += kv * qGreen(p), b += kv * qBlue(p), a += kv * qAlpha(p);
                }
                out[x] = qRgba(int((r + 32768) >> 16), int((g + 32768) >> 16),
                               int((b + 32768) >> 16), int((a + 32768) >> 16));
            }
        }
    });
    OnTwoThreads(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                int64_t r = 0, g = 0, b = 0, a = 0;
                for (int i = -half; i <= half; ++i) {
                    const QRgb p = reinterpret_cast<const QRgb*>(
                        tmp.constScanLine(std::clamp(y + i, 0, h - 1)))[x];
                    const int kv = k[size_t(i + half)];
                    r += kv * qRed(p), g += kv * qGreen(p), b += kv * qBlue(p), a += kv * qAlpha(p);
                }
                out[x] = qRgba(
                    std::min(255, int((r + 32768) >> 16)), std::min(255, int((g + 32768) >> 16)),
                    std::min(255, int((b + 32768) >> 16)), std::min(255, int((a + 32768) >> 16)));
            }
        }
    });
}

QImage Adjusted(const QImage& picture, Adjustment kind, const AdjustValues& v, const QImage& mask) {
    QImage out = Rgb32(picture).copy();
    if (IsNeutral(kind, v))
        return out; // neutral positions leave every pixel as it is, rounding included
    switch (kind) {
    case Adjustment::BCG:
        AddIntensity(out, v.first, v.first, v.first);
        ApplyContrast(out, v.second);
        ApplyGamma(out, v.third / 100.0);
        break;
    case Adjustment::HSL:
        ShiftHsl(out, v.first, v.second, v.third);
        break;
    case Adjustment::RGB:
        AddIntensity(out, v.first, v.second, v.third);
        break;
    case Adjustment::SharpenBlur:
        if (v.first > 0)
            Sharpen(out, v.first);
        else
            GaussianBlur(out, -v.first);
        break;
    }
    if (mask.isNull())
        return out;
    // Only the selected pixels change.
    const QImage before = Rgb32(picture);
    const QImage m = mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y) {
        const uchar* sel = m.constScanLine(y);
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (sel[x] < 128)
                row[x] = was[x];
    }
    return out;
}

} // namespace kvc
