/*
 * Checks the pixel operations on tiny uniform pictures whose expected colours are worked out by
 * hand, then compares the quarter turns against the toolkit's own transform on larger sizes. Each
 * effect takes the picture and a mask; a null mask makes the whole test picture change.
 * SelectionMask turns an outline into that mask, which Negative, CopySelection and ClearSelection
 * then follow, while ApplySepia takes a plain rectangle.
 */
#include "imaging/ops.h"

#include <QPainterPath>
#include <QTransform>

#include <gtest/gtest.h>

using namespace kvc::imaging;

namespace {

QImage Filled(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage img(size, format);
    img.fill(colour);
    return img;
}

} // namespace

TEST(Ops, ColoursOfTheEffects) {
    struct Case {
        const char* what;
        QRgb in;
        // Same signature as the effects: the picture changed in place and a mask.
        void (*op)(QImage&, const QImage&);
        QRgb out;
    };
    for (const Case& c : std::vector<Case>{
             {"grey (21 R + 71 G + 8 B) / 100", qRgb(100, 150, 200), GreyScale,
              qRgb(143, 143, 143)},
             {"negative", qRgb(10, 200, 255), Negative, qRgb(245, 55, 0)},
         }) {
        QImage img = Filled({3, 2}, c.in);
        c.op(img, QImage());
        EXPECT_EQ(img.pixel(2, 1), c.out) << c.what;
    }
    EXPECT_EQ(SepiaOf(qRgb(255, 255, 255)), qRgb(255, 230, 160)) << "white: (255, 230, 160)";
    // Black does not stay black under sepia: it comes out as (8, 8, 8).
    EXPECT_EQ(SepiaOf(qRgb(0, 0, 0)), qRgb(8, 8, 8));
}

TEST(Ops, SelectionsLimitTheChange) {
    // An ellipse selection: negative touches only its inside; sepia tints its whole box.
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0, 0, 10, 10));
    QImage img = Filled({20, 10}, qRgb(100, 100, 100));
    // The mask is rasterised at the picture's size, so it lines up with its pixels.
    const QImage mask = SelectionMask(ellipse, img.size());
    Negative(img, mask);
    // 255 − 100 = 155 inside the curve.
    EXPECT_EQ(img.pixel(5, 5), qRgb(155, 155, 155)) << "inside the ellipse";
    EXPECT_EQ(img.pixel(0, 0), qRgb(100, 100, 100)) << "box corner outside the ellipse";
    EXPECT_EQ(img.pixel(15, 5), qRgb(100, 100, 100)) << "outside the box";

    QImage sep = Filled({20, 10}, qRgb(255, 255, 255));
    // A rectangle, not the ellipse mask, so every pixel of the box is tinted.
    ApplySepia(sep, QRect(0, 0, 10, 10));
    EXPECT_EQ(sep.pixel(0, 0), qRgb(255, 230, 160)) << "the box corner too";
    EXPECT_EQ(sep.pixel(15, 5), qRgb(255, 255, 255));

    // Copies the box out and whitens whatever lies outside the mask.
    const QImage box = CopySelection(Filled({20, 10}, qRgb(1, 2, 3)), QRect(0, 0, 10, 10), mask);
    EXPECT_EQ(box.size(), QSize(10, 10));
    EXPECT_EQ(box.pixel(0, 0), qRgb(255, 255, 255)) << "outside the outline: white";
    EXPECT_EQ(box.pixel(5, 5), qRgb(1, 2, 3));
}

TEST(Ops, ClearingLeavesWhiteOrAHole) {
    // A 2 × 2 square at (1, 1) covers pixels (1,1), (2,1), (1,2) and (2,2).
    const QImage mask = SelectionMask(
        [] {
            QPainterPath p;
            p.addRect(QRectF(1, 1, 2, 2));
            return p;
        }(),
        {4, 4});
    QImage opaque = Filled({4, 4}, qRgb(9, 9, 9));
    ClearSelection(opaque, mask);
    EXPECT_EQ(opaque.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(9, 9, 9));
    QImage alpha = Filled({4, 4}, qRgba(9, 9, 9, 255), QImage::Format_ARGB32);
    ClearSelection(alpha, mask);
    // With an alpha channel the cleared pixels turn fully transparent instead of opaque white.
    EXPECT_EQ(alpha.pixel(2, 2), qRgba(255, 255, 255, 0)) << "a transparent white hole";
    EXPECT_EQ(qAlpha(alpha.pixel(3, 3)), 255);
}

TEST(Ops, RotationsAndFlipsMoveThePixels) {
    // Red holds x and green holds y, so each pixel tells where it came from after a move.
    QImage img(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.setPixel(x, y, qRgb(x, y, 0));
    const QImage left = RotateLeft(img), right = RotateRight(img);
    ASSERT_EQ(left.size(), QSize(2, 3));
    // Turning 3 × 2 gives 2 × 3.
    EXPECT_EQ(left.pixel(0, 0), qRgb(2, 0, 0)) << "the top-right corner comes to the top left";
    EXPECT_EQ(right.pixel(0, 0), qRgb(0, 1, 0)) << "the bottom-left corner comes to the top left";
    EXPECT_EQ(FlipHorizontally(img).pixel(0, 0), qRgb(2, 0, 0));
    EXPECT_EQ(FlipVertically(img).pixel(0, 0), qRgb(0, 1, 0));
}

TEST(Ops, BackgroundTransparencyFollowsTheRegionAndTheKeyColour) {
    const QRgb key = qRgb(17, 77, 177);
    QImage img = Filled({6, 4}, qRgb(50, 60, 70));
    img.setPixel(1, 1, key); // inside, yet of the key colour: transparent as well
    // The region covers columns 0 to 2; everything outside it turns transparent.
    const QImage out = BackgroundTransparency(img, QRegion(0, 0, 3, 4), key);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(out.pixel(4, 2)), 0) << "outside the region";
    // The alpha byte is masked off, so only the colour is compared, which must stay as it was.
    EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, qRgb(50, 60, 70) & 0xFFFFFFu);
}

TEST(Ops, QuarterTurnsOfLargerPicturesMatchTheToolkits) {
    // Sizes that leave rims beside the 4 x 4 blocks and the 64 x 64 tiles; a height divisible by
    // four takes the streaming stores.
    for (const QSize size : {QSize(67, 45), QSize(130, 129), QSize(131, 128), QSize(4, 4)}) {
        QImage img(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        // In the toolkit's y-down coordinates, rotate(90) is a clockwise turn, the same as
        // RotateRight.
        EXPECT_EQ(RotateRight(img), img.transformed(QTransform().rotate(90)))
            << size.width() << "x" << size.height();
        EXPECT_EQ(RotateLeft(img), img.transformed(QTransform().rotate(-90)))
            << size.width() << "x" << size.height();
    }
}
