#pragma once
// Resampling with the Lanczos-3 filter, and canvas changes around a picture.

#include <QImage>

namespace kvc::imaging {

// The Lanczos-3 kernel: sinc(x) sinc(x / 3) for |x| < 3, else 0.
double Lanczos3(double x);

// The picture resampled to `size` (each side at least 1) with the Lanczos-3 filter, stretched
// over the source pixels when shrinking. Colours with alpha are filtered premultiplied.
QImage ResizeLanczos3(const QImage& image, QSize size, int threads = 0);

// Where the old picture sits on a new canvas.
enum class Place { Start, Centre, End };
// The picture on a canvas of `size` filled with `fill`, placed as asked; a smaller canvas crops.
QImage ResizeCanvas(const QImage& image, QSize size, Place horizontal, Place vertical, QRgb fill);

} // namespace kvc::imaging
