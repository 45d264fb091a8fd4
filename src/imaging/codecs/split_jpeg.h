#pragma once
// A reduced-scale decoder for the usual kind of JPEG (baseline Huffman coding, 8-bit samples,
// grey or YCbCr, sampling factors 1 or 2, one interleaved scan) that shares the entropy
// decoding between two threads even when the file has no restart markers: the second thread
// starts in the middle of the coded data and decodes on speculation until its block
// boundaries meet those of the first thread, whose work then ends there. The coded data must
// be read bit by bit from its start at any scale, so this halves the part of a reduced decode
// that scaling in the DCT cannot shorten.

#include <QByteArray>
#include <QImage>

namespace kvc::imaging {

// The picture at `eighths`/8 (1, 2, 3 or 4) of its size, ceil(width * eighths / 8) x
// ceil(height * eighths / 8), each pixel the mean of the area of the block it stands for;
// decoded on `threads` (1 or 2) threads. A null image for a file of another kind or a damaged
// one, which the caller then leaves to libjpeg.
QImage DecodeSplitJpeg(const QByteArray& data, int eighths, int threads = 2);

} // namespace kvc::imaging
