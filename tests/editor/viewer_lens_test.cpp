// The viewer's lens and its opening of large pictures: the rules as tables, then the viewer
// itself (offscreen) showing the lens over the pixel under the pointer and a large JPEG from a
// reduced decode that gives way to the whole picture before any input acts.
#include "editor/image_view.h"
#include "editor/viewer/full_screen_preview.h"
#include "editor/viewer/picture_loading.h"
#include "editor/viewer/viewer_lens.h"
#include "editor/zoom_ladder.h"

#include "test_pictures.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace kvc;

// Settings 0 to 3 give 1.5, 2, 2.5 and 3; 4 and -1 fall back to 2.
TEST(ViewerLens, RatioAndMagnificationRules) {
    const double ratios[] = {1.5, 2, 2.5, 3, 2, 2};
    const int settings[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ViewerLensRatio(settings[i]), ratios[i]) << settings[i];

    // Each case gives picture pixels, the setting's ratio, the view's zoom in percent and the
    // magnification expected.
    const struct {
        qint64 pixels;
        double ratio, zoom, m;
    } cases[] = {
        {320 * 200, 2, 100, 2},       // a small picture: the setting's ratio
        {6'000'000, 3, 20, 1},        // six million pixels and more: no enlargement
        {3'000'000, 3, 70, 1.5},      // three million: at most 1.5
        {2'999'999, 3, 70, 3},        //
        {3'000'000, 3, 66, 1},        // 1.5 that would not enlarge the view: none
        {3'000'000, 3, 40, 1},        //
        {320 * 200, 1.5, 66.67, 1.5}, // 66.67 x 1.5 / 100 > 1
        {320 * 200, 1.5, 50, 1},      // the settings' 1.5 goes the same way
    };
    // 70 x 1.5 / 100 = 1.05 enlarges the view, so 1.5 holds; 66 x 1.5 / 100 = 0.99 does not, so 1.
    for (const auto& c : cases)
        EXPECT_EQ(LensMagnification(c.pixels, c.ratio, c.zoom), c.m)
            << c.pixels << " at " << c.zoom;

    // The third argument at or above the zoom means the whole picture is in view; 60.000001
    // against 60 still counts, so a tiny excess is tolerated.
    EXPECT_TRUE(LensAvailable(2, 100, 320));  // whole picture in view, ratio beyond the zoom
    EXPECT_FALSE(LensAvailable(2, 300, 320)); // zoomed beyond the ratio
    EXPECT_FALSE(LensAvailable(2, 100, 60));  // part of the picture out of view
    EXPECT_TRUE(LensAvailable(2, 60.000001, 60));
}

// Both sizes are multiplied by the ratio; halves go to the even neighbour.
TEST(ViewerLens, EnlargedSizeRoundsHalvesToEven) {
    EXPECT_EQ(EnlargedSize(QSize(3, 5), 1.5), QSize(4, 8)); // 4.5 -> 4, 7.5 -> 8
    EXPECT_EQ(EnlargedSize(QSize(320, 200), 2.5), QSize(800, 500));
}

// Each case expects the block: where the enlargement goes in the lens, and which rectangle of the
// enlargement is copied.
TEST(ViewerLens, WhatTheLensShows) {
    const QSize lens(200, 200);
    const struct {
        const char* what;
        QPoint pixel;
        QPointF anchor;
        QSize enlarged;
        bool whole;
        ViewerLensBlock block;
    } cases[] = {
        {"centred", {160, 100}, {0.5, 0.5}, {640, 400}, false, {{0, 0}, {220, 100, 200, 200}}},
        {"top-left corner: starts at the picture's edge",
         {10, 10},
         {0.5, 0.5},
         {640, 400},
         false,
         {{0, 0}, {0, 0, 200, 200}}},
        {"right edge: what is left of the picture",
         {315, 100},
         {0.5, 0.5},
         {640, 400},
         false,
         {{0, 0}, {530, 100, 110, 200}}},
        {"whole view, smaller picture: centred",
         {100, 50},
         {0.3, 0.4},
         {150, 120},
         true,
         {{25, 40}, {0, 0, 150, 120}}},
        {"whole view, larger picture: no gap at the far edge",
         {319, 199},
         {0.99, 0.99},
         {640, 400},
         true,
         {{0, 0}, {440, 200, 200, 200}}},
    };
    // Centred case: pixel (160, 100) at 2x is (320, 200), minus half the 200-pixel lens gives the
    // source corner (220, 100). At the right edge 630 - 100 = 530 leaves only 640 - 530 = 110
    // pixels. A 150 x 120 enlargement sits at ((200 - 150) / 2, (200 - 120) / 2) = (25, 40). The
    // last case clamps to 640 - 200 = 440 and 400 - 200 = 200.
    for (const auto& c : cases)
        EXPECT_EQ(ViewerLensSource(lens, 2, c.pixel, c.anchor, c.enlarged, c.whole), c.block)
            << c.what;
}

// Each case gives full size, shown size and the expected reduction in eighths.
TEST(ViewerOpening, ReductionKeepsAtLeastTheShownPixels) {
    const struct {
        QSize full, shown;
        int eighths;
    } cases[] = {{{6000, 4000}, {1620, 1080}, 3}, {{6000, 4000}, {700, 467}, 1},
                 {{6000, 4000}, {1500, 1000}, 2}, {{6000, 4000}, {1501, 1000}, 3},
                 {{6000, 4000}, {3000, 2000}, 4}, {{6000, 4000}, {3001, 1000}, 8},
                 {{6000, 4000}, {6000, 4000}, 8}, {{4001, 3}, {1000, 1}, 2}};
    // The smallest step whose reduced size still covers the shown size wins: 6000 x 2/8 = 1500 is
    // short of 1620, 3/8 gives 2250. Only 1 to 4 and 8 eighths occur: 3001 needs more than half,
    // so the whole picture. A height of 3 at 2/8 still counts as one row, so reduced sizes round
    // up.
    for (const auto& c : cases)
        EXPECT_EQ(ReducedEighthsFor(c.full, c.shown), c.eighths)
            << c.full.width() << " -> " << c.shown.width();
}

namespace {

// An offscreen viewer with a 200-pixel square lens at 2x and no smoothing, so lens pixels can be
// compared exactly.
struct ViewerRig {
    TProgramSettings settings{96};
    QTemporaryDir dir;
    std::unique_ptr<TFullScreenPreview> viewer;

    ViewerRig() {
        settings.MagnifierSize = 2; // 200 pixels
        settings.MagnifierShape = 0;
        settings.MagnifierRatio = 1; // 2x
        settings.SmoothMagnifier = false;
        // The 1024 x 768 rectangle the viewer is built with.
        viewer = std::make_unique<TFullScreenPreview>(settings, QRect(0, 0, 1024, 768));
        viewer->show(); // lays the view out
    }
    // The suffix of the name picks the format; 95 is the quality for JPEG.
    QString Save(const QImage& picture, const char* name) {
        const QString file = dir.filePath(name);
        picture.save(file, nullptr, 95);
        return file;
    }
    // Mouse events go to the view's viewport.
    QWidget* Viewport() { return viewer->ImageEnView1->viewport(); }
    // The quarter-pixel offset keeps the point inside the pixel's square, so truncating the view
    // position back to the picture does not fall on a neighbour.
    QPoint ViewOf(const QPoint& pixel) {
        const QPointF at = viewer->ImageEnView1->imageToView(QPointF(pixel) + QPointF(0.25, 0.25));
        return QPoint(int(at.x()), int(at.y()));
    }
};

// Colour gradients plus a sine ripple: smooth enough for JPEG, yet every column differs.
QImage Smooth(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y,
                             qRgb(x * 255 / w, y * 255 / h, int(128 + 90 * std::sin(x / 30.0))));
    return picture;
}

} // namespace

TEST(ViewerLensWindow, ShowsTheEnlargedPixelsUnderThePointerWhileHeld) {
    ViewerRig rig;
    const QImage picture = testing_support::Noise(320, 200);
    ASSERT_TRUE(rig.viewer->LoadFile(rig.Save(picture, "noise.png")));
    rig.viewer->BestFit();
    // 320 x 200 fits a 1024 x 768 view without scaling, so view and picture pixels line up.
    ASSERT_EQ(rig.viewer->ImageEnView1->zoom(), 100);
    const QPoint pixel(150, 90);
    QTest::mousePress(rig.Viewport(), Qt::LeftButton, {}, rig.ViewOf(pixel));
    ASSERT_TRUE(rig.viewer->LensShown());
    EXPECT_EQ(rig.viewer->Lens->size(), QSize(200, 200));
    // The lens is centred on the pointer: its top-left plus half its 200-pixel size.
    EXPECT_EQ(rig.viewer->Lens->geometry().topLeft() + QPoint(100, 100), rig.ViewOf(pixel));
    // The grabbed lens is RGB32; the alpha bits are set on the picture's pixels so the two
    // compare.
    const QImage lens = rig.viewer->Lens->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Each picture pixel is two lens pixels wide; the one under the pointer at the centre.
    for (int k : {-20, -3, 0, 1, 7, 40})
        EXPECT_EQ(lens.pixel(100 + 2 * k, 100),
                  picture.pixel(pixel.x() + k, pixel.y()) | 0xff000000)
            << k;
    // The lens lives only while the button is held.
    QTest::mouseRelease(rig.Viewport(), Qt::LeftButton, {}, rig.ViewOf(pixel));
    EXPECT_FALSE(rig.viewer->LensShown());

    // Ctrl held: the press zooms to a rectangle instead.
    QTest::mousePress(rig.Viewport(), Qt::LeftButton, Qt::ControlModifier, rig.ViewOf(pixel));
    EXPECT_FALSE(rig.viewer->LensShown());
    QTest::mouseRelease(rig.Viewport(), Qt::LeftButton, Qt::ControlModifier, rig.ViewOf(pixel));
    // Zoomed beyond the ratio: no lens.
    rig.viewer->ImageEnView1->setZoom(300);
    QTest::mousePress(rig.Viewport(), Qt::LeftButton, {}, QPoint(500, 400));
    EXPECT_FALSE(rig.viewer->LensShown());
}

TEST(ViewerLensWindow, ShiftDragPansAndTheRightButtonClosesOnReleaseEvenAfterADrag) {
    ViewerRig rig;
    // 3000 x 2000 at 100 % overflows the view, so there is room to pan.
    ASSERT_TRUE(rig.viewer->LoadFile(rig.Save(testing_support::Noise(3000, 2000), "big.png")));
    rig.viewer->ImageEnView1->setZoom(100);
    rig.viewer->show();
    QTest::mousePress(rig.Viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 300));
    QTest::mouseMove(rig.Viewport(), QPoint(200, 250));
    QTest::mouseRelease(rig.Viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 250));
    EXPECT_FALSE(rig.viewer->ImageEnView1->hasSelection()) << "the viewer has no selections";
    ASSERT_TRUE(rig.viewer->isVisible());

    // A right-button press, a drag and the release: the drag does not keep the window open.
    QTest::mousePress(rig.Viewport(), Qt::RightButton, {}, QPoint(300, 300));
    QTest::mouseMove(rig.Viewport(), QPoint(100, 100));
    QTest::mouseRelease(rig.Viewport(), Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_FALSE(rig.viewer->isVisible()) << "a right-button drag closes on release too";
    EXPECT_EQ(rig.viewer->result(), QDialog::Rejected);
}

TEST(ViewerLensWindow, LargePicturesShowTheirOwnPixels) {
    ViewerRig rig;
    // At six million pixels the magnification is 1, so the lens copies the picture's own pixels
    // one for one.
    const QImage picture = testing_support::Noise(3000, 2000); // six million pixels
    ASSERT_TRUE(rig.viewer->LoadFile(rig.Save(picture, "large.png")));
    rig.viewer->BestFit();
    const QPoint pixel(1500, 1000);
    QTest::mousePress(rig.Viewport(), Qt::LeftButton, {}, rig.ViewOf(pixel));
    ASSERT_TRUE(rig.viewer->LensShown());
    const QImage lens = rig.viewer->Lens->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // At best fit the scale is not whole, so the pixel under the pointer is read back through
    // viewToImage, not taken from the requested pixel.
    const QPointF at = rig.viewer->ImageEnView1->viewToImage(rig.ViewOf(pixel));
    const QPoint under(int(at.x()), int(at.y()));
    for (int k : {-50, 0, 1, 99})
        EXPECT_EQ(lens.pixel(100 + k, 100), picture.pixel(under.x() + k, under.y()) | 0xff000000)
            << k;
}

TEST(ViewerOpening, LargeJpegShowsAReducedDecodeThenTheWholePicture) {
    ViewerRig rig;
    const QString file = rig.Save(Smooth(2400, 1600), "photo.jpg");
    ASSERT_TRUE(rig.viewer->LoadFile(file));
    rig.viewer->BestFit();
    TImageView* view = rig.viewer->ImageEnView1;
    // 2400 x 1600 on a 1024 x 768 view: a 4/8 decode of 1200 x 800 covers the fit.
    EXPECT_EQ(view->image().size(), QSize(1200, 800)) << "half of the picture fills the view";
    // The size and the info line report the file, not the reduced decode.
    EXPECT_EQ(rig.viewer->PictureSize(), QSize(2400, 1600));
    EXPECT_TRUE(rig.viewer->Info_Attributes->text().startsWith("2400 x 1600"))
        << rig.viewer->Info_Attributes->text().toStdString();
    const double shownWidth = view->image().width() * view->zoom() / 100;
    const double fit = view->BestFitZoomFor(QSize(2400, 1600));
    // The zoom is doubled for the half-size image, so the shown width matches the whole picture at
    // its fit, within half a pixel.
    EXPECT_NEAR(shownWidth, 2400 * fit / 100, 0.5) << "shown as large as the whole picture's fit";

    // A key pressed before the whole picture arrived acts on the whole picture.
    QKeyEvent actualSize(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // The actual-size key makes the whole picture load before acting: full size and 100 %.
    QCoreApplication::sendEvent(view, &actualSize);
    EXPECT_EQ(view->image().size(), QSize(2400, 1600));
    EXPECT_EQ(view->zoom(), 100);
}

TEST(ViewerOpening, WholePictureReplacesTheReducedOneAtTheSameFit) {
    ViewerRig rig;
    ASSERT_TRUE(rig.viewer->LoadFile(rig.Save(Smooth(2400, 1600), "photo.jpg")));
    rig.viewer->BestFit();
    // Waits up to 20 seconds for the background decode of the whole picture.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.viewer->ImageEnView1->image().width() == 2400; }, 20000));
    // The zoom is set to the whole picture's fit, so the shown size does not jump.
    EXPECT_DOUBLE_EQ(rig.viewer->ImageEnView1->zoom(),
                     rig.viewer->ImageEnView1->BestFitZoomFor(QSize(2400, 1600)));
}

TEST(ViewerOpening, AViewerNeverPaintedStillGetsTheWholePicture) {
    TProgramSettings settings{96};
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.jpg");
    ASSERT_TRUE(Smooth(2400, 1600).save(file, nullptr, 95));
    TFullScreenPreview hidden(settings, QRect(0, 0, 1024, 768));
    ASSERT_TRUE(hidden.LoadFile(file));
    // The reduced decode is there at once, even without show.
    EXPECT_EQ(hidden.ImageEnView1->image().width(), 1200);
    // The whole picture still arrives though no paint event ever happened.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return hidden.ImageEnView1->image().width() == 2400; }, 20000));
}

TEST(ViewerOpening, TheReducedDecodeRunsWhileTheWindowComesUp) {
    ViewerRig rig;
    const QString file = rig.Save(Smooth(2400, 1600), "photo.jpg");
    // BeginLoad returns before decoding; the header alone gives the size.
    ASSERT_TRUE(rig.viewer->BeginLoad(file));
    // The panel knows the picture before any pixel of it is decoded.
    EXPECT_EQ(rig.viewer->PictureSize(), QSize(2400, 1600));
    EXPECT_TRUE(rig.viewer->Info_Attributes->text().startsWith("2400 x 1600"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.viewer->ImageEnView1->image().isNull(); }));
    EXPECT_FALSE(rig.viewer->LoadFailed());
    const QImage& shown = rig.viewer->ImageEnView1->image();
    // By now either the reduced or the whole picture may be showing; both are drawn at the whole
    // picture's fit.
    EXPECT_TRUE(shown.width() == 1200 || shown.width() == 2400) << shown.width();
    EXPECT_NEAR(shown.width() * rig.viewer->ImageEnView1->zoom() / 100,
                2400 * rig.viewer->ImageEnView1->BestFitZoomFor(QSize(2400, 1600)) / 100, 0.5);

    // Input that comes before the reduced picture acts on the whole picture.
    ASSERT_TRUE(rig.viewer->BeginLoad(file));
    QKeyEvent actualSize(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(rig.viewer->ImageEnView1, &actualSize);
    EXPECT_EQ(rig.viewer->ImageEnView1->image().size(), QSize(2400, 1600));
    EXPECT_EQ(rig.viewer->ImageEnView1->zoom(), 100);
}

TEST(ViewerOpening, AJpegNoDecoderReadsClosesTheShownWindowAndSaysSo) {
    ViewerRig rig;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The braces end the buffer before its bytes are used.
        ASSERT_TRUE(Smooth(2400, 1600).save(&buffer, "JPG", 90));
    }
    // The scan names a Huffman table the file never defines.
    const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    // The header stays intact, so BeginLoad succeeds and shows the window; the fault appears only
    // while decoding.
    bytes[scan + 6] = char(0x33);
    const QString file = rig.dir.filePath("damaged.jpg");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    ASSERT_TRUE(rig.viewer->BeginLoad(file)); // the header is sound: shown at once
    // The failed decode hides the window, sets LoadFailed and rejects the dialog.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.viewer->isVisible(); }));
    EXPECT_TRUE(rig.viewer->LoadFailed());
    EXPECT_EQ(rig.viewer->result(), QDialog::Rejected);
}

TEST(ViewerLensWindow, F12OpensTheSettingsWindowAndTheLensFollowsItsChanges) {
    ViewerRig rig;
    const QImage picture = testing_support::Noise(320, 200);
    ASSERT_TRUE(rig.viewer->LoadFile(rig.Save(picture, "noise.png")));
    rig.viewer->BestFit();
    QWidget* owner = nullptr;
    // The hook stands in for the settings window: it records its parent and changes the settings
    // as a user would.
    rig.viewer->openSettings = [&](QWidget* over) {
        owner = over;
        rig.settings.MagnifierRatio = 3; // 3x
        rig.settings.MagnifierSize = 0;  // 100 pixels
    };
    QTest::keyClick(rig.viewer->ImageEnView1, Qt::Key_F12);
    EXPECT_EQ(owner, rig.viewer.get()) << "the settings window belongs to the viewer";
    const QPoint pixel(150, 90);
    QTest::mousePress(rig.Viewport(), Qt::LeftButton, {}, rig.ViewOf(pixel));
    ASSERT_TRUE(rig.viewer->LensShown());
    // Size 0 gives 100 pixels, so the lens centre is 50 and each picture pixel is three lens
    // pixels wide.
    EXPECT_EQ(rig.viewer->Lens->size(), QSize(100, 100));
    const QImage lens = rig.viewer->Lens->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int k : {-10, 0, 5})
        EXPECT_EQ(lens.pixel(50 + 3 * k, 50), picture.pixel(pixel.x() + k, pixel.y()) | 0xff000000)
            << k;
}

// 4000 x 1000 on a 1600 x 1200 view gives the 40 % fit worked out in viewer_info_test.
TEST(ViewerKeys, TheKeyTable) {
    TProgramSettings settings{96};
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.png");
    ASSERT_TRUE(testing_support::Noise(4000, 1000).save(file));
    TFullScreenPreview viewer(settings, QRect(0, 0, 1600, 1200));
    viewer.show();
    ASSERT_TRUE(viewer.LoadFile(file));
    viewer.BestFit();
    TImageView* view = viewer.ImageEnView1;
    const double fit = view->zoom();
    ASSERT_NEAR(fit, 40, 1);
    const double up = ZoomLadder::ZoomIn(fit, fit);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double zoom; // < 0: the best fit
    } keys[] = {
        {Qt::Key_Plus, Qt::NoModifier, up},       {Qt::Key_Minus, Qt::KeypadModifier, fit},
        {Qt::Key_5, Qt::NoModifier, 500},         {Qt::Key_3, Qt::ControlModifier, 500},
        {Qt::Key_3, Qt::KeypadModifier, 300},     {Qt::Key_B, Qt::NoModifier, -1},
        {Qt::Key_A, Qt::NoModifier, 100},         {Qt::Key_0, Qt::NoModifier, -1},
        {Qt::Key_Slash, Qt::KeypadModifier, 100}, {Qt::Key_Space, Qt::NoModifier, -1},
        {Qt::Key_9, Qt::NoModifier, 900},         {Qt::Key_Asterisk, Qt::KeypadModifier, -1},
    };
    // The keys act in order, each from the zoom the previous one left: plus climbs one ladder step
    // to 50 %, keypad minus returns to the fit, 5 gives 500 %, and Ctrl+3 leaves 500 % unchanged.
    for (const auto& k : keys) {
        QTest::keyClick(view, k.key, k.modifiers);
        EXPECT_DOUBLE_EQ(view->zoom(), k.zoom < 0 ? fit : k.zoom) << k.key << " " << k.modifiers;
    }
    // Scrolling keys at 100 %.
    QTest::keyClick(view, Qt::Key_A);
    const int x = view->horizontalScrollBar()->value();
    QTest::keyClick(view, Qt::Key_Right);
    // At 100 % the 4000-pixel width overflows, and the right arrow scrolls by 60.
    EXPECT_EQ(view->horizontalScrollBar()->value(), x + 60);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

TEST(ViewerLensWindow, TheWholeViewLensOfTheDefaultSettingsCentresASmallerPicture) {
    TProgramSettings settings{96}; // lens size 9 (the whole view), rounded, 2x, smooth
    settings.SmoothMagnifier = false;
    QTemporaryDir dir;
    const QString file = dir.filePath("noise.png");
    const QImage picture = testing_support::Noise(320, 200);
    ASSERT_TRUE(picture.save(file));
    TFullScreenPreview viewer(settings, QRect(0, 0, 1024, 768));
    viewer.show();
    ASSERT_TRUE(viewer.LoadFile(file));
    viewer.BestFit();
    QWidget* viewport = viewer.ImageEnView1->viewport();
    // A press near the centre of the view.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(502, 374));
    ASSERT_TRUE(viewer.LensShown());
    // The whole-view lens covers exactly the viewport.
    EXPECT_EQ(viewer.Lens->geometry(), viewport->rect());
    EXPECT_TRUE(viewer.Lens->mask().isEmpty()) << "the whole view is a rectangle";
    // The 640 x 400 enlargement stands in the middle of the lens, grey around it.
    const QImage lens = viewer.Lens->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // 320 x 200 at 2x is 640 x 400, centred in the view.
    const QPoint corner((viewport->width() - 640) / 2, (viewport->height() - 400) / 2);
    for (const QPoint& p : {QPoint(0, 0), QPoint(319, 199), QPoint(150, 90)})
        EXPECT_EQ(lens.pixel(corner + 2 * p), picture.pixel(p) | 0xff000000) << p.x();
    // The pixel just outside the enlargement's corner is the grey background.
    EXPECT_EQ(lens.pixel(corner - QPoint(1, 1)), qRgb(128, 128, 128));
}

// The file panel shows its thirteen EXIF rows whole, without scroll bars, and every caption
// whole, whatever the fonts.
TEST(ViewerPanel, TheExifGridAndTheCaptionsShowWhole) {
    // Default settings and fonts, with no sizes set by the test.
    TProgramSettings settings;
    TFullScreenPreview viewer(settings, QRect(0, 0, 1024, 768));
    viewer.show();
    viewer.InfoPanel->show();
    QTableWidget* grid = viewer.Grid;
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    // Row 12 is the last of the thirteen rows; its value cell must lie inside the viewport.
    const QRect last = grid->visualRect(grid->model()->index(12, 1));
    EXPECT_LE(last.bottom(), grid->viewport()->height() - 1) << "the last row whole";
    EXPECT_LE(last.right(), grid->viewport()->width() - 1);
    EXPECT_LE(grid->geometry().bottom(), viewer.InfoPanel->height() - 1);
    // Every label with text must be at least as wide as that text in its own font.
    for (QLabel* label : viewer.InfoPanel->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        }
}
