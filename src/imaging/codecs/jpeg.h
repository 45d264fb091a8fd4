#pragma once
// JPEG pieces other formats and the editor use.

#include "codec.h"

namespace kvc::imaging {

// The picture as a baseline JPEG with the options' quality.
QByteArray EncodeJpeg(const QImage& image, const SaveOptions& options);

// The quality (1..100) the file's luminance quantisation table corresponds to under the usual
// encoder's scaling; 0 when the data has no such table.
int EstimateJpegQuality(const QByteArray& data);

} // namespace kvc::imaging
