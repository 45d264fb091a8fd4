#pragma once
// Edge effects on a captured picture: a torn bottom and/or right edge, a soft drop shadow and a
// watermark picture, rendered in that order onto a working copy with an alpha channel and
// flattened onto white. Pixels of the key colour count as the background outside the picture.

#include "base/settings/program_settings.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace kvc {

// The torn edge's random numbers: Random(N) = upper 32 bits of seed × N after
// seed := seed × 134775813 + 1.
class TornRandom {
public:
    explicit TornRandom(uint32_t seed = 0) : seed_(seed) {}
    int operator()(int n) {
        seed_ = seed_ * 134775813u + 1u;
        return int((uint64_t(seed_) * uint32_t(n)) >> 32);
    }
    uint32_t seed() const { return seed_; }

private:
    uint32_t seed_;
};

// The torn line of an edge `length` long in a band `depth` deep, in band coordinates (x along
// the edge, y from the picture side 0 to the outer border), including its start point.
std::vector<QPoint> TornLine(TornRandom& random, int length, int depth);

struct EdgeEffectOptions {
    int shadowOffset = 0;
    int shadowRadius = 0;   // 0: only the thin outline when the edge is torn
    int shadowDarkness = 0; // tenths
    int tornSize = 0;       // 0: no torn edge
    int tornSides = 0;      // 0 none, 1 bottom, 2 right, 3 both
    QRgb keyColour = 0xFFFFFFFF;
    bool randomSeeded = true; // false: the same edge every time
    QString watermarkFile;
    int watermarkPos = 6;
    int watermarkX = 0, watermarkY = 0;
    int watermarkOpacity = 0; // tenths; drawn for 1..10
};

QImage RenderEdgeEffects(const QImage& picture, const EdgeEffectOptions& options);
// Only the watermark of `options`, blended into a picture (32-bit ARGB, not premultiplied) that
// keeps its own transparency: a shadow around a transparent picture stays as dark as it is.
void DrawWatermark(QImage& argb, const EdgeEffectOptions& options);

// The options the settings give a capture: only the switched-on effects, the watermark only
// when its file exists.
EdgeEffectOptions EdgeEffectOptionsOf(const TProgramSettings& s, QRgb keyColour);
// Whether the settings ask for a watermark whose file cannot be read.
bool WatermarkUnreadable(const TProgramSettings& s);

// The soft shadow on an ARGB32 picture: the canvas grows by
// max(1, 2 max(|dx|, |dy|) + trunc(5 radius)) with the picture centred; fully transparent pixels
// under the blurred, shifted coverage take the shadow's grey with the blurred alpha.
QImage SoftShadow(const QImage& argb, int radius, int dx, int dy, int intensity);
int ShadowGrey(int intensity);

// Where a `mark` sized watermark goes on a `picture` sized result; positions outside 0..6 are
// taken as 6 (bottom right).
QPoint WatermarkAnchor(QSize picture, QSize mark, int position, int offsetX, int offsetY);

// The watermark picture with its alpha channel, or a null picture.
QImage LoadWatermarkImage(const QString& path);

} // namespace kvc
