// The reduced decoder that shares its entropy decoding between two threads: two threads give
// exactly the pixels of one, whatever the sampling, the size and the restart markers; both
// follow the whole decode averaged down; other kinds of file and damaged ones are left to
// libjpeg.
#include "imaging/codecs/split_jpeg.h"

#include "jpeg_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvc::imaging;
using namespace kvc::testing_support;

TEST(SplitJpeg, TwoThreadsGiveThePixelsOfOneAndFollowTheWholeDecode) {
    struct Case {
        std::string name;
        QSize size;
        JpegChoices choices;
        int eighths;
    };
    const std::vector<Case> cases = {
        {"4:2:0 at a half", {640, 480}, {}, 4},
        {"4:4:4 at a half", {640, 480}, {1, 1}, 4},
        {"4:2:2 at a quarter", {640, 480}, {2, 1}, 2},
        {"chroma halved down only, at a half", {480, 640}, {1, 2}, 4},
        {"4:2:0 at an eighth", {1024, 768}, {}, 1},
        {"grey at a quarter", {640, 480}, {.grey = true}, 2},
        {"an odd size", {333, 257}, {}, 4},
        {"restart every 7 MCUs", {640, 480}, {.restartInterval = 7}, 4},
        {"restart after every MCU, 4:4:4", {640, 480}, {1, 1, 1}, 2},
        {"4:2:0 at three eighths", {640, 480}, {}, 3},
        {"4:4:4 at three eighths", {640, 480}, {1, 1}, 3},
        {"4:2:2 at three eighths, an odd size", {333, 257}, {2, 1}, 3},
        {"chroma halved down only, at three eighths", {480, 640}, {1, 2}, 3},
        {"grey at three eighths", {640, 480}, {.grey = true}, 3},
    };
    for (const Case& c : cases) {
        const QImage picture = Photo(c.size.width(), c.size.height());
        const QByteArray file = EncodeWithLibjpeg(picture, c.choices);
        const QImage one = DecodeSplitJpeg(file, c.eighths, 1);
        const QImage two = DecodeSplitJpeg(file, c.eighths, 2);
        const int e = c.eighths;
        ASSERT_EQ(one.size(), QSize((c.size.width() * e + 7) / 8, (c.size.height() * e + 7) / 8))
            << c.name;
        EXPECT_TRUE(one == two) << c.name;
        QImage whole;
        ASSERT_TRUE(whole.loadFromData(file, "JPG")) << c.name;
        EXPECT_LE(LargestDifference(two, whole, e), 8) << c.name;
    }
}

TEST(SplitJpeg, OtherKindsOfFileAreLeftToLibjpeg) {
    const QImage picture = Photo(320, 240);
    struct Case {
        const char* name;
        QByteArray file;
        int eighths;
    } cases[] = {
        {"progressive", EncodeWithLibjpeg(picture, {.progressive = true}), 4},
        {"arithmetic coding", EncodeWithLibjpeg(picture, {.arithmetic = true}), 4},
        {"colours as R, G, B", EncodeWithLibjpeg(picture, {.rgb = true}), 4},
        {"the whole size", EncodeWithLibjpeg(picture, {}), 8},
        {"more than half", EncodeWithLibjpeg(picture, {}), 5},
        {"no JPEG", QByteArray("GIF89a, not at all a JPEG"), 4},
        {"empty", QByteArray(), 4},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(DecodeSplitJpeg(c.file, c.eighths, 2).isNull()) << c.name;
}

TEST(SplitJpeg, DamagedDataIsRefusedOrDecodedNeverACrash) {
    for (const JpegChoices& choices : {JpegChoices{}, JpegChoices{.restartInterval = 5}}) {
        const QByteArray file = EncodeWithLibjpeg(Photo(640, 480), choices);
        // Cut short: the last MCUs have no data, which libjpeg fills in as it can.
        EXPECT_TRUE(DecodeSplitJpeg(file.left(file.size() / 2), 4, 2).isNull());
        // Bytes overwritten here and there in the coded data: refused, or a picture of the size.
        for (int at = file.size() / 5; at < file.size() - 4; at += file.size() / 7) {
            QByteArray damaged = file;
            damaged[at] = char(damaged[at] ^ 0x5A);
            damaged[at + 1] = char(0xFF);
            for (int threads : {1, 2}) {
                const QImage picture = DecodeSplitJpeg(damaged, 4, threads);
                EXPECT_TRUE(picture.isNull() || picture.size() == QSize(320, 240)) << at;
            }
        }
    }
}
