// EXIF read from a photograph's bytes: the fields the viewer shows, and files without EXIF or
// with damaged EXIF, which give nothing and never fail.
#include "imaging/exif.h"

#include "exif_fixture.h"

#include <QBuffer>
#include <QImage>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::testing_support;

namespace {

// Encoded by Qt's own JPEG writer, so the bytes carry no EXIF block.
QByteArray PlainJpeg() {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(90, 120, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

} // namespace

TEST(Exif, ThePanelsFieldsAreRead) {
    // exiv2 writes these fields into the JPEG, independently of the reader under test.
    const QByteArray photo = WithExif(PlainJpeg(), [](Exiv2::ExifData& e) {
        e["Exif.Image.Make"] = "Canon";
        e["Exif.Image.Model"] = "Canon EOS 5D";
        e["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        e["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        e["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        e["Exif.Photo.MaxApertureValue"] = Exiv2::URational(3, 1);
        e["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
        e["Exif.Photo.ExposureProgram"] = uint16_t(3);
        e["Exif.Photo.Flash"] = uint16_t(89);
        e["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        e["Exif.Photo.MeteringMode"] = uint16_t(5);
        e["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    });
    const ExifSummary s = ReadExifSummary(photo);
    EXPECT_EQ(s.make, "Canon");
    EXPECT_EQ(s.model, "Canon EOS 5D");
    EXPECT_EQ(s.dateTime, "2024:05:06 07:08:09");
    // The rational 1/250 must come back as the decimal 0.004.
    EXPECT_NEAR(s.exposureTime, 0.004, 1e-9);
    EXPECT_NEAR(s.fNumber, 2.8, 1e-6);
    ASSERT_TRUE(s.maxAperture.has_value());
    EXPECT_NEAR(*s.maxAperture, 3, 1e-9);
    // A signed rational: -1/3 must keep its sign.
    EXPECT_NEAR(s.exposureBias, -1.0 / 3, 1e-6);
    EXPECT_EQ(s.exposureProgram, 3);
    EXPECT_EQ(s.flash, 89);
    EXPECT_NEAR(s.focalLength, 50, 1e-9);
    EXPECT_EQ(s.meteringMode, 5);
    EXPECT_EQ(s.iso, 400);
    // Each NUL between words becomes a space, and trailing NULs are dropped, so the 11 bytes
    // become "Canon EOS".
    EXPECT_EQ(CleanExifText(QByteArray("Canon\0EOS\0\0", 11)), "Canon EOS");
}

TEST(Exif, NoneOrDamagedGivesNothing) {
    const ExifSummary none = ReadExifSummary(PlainJpeg());
    EXPECT_TRUE(none.make.isEmpty());
    // Absent numeric fields read as -1. The optional field stays empty instead of holding 0.
    EXPECT_EQ(none.flash, -1);
    EXPECT_FALSE(none.maxAperture.has_value());
    // A damaged EXIF block: a JPEG whose APP1 claims more than it holds, and plain garbage.
    QByteArray damaged = PlainJpeg();
    // The segment is inserted after the first two bytes, so it is the first one a reader meets.
    // Its declared length exceeds the bytes that follow.
    damaged.insert(2, QByteArray("\xff\xe1\x7f\xff"
                                 "Exif\0\0II*\0\x08\0\0\0\xff\xff",
                                 22));
    EXPECT_TRUE(ReadExifSummary(damaged).make.isEmpty());
    // 5000 bytes of one repeated value, with no image structure at all, must also give an empty
    // summary.
    EXPECT_TRUE(ReadExifSummary(QByteArray(5000, '\x42')).make.isEmpty());
    EXPECT_TRUE(ReadExifSummary(QByteArray()).make.isEmpty());
}
