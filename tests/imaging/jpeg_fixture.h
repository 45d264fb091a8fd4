#pragma once
// Pictures and JPEG files for the tests of the reduced decoders.

#include <QByteArray>
#include <QImage>

namespace kvc::testing_support {

// A smooth picture with detail in every channel: ramps of red and green, waves of blue.
QImage Photo(int w, int h);

// The largest difference of any channel between a decode at `eighths`/8 of the size and the
// whole decode averaged over the area each reduced pixel stands for (8/eighths pixels across,
// pixels partly inside weighted by how much is).
int LargestDifference(const QImage& reduced, const QImage& whole, int eighths);

// `picture` written by libjpeg with the given luma sampling factors (chroma at 1 x 1), restart
// interval in MCUs (0: none), and the other choices a file may make.
struct JpegChoices {
    int h = 2, v = 2;
    int restartInterval = 0;
    bool grey = false;
    bool progressive = false;
    bool arithmetic = false;
    bool rgb = false; // colours stored as R, G, B instead of Y, Cb, Cr
    int quality = 90;
};
QByteArray EncodeWithLibjpeg(const QImage& picture, const JpegChoices& choices);

} // namespace kvc::testing_support
