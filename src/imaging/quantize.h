#pragma once
// Reduction of a picture to a palette of at most N colours, deterministic: the same picture
// always gives the same palette. A picture with no more colours than N keeps them exactly.

#include <QImage>

namespace kvc::imaging {

// An 8-bit indexed picture with at most `maxColours` (2..256) palette entries.
QImage QuantizeToPalette(const QImage& image, int maxColours);

} // namespace kvc::imaging
