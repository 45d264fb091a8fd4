/*
 * Makes the pictures, JPEG files and error measure used by the tests of reduced-scale JPEG
 * decoding. Photo draws a smooth RGB32 picture. EncodeWithLibjpeg writes any picture through
 * libjpeg into memory, with the sampling, restart, coding and colour choices given.
 * LargestDifference checks a reduced decode against the whole decode averaged down. The functions
 * share no state, and each call stands alone.
 */
#include "jpeg_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio> // jpeglib.h needs FILE declared
#include <cstdlib>
#include <jpeglib.h>

namespace kvc::testing_support {

QImage Photo(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y,
                             qRgb((x * 255) / w, (y * 255) / h,
                                  int(128 + 100 * std::sin(x / 7.0) * std::cos(y / 5.0))));
    return picture;
}

int LargestDifference(const QImage& reduced, const QImage& whole, int eighths) {
    // The number of whole pixels one reduced pixel spans across: eighths 3 gives 8/3 ≈ 2.667.
    const double side = 8.0 / eighths;
    // How much of whole pixel i lies within [from, to).
    auto overlap = [](int i, double from, double to) {
        // With i = 2 and [2.667, 5.333): min(3, 5.333) − max(2, 2.667) = 0.333 of the pixel
        // counts.
        return std::max(0.0, std::min<double>(i + 1, to) - std::max<double>(i, from));
    };
    int worst = 0;
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x) {
            // At the right edge the span is cut to the picture: width 101 at 2/8 gives side 4, and
            // pixel 25 covers [100, 101) instead of [100, 104).
            const double x0 = x * side, x1 = std::min<double>(whole.width(), (x + 1) * side);
            const double y0 = y * side, y1 = std::min<double>(whole.height(), (y + 1) * side);
            double sum[3] = {0, 0, 0}, weight = 0;
            // Runs from the floor of the start to the ceiling of the end, so pixels only partly
            // inside are visited and then weighted by overlap.
            for (int j = int(y0); j < int(std::ceil(y1)); ++j)
                for (int i = int(x0); i < int(std::ceil(x1)); ++i) {
                    const double w = overlap(i, x0, x1) * overlap(j, y0, y1);
                    const QRgb c = whole.pixel(i, j);
                    sum[0] += w * qRed(c), sum[1] += w * qGreen(c), sum[2] += w * qBlue(c);
                    weight += w;
                }
            const QRgb r = reduced.pixel(x, y);
            for (int k = 0; k < 3; ++k) {
                const int channel = k == 0 ? qRed(r) : k == 1 ? qGreen(r) : qBlue(r);
                // The difference against the weighted mean is truncated toward zero before it is
                // kept.
                worst = std::max(worst, int(std::abs(channel - sum[k] / weight)));
            }
        }
    return worst;
}

QByteArray EncodeWithLibjpeg(const QImage& picture, const JpegChoices& choices) {
    // Packed 1- or 3-byte pixels, so each scanline matches the input_components given to libjpeg
    // below.
    const QImage rows =
        picture.convertToFormat(choices.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg grows the buffer with malloc while it writes, which is why it is released with
    // std::free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rows.width());
    info.image_height = JDIMENSION(rows.height());
    info.input_components = choices.grey ? 1 : 3;
    info.in_color_space = choices.grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so that must be set first; quality, colour space and
    // sampling must follow, or the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, choices.quality, TRUE);
    // Keeps R, G, B as stored components with no YCbCr conversion, so the sampling below is not
    // applied.
    if (choices.rgb)
        jpeg_set_colorspace(&info, JCS_RGB);
    if (!choices.grey && !choices.rgb) {
        // Only luma is sampled up; chroma at 1 × 1 gives 4:2:0 with the default 2 × 2.
        info.comp_info[0].h_samp_factor = choices.h;
        info.comp_info[0].v_samp_factor = choices.v;
        for (int c = 1; c < 3; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    info.restart_interval = unsigned(choices.restartInterval);
    info.arith_code = choices.arithmetic ? TRUE : FALSE;
    if (choices.progressive)
        jpeg_simple_progression(&info);
    // TRUE writes the full set of tables into the file.
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // JSAMPROW is non-const, while libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<uchar*>(rows.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the libjpeg buffer is freed.
    const QByteArray file(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return file;
}

} // namespace kvc::testing_support
