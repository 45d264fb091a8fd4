/*
 * Checks that LoadCustomCursors prepares the custom pointers and MakeCustomCursor builds them:
 * Spot falls back to the standard arrow, and every other listed cursor is a 32 by 32 bitmap with
 * enough dark and light pixels and its hot spot inside the drawing.
 */
#include "base/custom_cursors.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace kvc;

TEST(CustomCursors, EachIsDrawnWithItsHotSpotOnTheShape) {
    LoadCustomCursors();
    EXPECT_EQ(MakeCustomCursor(CustomCursor::Spot).shape(), Qt::ArrowCursor);
    for (CustomCursor c : {CustomCursor::OpenHand, CustomCursor::CloseHand, CustomCursor::Magnifier,
                           CustomCursor::Pen, CustomCursor::HourGlass, CustomCursor::FreeHand,
                           CustomCursor::Swallow, CustomCursor::Cross, CustomCursor::Zoom}) {
        const QCursor cursor = MakeCustomCursor(c);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << int(c);
        const QImage picture = cursor.pixmap().toImage();
        ASSERT_EQ(picture.size(), QSize(32, 32)) << int(c);
        // Only nearly opaque pixels count: dark means a grey level below 60, light above 200, and
        // each needs more than 20 pixels to pass.
        int dark = 0, light = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb px = picture.pixel(x, y);
                if (qAlpha(px) > 200 && qGray(px) < 60)
                    ++dark;
                if (qAlpha(px) > 200 && qGray(px) > 200)
                    ++light;
            }
        EXPECT_GT(dark, 20) << "a black shape, " << int(c);
        EXPECT_GT(light, 20) << "with white around or inside it, " << int(c);
        // The hot spot lies within the drawing, so a click lands where the pointer seems to
        // point.
        const QPoint hot = cursor.hotSpot();
        // The bounding box of all pixels with any alpha; the hot spot must lie in this box, not
        // necessarily on a drawn pixel.
        QRect drawn;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(picture.pixel(x, y)) > 0)
                    drawn |= QRect(x, y, 1, 1);
        const bool onShape = drawn.contains(hot);
        EXPECT_TRUE(onShape) << int(c);
    }
    EXPECT_EQ(MakeCustomCursor(CustomCursor::Pen).hotSpot(), QPoint(2, 30)) << "the pen's tip";
}
