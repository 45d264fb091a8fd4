/*
 * Checks the Lanczos3 kernel and ResizeLanczos3 against a slow reference that computes each output
 * pixel separately in double precision, allowing one level of difference per channel. It also
 * checks that ResizeCanvas places the old picture by its anchors, filling or cropping around it.
 * Pattern gives neighbouring pixels distinct colours, so any wrongly weighted or misplaced input
 * shows in the result.
 */
#include "imaging/resize.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvc::imaging;

namespace {

QImage Pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 29 + y * 7) % 256, (x * y * 3) % 256, x % 2 ? 255 : 0));
    return img;
}

// The reference: every output pixel computed on its own from the kernel's definition, in
// double precision, the filter stretched when shrinking, pixels beyond the edges left out.
QRgb Reference(const QImage& in, QSize out, int ox, int oy) {
    auto weights = [](int inSize, int outSize, int o) {
        // The kernel widens only when shrinking: 37 → 13 gives scale and s ≈ 2.846, while 37 → 80
        // gives scale 0.4625 and s stays 1.
        const double scale = double(inSize) / outSize, s = std::max(1.0, scale);
        // Maps the output pixel's centre into input coordinates: o = 0 at scale 2.846 gives 0.923.
        const double centre = (o + 0.5) * scale - 0.5;
        std::vector<std::pair<int, double>> w;
        double total = 0;
        for (int i = 0; i < inSize; ++i) {
            const double v = Lanczos3((i - centre) / s);
            // Only indices within 3s of the centre weigh anything; pixels beyond the edges never
            // enter, and dividing by the total makes the remaining weights sum to 1.
            if (v != 0) {
                w.push_back({i, v});
                total += v;
            }
        }
        for (auto& p : w)
            p.second /= total;
        return w;
    };
    const auto wx = weights(in.width(), out.width(), ox),
               wy = weights(in.height(), out.height(), oy);
    double r = 0, g = 0, b = 0;
    for (const auto& [y, vy] : wy)
        for (const auto& [x, vx] : wx) {
            const QRgb p = in.pixel(x, y);
            r += vx * vy * qRed(p);
            g += vx * vy * qGreen(p);
            b += vx * vy * qBlue(p);
        }
    // Negative lobes can push a sum below 0 or above 255, so it is rounded and then clamped.
    auto c = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(c(r), c(g), c(b));
}

} // namespace

TEST(Resize, Lanczos3MatchesTheKernelsDefinition) {
    EXPECT_DOUBLE_EQ(Lanczos3(0), 1.0);
    EXPECT_NEAR(Lanczos3(1), 0.0, 1e-12);
    // Outside its radius of 3 the kernel is exactly zero.
    EXPECT_EQ(Lanczos3(3.5), 0.0);
    const QImage in = Pattern(37, 23);
    for (const QSize out :
         {QSize(13, 9), QSize(80, 50), QSize(37, 23), QSize(1, 1), QSize(60, 7)}) {
        const QImage got = ResizeLanczos3(in, out, 2);
        ASSERT_EQ(got.size(), out);
        int worst = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = Reference(in, out, x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        // One level of difference per channel is allowed against the reference.
        EXPECT_LE(worst, 1) << out.width() << "x" << out.height();
    }
    EXPECT_EQ(ResizeLanczos3(in, in.size()), in) << "the same size changes nothing";
    // A side of zero is raised to 1.
    EXPECT_EQ(ResizeLanczos3(in, QSize(0, 5)).size(), QSize(1, 5)) << "no side below 1";
}

TEST(Resize, CanvasGrowsOrCropsAroundTheAnchor) {
    QImage img(1000, 500, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    // Start anchors at the left and top, so the new columns appear only on the right.
    const QImage wider = ResizeCanvas(img, {1020, 500}, Place::Start, Place::Start, qRgb(9, 9, 9));
    EXPECT_EQ(wider.pixel(999, 0), qRgb(1, 2, 3));
    EXPECT_EQ(wider.pixel(1000, 0), qRgb(9, 9, 9)) << "background on the right only";
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, 0));
    const QImage cropped = ResizeCanvas(img, {800, 400}, Place::Centre, Place::Centre, 0);
    // Centred cropping cuts (1000 − 800) / 2 = 100 at each side and (500 − 400) / 2 = 50 at top
    // and bottom.
    EXPECT_EQ(cropped.pixel(0, 0), img.pixel(100, 50)) << "100 cut at each side, 50 top and bottom";
    EXPECT_EQ(cropped.pixel(799, 399), img.pixel(899, 449));
}
