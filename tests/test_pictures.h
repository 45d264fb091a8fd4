#pragma once
// Pictures the tests build: content in which every pixel is a random colour, so that any shift
// or misplaced block shows in the pixels.

#include <QImage>
#include <QRandomGenerator>

namespace kvc::testing_support {

inline QImage Noise(int w, int h, quint32 seed = 7) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

} // namespace kvc::testing_support
