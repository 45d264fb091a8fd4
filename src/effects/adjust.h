#pragma once
// Colour adjustments and sharpen/blur of the editor: brightness/contrast/gamma, hue/saturation/
// lightness, red/green/blue levels and sharpen/blur, each from its slider positions, on a whole
// picture or only on the selected pixels.

#include <QImage>

#include <functional>

namespace kvc {

enum class Adjustment { BCG, HSL, RGB, SharpenBlur };

// The three slider positions (sharpen/blur uses the first only).
struct AdjustValues {
    int first = 0, second = 0, third = 0;
    bool operator==(const AdjustValues&) const = default;
};

AdjustValues NeutralValues(Adjustment kind);
bool IsNeutral(Adjustment kind, const AdjustValues& v);

// The adjusted picture. `mask` (8-bit, the picture's size; null for all) limits the change to
// the selected pixels. `progress` hears 0..100 as the stages of the work end.
QImage Adjusted(const QImage& picture, Adjustment kind, const AdjustValues& v,
                const QImage& mask = QImage(), const std::function<void(int)>& progress = {});

// The single operations, as the adjustments combine them.
void AddIntensity(QImage& rgb32, int red, int green, int blue);
void ApplyContrast(QImage& rgb32, int contrast);                      // -100..100
void ApplyGamma(QImage& rgb32, double gamma);                         // > 0
void ShiftHsl(QImage& rgb32, int hue, int saturation, int lightness); // each -100..100
void Sharpen(QImage& rgb32, int intensity);                           // 1..10
void GaussianBlur(QImage& rgb32, double radius);                      // 0: unchanged

} // namespace kvc
