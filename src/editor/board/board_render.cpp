/*
 * Draws board objects onto a picture. FlattenObjects converts the picture to premultiplied ARGB
 * and draws each object in list order with DrawObject, then converts the result back to the
 * picture's own format. For an ordinary object, DrawObject has the kind's draw() paint into a
 * transparent layer that covers PaintedRect, optionally at twice the size and then halved by
 * averaging. It blurs a copy of that layer's alpha to make the shadow, then draws the shadow and
 * the shape at the object's transparency. A highlight object instead masks the surface pixels
 * under its rectangle, and its shadow is drawn only outside that rectangle.
 */
#include "board_render.h"

#include "kinds/object_kind.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace kvc::board {
namespace {

// Premultiplied ARGB, the format every drawing here works in.
QImage Premultiplied(const QImage& image) {
    // When the image is already premultiplied, the image itself is returned, so a caller that
    // writes to it must detach first.
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Halves a premultiplied picture by averaging each 2 x 2 block, rounding to nearest.
QImage HalveExactly(const QImage& big) {
    // An odd width or height drops the last column or row; ShapeLayer only passes sizes doubled
    // from the surface rectangle.
    QImage small(big.width() / 2, big.height() / 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < small.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(big.constScanLine(2 * y));
        const auto* b = reinterpret_cast<const QRgb*>(big.constScanLine(2 * y + 1));
        auto* out = reinterpret_cast<QRgb*>(small.scanLine(y));
        for (int x = 0, w = small.width(); x < w; ++x) {
            const QRgb p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            quint32 v = 0;
            // Each 8-bit channel is summed on its own: for example, 1, 2, 2 and 2 sum to 7, and
            // (7+2)/4 gives 2. Premultiplied channels can be averaged like this directly.
            for (int shift = 0; shift < 32; shift += 8) {
                const quint32 sum = ((p[0] >> shift) & 0xFF) + ((p[1] >> shift) & 0xFF) +
                                    ((p[2] >> shift) & 0xFF) + ((p[3] >> shift) & 0xFF);
                v |= ((sum + 2) / 4) << shift;
            }
            out[x] = v;
        }
    }
    return small;
}

// Three box blurs of the alpha channel approximate a Gaussian of the radius.
void BlurAlpha(QImage& layer, double radius) {
    // The radius rounds to the box half-width: 2.4 gives r = 2, a 5-pixel box, and anything under
    // 0.5 leaves the layer as it is.
    const int r = std::max(0, int(std::lround(radius)));
    if (r == 0)
        return;
    const int w = layer.width(), h = layer.height();
    std::vector<int> line(size_t(std::max(w, h)));
    std::vector<int> tmp(line.size());
    auto blurLine = [&](int n, auto get, auto set) {
        for (int i = 0; i < n; ++i)
            line[size_t(i)] = get(i);
        for (int pass = 0; pass < 3; ++pass) {
            int sum = 0;
            // Seeds the running sum for pixel 0, where positions before the start repeat the first
            // value.
            for (int i = -r; i <= r; ++i)
                sum += line[size_t(std::clamp(i, 0, n - 1))];
            for (int i = 0; i < n; ++i) {
                tmp[size_t(i)] = sum / (2 * r + 1);
                // Slides the window one pixel by adding the entry that comes in on the right and
                // removing the one that leaves on the left, both clamped to the ends, so each pass
                // costs the same whatever r is.
                sum += line[size_t(std::min(i + r + 1, n - 1))] - line[size_t(std::max(i - r, 0))];
            }
            std::swap(line, tmp);
        }
        for (int i = 0; i < n; ++i)
            set(i, line[size_t(i)]);
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        blurLine(
            w, [&](int x) { return int(qAlpha(row[x])); },
            [&](int x, int a) { row[x] = qRgba(0, 0, 0, a); });
    }
    // The column pass runs over the blurred rows, which makes the blur two-dimensional.
    for (int x = 0; x < w; ++x)
        blurLine(
            h, [&](int y) { return int(qAlpha(reinterpret_cast<QRgb*>(layer.scanLine(y))[x])); },
            [&](int y, int a) {
                reinterpret_cast<QRgb*>(layer.scanLine(y))[x] = qRgba(0, 0, 0, a);
            });
}

// Everything the object paints, in its own premultiplied layer placed at `at` on the surface.
struct Layer {
    QImage pixels;
    QPoint at;
};

Layer ShapeLayer(const BoardObject& o, double scale, bool antialias, int supersample) {
    const QRect painted = PaintedRect(o);
    const double s = scale * supersample;
    // Rounds outward so the layer covers every surface pixel the painted rectangle touches. For
    // example, with columns 3..4 at scale 1.5, floor(4.5) = 4 and ceil(7.5) - 1 = 7, so the layer
    // spans columns 4..7.
    const QRect surfaceRect(
        QPoint(int(std::floor(painted.left() * scale)), int(std::floor(painted.top() * scale))),
        QPoint(int(std::ceil((painted.right() + 1) * scale)) - 1,
               int(std::ceil((painted.bottom() + 1) * scale)) - 1));
    QImage big(surfaceRect.size() * supersample, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.setRenderHint(QPainter::TextAntialiasing, antialias);
    // Moves the surface rectangle's top-left corner to (0,0) of the enlarged image, in
    // supersampled units.
    p.translate(-surfaceRect.topLeft() * supersample);
    OpsOf(o.kind).draw(p, o, s);
    p.end();
    // The layer is placed at the unsupersampled corner, whether or not it was halved.
    return {supersample == 2 ? HalveExactly(big) : big, surfaceRect.topLeft()};
}

} // namespace

QFont FontAtScale(const QFont& font, double scale) {
    QFont f = font;
    // Converts points to pixels at 96 per inch, then scales: 12 pt at scale 1 gives 16 px, and the
    // result is never below 1.
    f.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0 * scale))));
    return f;
}

void HighlightRect(QImage& image, const QRect& rect, QRgb colour) {
    const QRect r = rect.intersected(image.rect());
    // The AND keeps alpha and can only lower each colour channel: white takes the highlight
    // colour, and black stays black.
    const quint32 mask = 0xFF000000u | (colour & 0x00FFFFFFu);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] &= mask;
    }
}

QRect PaintedRect(const BoardObject& o) {
    QRect r = OpsOf(o.kind).painted(o);
    if (o.shadow.enabled) {
        // Leaves room for three box passes of half-width ceil(radius), plus one pixel.
        const int blur = int(std::ceil(o.shadow.radius)) * 3 + 1;
        QRect shadow = r.translated(o.shadow.offsetX, o.shadow.offsetY);
        r |= shadow.adjusted(-blur, -blur, blur, blur);
    }
    return r;
}

void DrawObject(QImage& surface, const BoardObject& o, double scale, const QPointF& origin,
                bool antialias, int supersample) {
    const double opacity = std::clamp(o.transparency, 0, 255) / 255.0;
    QPainter p(&surface);
    p.translate(-origin);
    if (o.highlight) {
        // The highlighter works on the pixels below it, so it is drawn straight on the surface.
        const QRect r = o.rect();
        // Uses the same outward rounding as ShapeLayer, taken relative to the origin.
        const QRect on(QPoint(int(std::floor(r.left() * scale - origin.x())),
                              int(std::floor(r.top() * scale - origin.y()))),
                       QPoint(int(std::ceil((r.right() + 1) * scale - origin.x())) - 1,
                              int(std::ceil((r.bottom() + 1) * scale - origin.y())) - 1));
        const QRect visible = on.intersected(surface.rect());
        if (visible.isEmpty())
            return;
        if (o.shadow.enabled) {
            // The shadow of the highlighted rectangle, blurred, around the highlight: the
            // highlight keeps the pixels below it, so a shadow under it would darken its own
            // colour (yellow over white must stay yellow).
            const int blur = int(std::ceil(o.shadow.radius * scale)) * 3 + 1;
            QImage shadow(on.size() + QSize(2 * blur, 2 * blur),
                          QImage::Format_ARGB32_Premultiplied);
            shadow.fill(Qt::transparent);
            QPainter(&shadow).fillRect(QRect(QPoint(blur, blur), on.size()), Qt::black);
            BlurAlpha(shadow, o.shadow.radius * scale);
            p.resetTransform();
            // The clip keeps the shadow out of the highlighted rectangle.
            p.setClipRegion(QRegion(surface.rect()) - QRegion(on));
            p.setOpacity(opacity * std::clamp(o.shadow.intensity, 0, 100) / 100.0);
            p.drawImage(QPointF(on.topLeft() - QPoint(blur, blur)) +
                            QPointF(o.shadow.offsetX, o.shadow.offsetY) * scale,
                        shadow);
        }
        p.end();
        QPainter q(&surface);
        // The masked copy is drawn back at the object's opacity, so a transparency below 255
        // blends it with the unmasked pixels.
        const QImage below = surface.copy(visible);
        QImage lit = below.convertToFormat(QImage::Format_ARGB32);
        HighlightRect(lit, lit.rect(), o.brushColour.rgb());
        q.setOpacity(opacity);
        q.drawImage(visible.topLeft(), lit);
        return;
    }
    // Any supersample value other than 2 draws at plain size.
    const Layer layer = ShapeLayer(o, scale, antialias, supersample == 2 ? 2 : 1);
    if (o.shadow.enabled) {
        // The shadow is the shape's own alpha, blurred, and it is drawn first so that it lies
        // under the shape.
        QImage shadow = layer.pixels.copy();
        BlurAlpha(shadow, o.shadow.radius * scale);
        p.setOpacity(opacity * std::clamp(o.shadow.intensity, 0, 100) / 100.0);
        p.drawImage(QPointF(layer.at) + QPointF(o.shadow.offsetX, o.shadow.offsetY) * scale,
                    shadow);
    }
    p.setOpacity(opacity);
    p.drawImage(layer.at, layer.pixels);
}

QImage FlattenObjects(const QImage& picture, const std::vector<BoardObject>& objects,
                      bool antialias) {
    QImage surface = Premultiplied(picture);
    // Detaching keeps drawing from reaching the caller's picture when Premultiplied returned it
    // shared.
    surface.detach();
    for (const BoardObject& o : objects)
        DrawObject(surface, o, 1.0, QPointF(0, 0), antialias, antialias ? 2 : 1);
    return surface.convertToFormat(picture.format());
}

} // namespace kvc::board
