#pragma once
// JPEG pieces other formats and the editor use.

#include "codec.h"

namespace kvc::imaging {

// The picture as a baseline JPEG with the options' quality.
QByteArray EncodeJpeg(const QImage& image, const SaveOptions& options);

// The quality (1..100) the file's luminance quantisation table corresponds to under the usual
// encoder's scaling; 0 when the data has no such table.
int EstimateJpegQuality(const QByteArray& data);

// The size of a JPEG that can be decoded at a reduced scale: a colour (YCbCr) or grey picture
// standing upright (no orientation to apply) within the decoding cap. Invalid otherwise, and
// for anything that is no JPEG.
QSize ReducibleJpegSize(const QByteArray& data);
// The JPEG decoded at `eighths`/8 of its size (1 to 8) by scaling in the DCT, which skips most
// of the work of the full picture: ceil(width * eighths / 8) x ceil(height * eighths / 8). The
// usual kind of file at half its size or less goes to the decoder that splits its entropy
// decoding between two threads, any other to libjpeg. A null image for data that
// ReducibleJpegSize refuses or that is damaged.
QImage DecodeReducedJpeg(const QByteArray& data, int eighths);

} // namespace kvc::imaging
