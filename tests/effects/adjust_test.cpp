/*
 * Checks the colour adjustments, first by calling Adjusted directly on a gradient and on small
 * flat images, then through the dialogs that drive them. The dialog tests share one
 * TProgramSettings between dialogs, set values and then call the preview and OK methods in turn.
 * They read back the applied flag, the count of whole-picture computations, the progress bar's
 * values and what was written into the settings. An empty mask and rectangle leave the whole
 * picture to adjust.
 */
#include "effects/adjust.h"
#include "effects/forms/adjust_color.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kvc;

namespace {

// Red is 4x, green 5y and blue 2(x + y), each mod 256. At the default 64 x 48 no channel wraps, so
// pixel (16, 0) has red 64 and (0, 10) green 50; at 400 x 300 the values wrap.
QImage Gradient(int w = 64, int h = 48) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x + y) * 2 % 256));
    return img;
}

} // namespace

TEST(Adjust, NeutralValuesChangeNothingAndEachOperationDoesItsPart) {
    const QImage img = Gradient();
    for (Adjustment kind :
         {Adjustment::BCG, Adjustment::HSL, Adjustment::RGB, Adjustment::SharpenBlur})
        EXPECT_EQ(Adjusted(img, kind, NeutralValues(kind)), img) << int(kind);
    // Gamma 100 stands for 1.0, so 99 is already a change. SharpenBlur counts as neutral with its
    // first value 0, even when the other two are 5.
    EXPECT_TRUE(IsNeutral(Adjustment::BCG, {0, 0, 100}));
    EXPECT_FALSE(IsNeutral(Adjustment::BCG, {0, 0, 99}));
    EXPECT_TRUE(IsNeutral(Adjustment::SharpenBlur, {0, 5, 5}));

    // RGB values are offsets added per channel: red 0 + 300 clamps to 255, and green 50 at (0, 10)
    // minus 20 gives 30.
    const QImage brighter = Adjusted(img, Adjustment::RGB, {300, -20, 0});
    EXPECT_EQ(qRed(brighter.pixel(0, 0)), 255) << "clamped";
    EXPECT_EQ(qGreen(brighter.pixel(0, 10)), 30);
    const QImage gamma = Adjusted(img, Adjustment::BCG, {0, 0, 200});
    EXPECT_GT(qRed(gamma.pixel(16, 0)), qRed(img.pixel(16, 0))) << "gamma 2 lightens mid tones";
    // Red 32 at (8, 0) and 224 at (56, 0) lie on either side of the middle, so contrast has to
    // push them apart.
    const QImage contrast = Adjusted(img, Adjustment::BCG, {0, 50, 100});
    EXPECT_LT(qRed(contrast.pixel(8, 0)), qRed(img.pixel(8, 0))) << "darks darker";
    EXPECT_GT(qRed(contrast.pixel(56, 0)), qRed(img.pixel(56, 0))) << "lights lighter";
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    // A flat red has a single hue, so after the shift the result must be mostly green with little
    // red left.
    const QRgb shifted = Adjusted(red, Adjustment::HSL, {67, 0, 0}).pixel(1, 1); // +120°
    EXPECT_GT(qGreen(shifted), 150);
    EXPECT_LT(qRed(shifted), 60);

    // The vector path (four pixels at a time) and the one-by-one rest give the same colours.
    QImage row(9, 1, QImage::Format_RGB32);
    const QRgb colours[3] = {qRgb(200, 40, 90), qRgb(10, 250, 130), qRgb(128, 128, 128)};
    for (QRgb c : colours) {
        row.fill(c);
        // Nine pixels make two groups of four for the vector path and one for the one-by-one path.
        // Comparing each pixel with pixel 0 therefore checks both paths against each other, for
        // three different colours.
        const QImage out = Adjusted(row, Adjustment::HSL, {-35, 20, -10});
        for (int x = 1; x < 9; ++x)
            EXPECT_EQ(out.pixel(x, 0), out.pixel(0, 0)) << x;
    }

    // A flat picture stays flat when sharpened; a dot spreads when blurred.
    QImage flat(20, 20, QImage::Format_RGB32);
    flat.fill(qRgb(90, 90, 90));
    EXPECT_EQ(Adjusted(flat, Adjustment::SharpenBlur, {10, 0, 0}), flat);
    QImage dot(21, 21, QImage::Format_RGB32);
    dot.fill(Qt::black);
    dot.setPixel(10, 10, qRgb(255, 255, 255));
    const QImage blurred = Adjusted(dot, Adjustment::SharpenBlur, {-3, 0, 0});
    EXPECT_LT(qRed(blurred.pixel(10, 10)), 255);
    EXPECT_GT(qRed(blurred.pixel(12, 10)), 0);
    // (12, 10) and (10, 12) are both two pixels from the dot, so the blur must treat both
    // directions alike.
    EXPECT_NEAR(qRed(blurred.pixel(10, 12)), qRed(blurred.pixel(12, 10)), 1) << "alike both ways";

    // Only the selected pixels change.
    QImage mask(img.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            mask.setPixel(x, y, qRgb(255, 255, 255));
    // The mask is white only over the top-left 10 x 10 square. Pixel (5, 5) has blue 20, which +50
    // must change, while (20, 20) lies outside the mask.
    const QImage inside = Adjusted(img, Adjustment::RGB, {0, 0, 50}, mask);
    EXPECT_NE(inside.pixel(5, 5), img.pixel(5, 5));
    EXPECT_EQ(inside.pixel(20, 20), img.pixel(20, 20));
}

TEST(AdjustDialogs, EveryValuePanelShowsItsValueAtOpening) {
    TProgramSettings s(96);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    TAdjustColorBCG dialog(picture, QImage(), QRect(), QColor(Qt::gray), s);
    EXPECT_EQ(dialog.BrightText->text(), "0") << "a slider left at 0 shows it too";
    EXPECT_EQ(dialog.ContrastText->text(), "0");
    EXPECT_EQ(dialog.GammaText->text(), "1.0");
}

TEST(AdjustDialogs, KeepSettingsNeutralOkCachedPreviewAndSelection) {
    TProgramSettings s;
    s.BCGKeepSettings = true;
    // LastGamma is stored at ten times the slider value. So 1500 opens the slider at 150, shown as
    // 1.5, and the neutral slider value 100 is stored back as 1000.
    s.LastGamma = 1500;
    const QImage picture = Gradient(400, 300);
    {
        TAdjustColorBCG dialog(picture, QImage(), QRect(), QColor(Qt::gray), s);
        EXPECT_EQ(dialog.GammaSlide->value(), 150);
        EXPECT_EQ(dialog.GammaText->text(), "1.5");
        // The thumbnail is 200 wide with the aspect kept: a 400 x 300 picture halves to 200 x 150.
        EXPECT_EQ(dialog.afterThumbnail().size(), QSize(200, 150));
        dialog.setValues({0, 0, 100});
        dialog.BntOKClick();
        EXPECT_FALSE(dialog.applied()) << "neutral: nothing changes";
        EXPECT_EQ(s.LastGamma, 1000) << "the kept values are stored still";
    }
    {
        int shown = 0, restored = 0;
        TAdjustColorRGB dialog(picture, QImage(), QRect(), QColor(Qt::gray), s);
        // showOnEditor receives a picture while the preview is held and null on release, so the
        // two counters tell the calls apart.
        dialog.showOnEditor = [&](const QImage* image) { image ? ++shown : ++restored; };
        dialog.setValues({40, 0, 0});
        // Two presses with unchanged values compute the whole picture only once; the second press
        // and the OK both reuse that result.
        dialog.PreviewPressed();
        dialog.PreviewReleased();
        dialog.PreviewPressed();
        dialog.PreviewReleased();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(restored, 2);
        EXPECT_EQ(dialog.fullComputations(), 1) << "the held preview's result is cached";
        dialog.ChkKeepSettings->setChecked(false);
        dialog.BntOKClick();
        EXPECT_EQ(dialog.fullComputations(), 1) << "and reused by OK";
        ASSERT_TRUE(dialog.applied());
        // Red at (0, 0) of the gradient is 0, so +40 gives 40.
        EXPECT_EQ(qRed(dialog.result().pixel(0, 0)), 40);
        EXPECT_EQ(s.LastRed, 0) << "not kept: the neutral value is stored";
        EXPECT_FALSE(s.RGBKeepSettings);
    }
    {
        QImage mask(picture.size(), QImage::Format_Grayscale8);
        mask.fill(0);
        const QRect box(100, 100, 80, 40);
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                mask.setPixel(x, y, qRgb(255, 255, 255));
        // The mask is white over the box from (100, 100) to (179, 139), and the same box is passed
        // as the selection. (140, 120) lies inside it and (10, 10) outside.
        TSharpenBlur dialog(picture, mask, box, QColor(Qt::gray), s);
        // The 80 x 40 box grows 2.5 times to 200 x 100.
        EXPECT_EQ(dialog.afterThumbnail().size(), QSize(200, 100)) << "the selection's box";
        dialog.setValues({-4, 0, 0});
        dialog.BntOKClick();
        ASSERT_TRUE(dialog.applied());
        EXPECT_EQ(dialog.result().pixel(10, 10), picture.pixel(10, 10)) << "outside unchanged";
        EXPECT_NE(dialog.result().pixel(140, 120), picture.pixel(140, 120));
    }
}

TEST(AdjustDialogs, ProgressShowsWhileTheWholePictureIsComputedAndStepsForACachedResult) {
    TProgramSettings s;
    const QImage picture = Gradient(400, 300);
    TAdjustColorHSL dialog(picture, QImage(), QRect(), QColor(Qt::gray), s);
    EXPECT_EQ(dialog.size(), QSize(433, 380));
    // The window must be exposed before isVisible on the progress bar can report true.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    std::vector<int> steps;
    bool alwaysShown = true;
    // Every value the bar takes is recorded, and alwaysShown turns false if any value arrives
    // while the bar is hidden.
    QObject::connect(dialog.PBar, &QProgressBar::valueChanged, [&](int value) {
        steps.push_back(value);
        alwaysShown = alwaysShown && dialog.PBar->isVisible();
    });
    dialog.setValues({30, 0, 0});
    dialog.PreviewPressed();
    dialog.PreviewReleased();
    EXPECT_TRUE(alwaysShown) << "the bar shows while the picture is computed";
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), 100);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_GE(steps.size(), 3u) << "it moves during the work, not only at its end";
    EXPECT_FALSE(dialog.PBar->isVisible()) << "and goes afterwards";

    steps.clear();
    // OK with unchanged values reuses the held preview's result, yet the bar still runs through a
    // fixed sequence of values.
    dialog.BntOKClick();
    EXPECT_EQ(dialog.fullComputations(), 1);
    EXPECT_EQ(steps, (std::vector<int>{0, 20, 35, 75, 90, 100})) << "a cached result steps";

    TSharpenBlur sharpen(picture, QImage(), QRect(), QColor(Qt::gray), s);
    EXPECT_EQ(sharpen.size(), QSize(433, 308));
}
