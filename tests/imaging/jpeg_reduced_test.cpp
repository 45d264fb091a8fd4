// JPEGs decoded at a reduced scale: the size, the pixels against the whole decode averaged
// down, grey pictures, and the files that must take the whole decode instead (turned by their
// orientation, damaged, no JPEG).
#include "imaging/codecs/jpeg.h"

#include "exif_fixture.h"
#include "jpeg_fixture.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::imaging;
using namespace kvc::testing_support;

namespace {

// Writes through the toolkit's JPEG writer into memory, not through the fixture's libjpeg encoder.
QByteArray Jpeg(const QImage& picture, int quality = 95) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return bytes;
}

} // namespace

TEST(ReducedJpeg, SizesAndPixelsFollowTheWholeDecode) {
    const struct {
        // rw and rh are the sides times eighths/8 rounded up: 101 × 2/8 = 25.25 → 26, 51 × 2/8 =
        // 12.75 → 13, and 333 × 3/8 = 124.875 → 125.
        int w, h, eighths, rw, rh;
    } cases[] = {{160, 96, 8, 160, 96}, {160, 96, 4, 80, 48},    {101, 51, 2, 26, 13},
                 {640, 480, 1, 80, 60}, {640, 480, 3, 240, 180}, {333, 101, 3, 125, 38},
                 {160, 96, 6, 120, 72}};
    for (const auto& c : cases) {
        const QByteArray file = Jpeg(Photo(c.w, c.h));
        EXPECT_EQ(ReducibleJpegSize(file), QSize(c.w, c.h));
        const QImage reduced = DecodeReducedJpeg(file, c.eighths);
        ASSERT_EQ(reduced.size(), QSize(c.rw, c.rh)) << c.w << " at " << c.eighths << "/8";
        QImage whole;
        ASSERT_TRUE(whole.loadFromData(file, "JPG"));
        // The reduced decode may stray by at most 8 in any channel from the averaged whole decode.
        EXPECT_LE(LargestDifference(reduced, whole, c.eighths), 8)
            << c.w << "x" << c.h << " at " << c.eighths << "/8";
    }
}

TEST(ReducedJpeg, GreyPicturesStayGrey) {
    QImage grey = Photo(64, 64).convertToFormat(QImage::Format_Grayscale8);
    const QImage reduced = DecodeReducedJpeg(Jpeg(grey), 4);
    ASSERT_EQ(reduced.size(), QSize(32, 32));
    // Samples every seventh pixel (0, 7, 14, 21, 28 on each axis).
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 32; x += 7) {
            const QRgb c = reduced.pixel(x, y);
            EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << "," << y;
        }
}

TEST(ReducedJpeg, FilesThatNeedTheWholeDecodeAreRefused) {
    const QByteArray upright = Jpeg(Photo(64, 48));
    // An EXIF orientation of 6 asks for a quarter turn, so the reduced path must refuse the file.
    const QByteArray turned =
        WithExif(upright, [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t(6); });
    const QByteArray large = Jpeg(Photo(640, 480));
    // Cutting keeps the header, so the size is still read and a picture still comes back.
    const QByteArray truncated = large.left(large.size() * 2 / 3);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Photo(8, 8).save(&buffer, "PNG");
    const struct {
        const char* what;
        QByteArray data;
        bool sized;
    } cases[] = {{"turned by its orientation", turned, false},
                 {"no JPEG", png, false},
                 {"empty", QByteArray(), false},
                 {"only a start marker", QByteArray("\xFF\xD8\xFF\xE0", 4), false},
                 {"cut after two thirds of its data", truncated, true}};
    for (const auto& c : cases) {
        // Only the cut file gives a valid size; the rest give an invalid QSize.
        EXPECT_EQ(ReducibleJpegSize(c.data).isValid(), c.sized) << c.what;
        const QImage reduced = DecodeReducedJpeg(c.data, 4);
        // A cut file decodes as far as its data goes, as the whole decode does; nothing fails.
        EXPECT_EQ(!reduced.isNull(), c.sized) << c.what;
    }
    // Scales outside 1 to 8 eighths give a null picture even for a good file.
    for (const int eighths : {0, 9, -1})
        EXPECT_TRUE(DecodeReducedJpeg(upright, eighths).isNull()) << "only 1 to 8 eighths";
}
