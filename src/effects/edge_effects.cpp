/*
 * Renders a picture's edge effects on an ARGB32 working copy. The torn edges are drawn first, as
 * polygons of the key colour beyond a random torn line. Every key-coloured pixel then becomes
 * fully transparent. SoftShadow grows the canvas and puts the blurred, shifted coverage into those
 * transparent pixels. DrawWatermark then blends the mark, and FlattenOntoWhite removes the alpha.
 * The torn line draws its numbers from TornRandom, seeded from the clock or from 0 for a
 * repeatable edge. EdgeEffectOptionsOf turns the settings into these options.
 */
#include "edge_effects.h"

#include "imaging/image_io.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kvc {
namespace {

// The nearest integer, halves to the even neighbour.
int Near(double x) {
    return int(std::nearbyint(x));
}

// Antialiasing is off and the Source mode is used, so every covered pixel becomes exactly the
// opaque key colour. Blended edge pixels would not match the key test in RenderEdgeEffects.
void FillPolygon(QImage& image, const QPolygon& polygon, QRgb colour) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(colour | 0xFF000000u));
    p.drawPolygon(polygon);
}

std::vector<float> GaussianKernel(int radius) {
    // Example: radius 4 gives half 10, so 21 taps with sigma 4. Radius 0 still gives 3 taps with
    // sigma 0.5.
    const int half = std::max(1, int(std::ceil(2.5 * radius)));
    const double sigma = std::max(0.5, double(radius));
    std::vector<float> k(size_t(2 * half + 1));
    double sum = 0;
    for (int i = -half; i <= half; ++i)
        sum += k[size_t(i + half)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // The weights are normalised to sum to 1, so the blur of a fully opaque area stays at alpha
    // 255.
    for (float& v : k)
        v = float(v / sum);
    return k;
}

// Blends `mark` onto `image` at `at` with the weight opacity/255 × the mark's alpha/255.
void Overlay(QImage& image, const QImage& mark, QPoint at, int opacity) {
    // Only the overlap of the mark with the image is blended. Mark pixels are addressed relative
    // to `at`, so a mark pushed partly off the picture is clipped.
    const QRect area = QRect(at, mark.size()).intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(mark.constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb s = src[x - at.x()], d = row[x];
            // Example: opacity 255 and a mark alpha of 128 give w ≈ 0.502. Each colour then moves
            // about halfway to the mark's, and the alpha rises the same fraction of the way to
            // 255.
            const double w = opacity / 255.0 * qAlpha(s) / 255.0;
            const auto mix = [w](int a, int b) { return int(std::lround(b + (a - b) * w)); };
            const int alpha = int(std::lround(qAlpha(d) + (255 - qAlpha(d)) * w));
            row[x] = qRgba(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)),
                           mix(qBlue(s), qBlue(d)), alpha);
        }
    }
}

// Each channel becomes white + floor((colour - white) × alpha / 256); the alpha is dropped.
QImage FlattenOntoWhite(const QImage& argb) {
    QImage out(argb.size(), QImage::Format_RGB32);
    out.setDotsPerMeterX(argb.dotsPerMeterX());
    out.setDotsPerMeterY(argb.dotsPerMeterY());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0, w = argb.width(); x < w; ++x) {
            const int a = qAlpha(in[x]);
            // An arithmetic shift floors, also for the negative products.
            const auto channel = [a](int c) { return 255 + (((c - 255) * a) >> 8); };
            row[x] = qRgb(channel(qRed(in[x])), channel(qGreen(in[x])), channel(qBlue(in[x])));
        }
    }
    return out;
}

// Draws the torn line of one side into `image` with the key colour: everything beyond the
// line, mapped onto the picture by `toPixel`, is removed.
template <typename ToPixel>
void TearSide(QImage& image, TornRandom& random, int length, int depth, QRgb key, ToPixel toPixel) {
    std::vector<QPoint> line = TornLine(random, length, depth);
    // The line is closed through the band's two outer corners, so the polygon covers everything
    // between the torn line and the outer border.
    line.emplace_back(length, depth);
    line.emplace_back(0, depth);
    QPolygon polygon;
    polygon.reserve(int(line.size()));
    for (const QPoint& p : line)
        polygon << toPixel(p);
    FillPolygon(image, polygon, key);
}

} // namespace

std::vector<QPoint> TornLine(TornRandom& random, int length, int depth) {
    // The line starts halfway into the band. `margin` (0..2) keeps later points off the band's
    // edges, and `direction` decides which way the small angles turn.
    std::vector<QPoint> points{QPoint(0, depth / 2)};
    int direction = 1;
    int margin = random(3);
    for (bool done = false; !done;) {
        // Each step is 3 or 4 pixels long.
        int step = random(2) + 3;
        const QPoint last = points.back();
        int a = random(125);
        // Draws 0..124 with these rules: 0..25 keeps the current direction's sign, and larger
        // draws give (a − 25) / 4 rounded (0..25) with the opposite sign. The angle is then pushed
        // 40 degrees away from zero, so its size is 40..65. Example: direction 1 and a = 10 give
        // 50 degrees; a = 65 gives −50.
        a = a <= 25 ? a * direction : -direction * Near((a - 25) / 4.0);
        a = a > 0 ? a + 40 : a - 40;
        // Near the end the angle is limited to ±50 degrees and the step grows to 20, so the line
        // reaches `length` at once.
        if (last.x() + 3 > length) {
            a = std::clamp(a, -50, 50);
            step = 20;
        }
        const double theta = a * M_PI / 180.0;
        int nx = last.x() + Near(std::cos(theta) * step);
        int ny = last.y() + Near(std::sin(theta) * step);
        // The allowed band always includes the last y, so a point is never forced back past where
        // the line already is.
        const int lo = std::min(margin, last.y());
        const int hi = std::max(last.y(), depth - margin - 6);
        // A point outside the allowed band is set onto the bound, and x is recomputed along the
        // same angle. The turning direction then flips and a new margin is drawn.
        if (ny < lo || ny > hi) {
            ny = ny < lo ? lo : hi;
            nx = last.x() + Near((ny - last.y()) / std::tan(theta));
            direction = -direction;
            margin = random(3);
        }
        // Past the end, y is interpolated to x = length, so the last point lies exactly on the
        // edge's end.
        if (nx > length) {
            done = true;
            ny = last.y() + Near(std::tan(theta) * (length - last.x()));
            nx = length;
        }
        points.emplace_back(nx, ny);
    }
    return points;
}

int ShadowGrey(int intensity) {
    // Example: intensity 100 gives 0 (black), 80 gives 51, and 0 gives white.
    return std::clamp(Near((25500 - 255 * intensity) / 100.0), 0, 255);
}

QImage SoftShadow(const QImage& argb, int radius, int dx, int dy, int intensity) {
    // Example: radius 5 with dx = dy = 4 grows the canvas by 8 + 25 = 33, and the picture sits at
    // (16, 16).
    const int grow = std::max(1, 2 * std::max(std::abs(dx), std::abs(dy)) + int(5 * radius));
    const int w = argb.width() + grow, h = argb.height() + grow;
    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QPoint at(grow / 2, grow / 2);
    {
        QPainter p(&out);
        // The Source mode copies the picture's alpha unchanged onto the transparent canvas.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at, argb);
    }
    // Only fully transparent pixels can take the shadow, so the blurred coverage is computed
    // only where such a pixel reads it: a ring around an opaque picture instead of all of it.
    std::vector<uint8_t> alpha(size_t(w) * size_t(h));
    std::vector<uint8_t> needed(alpha.size(), 0);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            alpha[size_t(y) * w + x] = uint8_t(qAlpha(row[x]));
            const int sx = x - dx, sy = y - dy;
            // Each fully transparent pixel marks the source point (x − dx, y − dy) whose blurred
            // coverage it will read.
            if (qAlpha(row[x]) == 0 && sx >= 0 && sy >= 0 && sx < w && sy < h)
                needed[size_t(sy) * w + sx] = 1;
        }
    }
    const std::vector<float> k = GaussianKernel(radius);
    const int half = int(k.size() / 2);
    // Rows of the horizontal pass that a needed point reads: within `half` above or below it.
    std::vector<float> horizontal(alpha.size(), 0.f);
    std::vector<uint8_t> rowsNeeded(alpha.size(), 0);
    for (int x = 0; x < w; ++x) {
        // The top-down scan marks up to `half` rows below each needed point, and the bottom-up
        // scan marks those above it and the points themselves. The ±2^30 starts keep rows before
        // the first needed point unmarked.
        int last = -1 << 30;
        for (int y = 0; y < h; ++y)
            if (needed[size_t(y) * w + x])
                last = y;
            else if (y - last <= half)
                rowsNeeded[size_t(y) * w + x] = 1;
        last = 1 << 30;
        for (int y = h - 1; y >= 0; --y) {
            if (needed[size_t(y) * w + x]) {
                last = y;
                rowsNeeded[size_t(y) * w + x] = 1;
            } else if (last - y <= half) {
                rowsNeeded[size_t(y) * w + x] = 1;
            }
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!rowsNeeded[size_t(y) * w + x])
                continue;
            float sum = 0;
            // Taps beyond the left or right border are skipped without renormalising the remaining
            // weights.
            for (int i = std::max(-half, -x); i <= std::min(half, w - 1 - x); ++i)
                sum += k[size_t(i + half)] * alpha[size_t(y) * w + x + i];
            horizontal[size_t(y) * w + x] = sum;
        }
    const int grey = ShadowGrey(intensity);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Opaque and partly transparent pixels keep their own colour; only fully transparent
            // ones can take the shadow.
            if (qAlpha(row[x]) != 0)
                continue;
            const int sx = x - dx, sy = y - dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            float sum = 0;
            // The vertical pass runs over the horizontal sums at the shifted source point, which
            // completes the separable blur only where it is read.
            for (int i = std::max(-half, -sy); i <= std::min(half, h - 1 - sy); ++i)
                sum += k[size_t(i + half)] * horizontal[size_t(sy + i) * w + sx];
            const int a = std::clamp(int(std::lround(sum)), 0, 255);
            // Where the rounded coverage is 0, the pixel stays fully transparent.
            if (a > 0)
                row[x] = qRgba(grey, grey, grey, a);
        }
    }
    return out;
}

QPoint WatermarkAnchor(QSize picture, QSize mark, int position, int offsetX, int offsetY) {
    // Positions 0..2 are along the top (left, centre, right), 3 is the middle, and 4..6 are along
    // the bottom. The offsets are added afterwards and may move the mark partly off the picture.
    const int cx = picture.width() / 2 - mark.width() / 2;
    const int right = picture.width() - mark.width(), bottom = picture.height() - mark.height();
    QPoint anchor;
    switch (position) {
    case 0:
        anchor = {0, 0};
        break;
    case 1:
        anchor = {cx, 0};
        break;
    case 2:
        anchor = {right, 0};
        break;
    case 3:
        anchor = {cx, picture.height() / 2 - mark.height() / 2};
        break;
    case 4:
        anchor = {0, bottom};
        break;
    case 5:
        anchor = {cx, bottom};
        break;
    default: // 6, and any value an edited settings file may hold
        anchor = {right, bottom};
        break;
    }
    return anchor + QPoint(offsetX, offsetY);
}

QImage LoadWatermarkImage(const QString& path) {
    const QImage image =
        imaging::ReadImage(imaging::ReadPictureFile(path), imaging::ExtensionOf(path));
    // The mark is converted to ARGB32 because Overlay reads its raw pixels with their alpha.
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

QImage RenderEdgeEffects(const QImage& picture, const EdgeEffectOptions& o) {
    QImage work = picture.convertToFormat(QImage::Format_ARGB32);
    const int W = work.width(), H = work.height();
    // The torn band is 8 pixels deeper than the torn size, and a picture under 30 pixels on either
    // side is not torn.
    int r = o.tornSize + 8;
    TornRandom random(o.randomSeeded
                          ? uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())
                          : 0u);
    const QRgb key = o.keyColour | 0xFF000000u;
    if (o.tornSize > 0 && H >= 30 && W >= 30) {
        if (o.tornSides == 1 || o.tornSides == 3) {
            r = std::min(H - 10, r);
            // The band's y 0 maps to row H − r and its outer border to the bottom row; x runs
            // along the width.
            TearSide(work, random, W, r, key,
                     [H, r](const QPoint& p) { return QPoint(p.x(), H + p.y() - r); });
        }
        if (o.tornSides == 2 || o.tornSides == 3) {
            // The right side starts from the depth the bottom side may already have reduced, and
            // caps it at W − 10. Band y maps to column W − r + y, and x runs down the height.
            r = std::min(W - 10, r);
            TearSide(work, random, H, r, key,
                     [W, r](const QPoint& p) { return QPoint(W - r + p.y(), p.x()); });
        }
    }
    if (o.shadowRadius > 0 || o.tornSize > 0) {
        for (int y = 0; y < work.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(work.scanLine(y));
            for (int x = 0, w = work.width(); x < w; ++x)
                if ((row[x] | 0xFF000000u) == key)
                    row[x] = 0;
        }
        // With no shadow radius, a torn edge still gets a 1-pixel black outline shifted by 1.
        // Darkness 0..10 maps to intensity 0..100.
        work = o.shadowRadius == 0
                   ? SoftShadow(work, 1, 1, 1, 100)
                   : SoftShadow(work, o.shadowRadius, o.shadowOffset, o.shadowOffset,
                                std::clamp(o.shadowDarkness, 0, 10) * 10);
    }
    DrawWatermark(work, o);
    return FlattenOntoWhite(work);
}

void DrawWatermark(QImage& argb, const EdgeEffectOptions& o) {
    // An opacity outside 1..10 draws no watermark.
    if (o.watermarkFile.isEmpty() || o.watermarkOpacity < 1 || o.watermarkOpacity > 10)
        return;
    const QImage mark = LoadWatermarkImage(o.watermarkFile);
    if (mark.isNull())
        return; // a watermark that cannot be read is left out
    Overlay(argb, mark,
            WatermarkAnchor(argb.size(), mark.size(), o.watermarkPos, o.watermarkX, o.watermarkY),
            Near(o.watermarkOpacity * 255 / 10.0));
}

EdgeEffectOptions EdgeEffectOptionsOf(const TProgramSettings& s, QRgb keyColour) {
    EdgeEffectOptions o;
    o.keyColour = keyColour;
    // The darkness is 8 unless the drop shadow is on.
    o.shadowDarkness = 8;
    if (s.UseDropShadow) {
        o.shadowOffset = s.DropShadowSize;
        o.shadowRadius = s.DropShadowBlur;
        o.shadowDarkness = std::clamp(s.DropShadowDark, 1, 10);
    }
    if (s.UseTornEdge) {
        // The stored side is shifted by one, so 0 gives 1 (bottom) and 2 gives 3 (both).
        o.tornSides = s.TornEdgeBorder + 1;
        o.tornSize = s.TornEdgeSize;
    }
    // Without an existing file the watermark fields keep their defaults, so DrawWatermark draws
    // nothing.
    if (s.UseWatermark && !s.WatermarkFile.isEmpty() && QFileInfo::exists(s.WatermarkFile)) {
        o.watermarkFile = s.WatermarkFile;
        o.watermarkPos = s.WatermarkPos;
        o.watermarkX = s.WatermarkX;
        o.watermarkY = s.WatermarkY;
        o.watermarkOpacity = std::clamp(s.WatermarkTrans, 1, 10);
    }
    return o;
}

bool WatermarkUnreadable(const TProgramSettings& s) {
    // Reads and decodes the whole file on every call. A file that does not exist also counts as
    // unreadable.
    return s.UseWatermark && !s.WatermarkFile.isEmpty() &&
           LoadWatermarkImage(s.WatermarkFile).isNull();
}

} // namespace kvc
