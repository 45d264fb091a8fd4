// The colour picker's texts, fields, corner panel and result dialog, and the magnifier's lens
// geometry and its enlargement made on a worker thread.
#include "base/custom_cursors.h"
#include "capture/color_pick.h"
#include "capture/color_picker.h"
#include "capture/magnifier_rules.h"
#include "platform/sim/sim_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvc;

TEST(ColorPick, TextsFieldsAndTheLine) {
    // The decimal text is red + green * 256 + blue * 65536, so pure blue gives 255 * 65536 =
    // 16711680 while pure red gives 255.
    EXPECT_EQ(FillColorTexts(qRgb(255, 0, 0)), (ColorTexts{"255", "0", "0", "255", "FF0000"}));
    EXPECT_EQ(FillColorTexts(qRgb(0, 0, 255)), (ColorTexts{"0", "0", "255", "16711680", "0000FF"}));
    EXPECT_EQ(FillColorTexts(qRgb(18, 52, 86)).hex, "123456");
    struct Field {
        const char* text;
        int value;
    } fields[] = {{"300", 44}, {"abc", 255}, {"", 255}, {" 17 ", 17}, {"-1", 255}, {"256", 0}};
    for (const Field& f : fields)
        EXPECT_EQ(ColourFieldValue(f.text), f.value) << f.text;
    EXPECT_EQ(PickedColourLine(qRgb(255, 0, 0)), "RGB=255,0,0 Dec=255 Hex=FF0000");
}

TEST(ColorPick, TheCornerPanelJumpsAwayFromThePointer) {
    const QRect monitor(100, 0, 1000, 800);
    const QSize panel(284, 314);
    // The panel starts hidden at the monitor's top-left corner.
    PickerPanelPlace place{false, monitor.topLeft()};
    // Far away: shown at the top-left corner.
    place = NextPickerPanelPlace(place, panel, monitor, QPoint(900, 600));
    EXPECT_EQ(place, (PickerPanelPlace{true, QPoint(100, 0)}));
    // Within 50 pixels: to the bottom-right corner, and back again.
    place = NextPickerPanelPlace(place, panel, monitor, QPoint(100 + 284 + 50, 314 + 50));
    EXPECT_EQ(place, (PickerPanelPlace{true, QPoint(1100 - 284, 800 - 314)}));
    place = NextPickerPanelPlace(place, panel, monitor, QPoint(1000, 700));
    EXPECT_EQ(place, (PickerPanelPlace{true, QPoint(100, 0)}));
    // Just beyond 50 pixels: it stays.
    EXPECT_EQ(NextPickerPanelPlace(place, panel, monitor, QPoint(100 + 284 + 51, 10)), place);
}

TEST(ColorPickerResult, EditsAreDebouncedAndCopiesClose) {
    TColorPickerShow dialog(qRgb(10, 20, 30), QRect(0, 0, 1024, 768));
    // 10 + 20 * 256 + 30 * 65536, the same decimal rule as FillColorTexts.
    EXPECT_EQ(dialog.DecText->text(), QString::number(10 + 20 * 256 + 30 * 65536));
    EXPECT_EQ(dialog.HSVBox1->color().rgb(), qRgb(10, 20, 30));

    // Typing 300 in red: the colour follows 50 ms later, with red 44, the box too.
    dialog.RedText->setText("300");
    EXPECT_EQ(dialog.CurrentColor(), qRgb(10, 20, 30)) << "not before the timer";
    // qWaitFor runs the event loop until the debounce timer has applied the edit; the field is
    // rewritten with the wrapped value 44.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.CurrentColor() == qRgb(44, 20, 30); }));
    EXPECT_EQ(dialog.RedText->text(), "44");
    EXPECT_EQ(dialog.HSVBox1->color().rgb(), qRgb(44, 20, 30));
    // Text that is not a number sets green to 255, as ColourFieldValue does.
    dialog.GreenText->setText("xy");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.CurrentColor() == qRgb(44, 255, 30); }));

    // The box: the fields follow, and the change does not come back round.
    dialog.HSVBox1->setColor(QColor(0, 128, 255));
    // The box's changed signal is emitted by hand, because setColor alone is not relied on to emit
    // it.
    Q_EMIT dialog.HSVBox1->changed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.HexText->text() == "0080FF"; }));
    // The extra wait lets any timer started by the fields' own updates fire; the colour must still
    // be the box's, showing no round trip changed it.
    QTest::qWait(120);
    EXPECT_EQ(dialog.CurrentColor(), qRgb(0, 128, 255));

    // The starting colour's swatch brings the picked colour back.
    QTest::mouseClick(dialog.ColorPanel1, Qt::LeftButton);
    EXPECT_EQ(dialog.CurrentColor(), qRgb(10, 20, 30));
    EXPECT_EQ(dialog.BlueText->text(), "30");

    dialog.show();
    dialog.findChild<QPushButton*>("BntPaste2")->click();
    // The copy button puts the colour's hex text on the clipboard: (10, 20, 30) is 0A141E.
    EXPECT_EQ(QApplication::clipboard()->text(), "0A141E");
    EXPECT_FALSE(dialog.isVisible()) << "a copy closes the dialog";
}

TEST(MagnifierRules, SizesZoomAndLens) {
    // Setting 9 gives 0, which stands for a lens as large as the whole monitor, as LensRect shows
    // below.
    const int sides[] = {100, 150, 200, 300, 400, 500, 550, 600, 650, 0};
    for (int s = 0; s <= 9; ++s)
        EXPECT_EQ(MagnifierLensSide(s), sides[s]) << s;
    EXPECT_EQ(MagnifierZoom(0), 1.5);
    EXPECT_EQ(MagnifierZoom(2), 2.5);
    EXPECT_EQ(MagnifierZoom(7), 3) << "any other value";
    const QRect monitor(1920, 0, 1280, 1024);
    // The lens is centred on the pointer: 500 - 200 / 2 = 400 and 400 - 100 = 300.
    EXPECT_EQ(LensRect(200, QPoint(500, 400), monitor), QRect(400, 300, 200, 200));
    EXPECT_EQ(LensRect(150, QPoint(500, 400), monitor), QRect(425, 325, 150, 150));
    EXPECT_EQ(LensRect(0, QPoint(500, 400), monitor), monitor);
    // An empty outline means a plain rectangle: side 0 (the whole monitor) or outline style 0.
    // Style 2 gives a circle and style 1 rounded corners.
    EXPECT_TRUE(LensOutline(0, 2, QSize(1280, 1024)).isEmpty()) << "a whole monitor: rectangle";
    EXPECT_TRUE(LensOutline(200, 0, QSize(200, 200)).isEmpty());
    const QPainterPath circle = LensOutline(200, 2, QSize(200, 200));
    EXPECT_TRUE(circle.contains(QPointF(100, 100)));
    EXPECT_FALSE(circle.contains(QPointF(3, 3)));
    const QPainterPath rounded = LensOutline(200, 1, QSize(200, 200));
    EXPECT_TRUE(rounded.contains(QPointF(5, 100)));
    EXPECT_FALSE(rounded.contains(QPointF(0.5, 0.5)));
}

// Each case gives the lens size, the zoom, the pointer in monitor coordinates, the pointer's
// fraction in the lens, and the enlarged monitor's size. The expected block pairs the offset
// inside the lens with the rectangle taken from the enlarged monitor.
TEST(MagnifierRules, TheBlockTheLensShows) {
    struct Case {
        const char* name;
        QSize lens;
        double zoom;
        QPoint pointer;
        double fx, fy;
        QSize zoomed;
        LensBlock block;
    } cases[] = {
        {"middle of the monitor",
         {200, 200},
         2,
         {500, 400},
         0.5,
         0.5,
         {2000, 1600},
         {{0, 0}, {900, 700, 200, 200}}},
        {"near the top-left corner: grey above and left",
         {200, 200},
         2,
         {20, 10},
         0.5,
         0.5,
         {2000, 1600},
         {{60, 80}, {0, 0, 200, 200}}},
        {"near the bottom-right corner: clipped",
         {200, 200},
         2,
         {990, 790},
         0.5,
         0.5,
         {2000, 1600},
         {{0, 0}, {1880, 1480, 120, 120}}},
        {"whole monitor at its centre",
         {1000, 800},
         2,
         {500, 400},
         0.5,
         0.5,
         {2000, 1600},
         {{0, 0}, {500, 400, 1000, 800}}},
        {"whole monitor, pointer at the top-left",
         {1000, 800},
         3,
         {0, 0},
         0,
         0,
         {3000, 2400},
         {{0, 0}, {0, 0, 1000, 800}}},
    };
    // Middle case: 500 * 2 - 200 * 0.5 = 900 and 400 * 2 - 100 = 700. Near the top-left, 20 * 2 -
    // 100 = -60 and 10 * 2 - 100 = -80, so the block is clipped to (0, 0) and drawn 60 and 80
    // pixels into the lens. Near the bottom-right, 1880 + 200 passes 2000, leaving 120.
    for (const Case& c : cases)
        EXPECT_EQ(LensSource(c.lens, c.zoom, c.pointer, c.fx, c.fy, c.zoomed), c.block) << c.name;
}

TEST(MagnifierRules, EveryMonitorIsEnlargedOnTheWorker) {
    QImage frozen(300, 100, QImage::Format_RGB32);
    frozen.fill(qRgb(200, 0, 0));
    for (int x = 200; x < 300; ++x)
        for (int y = 0; y < 100; ++y)
            frozen.setPixel(x, y, qRgb(0, 0, 200));
    frozen.setPixel(210, 20, qRgb(0, 255, 0));
    // The monitors are in desktop coordinates and the frozen picture starts at (1000, 500), so
    // they become (0, 0, 200, 100) and (200, 0, 100, 100) in the picture.
    MagnifierPreparation prep(frozen, {QRect(1000, 500, 200, 100), QRect(1200, 500, 100, 100)},
                              QPoint(1000, 500), 2, false);
    int pumps = 0;
    // wait calls the callback repeatedly until the worker is done.
    EXPECT_EQ(prep.wait([&] { ++pumps; }), MagnifierPreparation::State::Done);
    ASSERT_EQ(prep.images().size(), 2u);
    EXPECT_EQ(prep.images()[0].size(), QSize(400, 200));
    EXPECT_EQ(prep.images()[1].size(), QSize(200, 200));
    EXPECT_EQ(prep.images()[0].pixel(5, 5), qRgb(200, 0, 0));
    // Pixels replicated without smoothing: the green pixel is a 2 x 2 block.
    for (const QPoint p : {QPoint(20, 40), QPoint(21, 41)})
        EXPECT_EQ(prep.images()[1].pixel(p), qRgb(0, 255, 0));
    EXPECT_EQ(prep.images()[1].pixel(22, 40), qRgb(0, 0, 200));
    EXPECT_EQ(frozen.pixel(210, 20), qRgb(0, 255, 0)) << "the frozen picture is untouched";
}

TEST(MagnifierRules, TheOverlayPaintsTheFrozenPictureWhileTheWorkerEnlargesIt) {
    // What the overlay does meanwhile: paint from its frozen picture. Nothing the worker does
    // may write to it (ThreadSanitizer watches this in `make tsan`).
    QImage frozen(1600, 1000, QImage::Format_RGB32);
    frozen.fill(qRgb(1, 2, 3));
    // The callback reads the frozen picture only through this const reference, as the overlay
    // would.
    const QImage& painted = frozen;
    MagnifierPreparation prep(frozen, {QRect(0, 0, 800, 1000), QRect(800, 0, 800, 1000)},
                              QPoint(0, 0), 3, true);
    QImage surface(400, 300, QImage::Format_RGB32);
    int paints = 0;
    quint64 sum = 0;
    const auto state = prep.wait([&] {
        QPainter p(&surface);
        p.drawImage(0, 0, painted, paints % 1200, 0, 400, 300);
        // A read of the pixels by our own code, which ThreadSanitizer sees.
        const auto* row = reinterpret_cast<const QRgb*>(painted.constScanLine(paints % 1000));
        for (int x = 0; x < painted.width(); ++x)
            sum += row[x] & 0xff;
        ++paints;
    });
    EXPECT_EQ(sum, quint64(paints) * 1600 * 3);
    EXPECT_EQ(state, MagnifierPreparation::State::Done);
    // An 800 x 1000 monitor at zoom 3 is 2400 x 3000.
    EXPECT_EQ(prep.images()[1].size(), QSize(2400, 3000));
    EXPECT_EQ(surface.pixel(10, 10), qRgb(1, 2, 3));
}

TEST(MagnifierRules, AFailedPreparationEndsTheWait) {
    // An enlargement too large to allocate: the wait ends with the failure, never hangs.
    QImage frozen(40, 40, QImage::Format_RGB32);
    frozen.fill(Qt::white);
    // A zoom of 1e7 makes the enlarged image too large to allocate, so the preparation fails and
    // keeps no images.
    MagnifierPreparation prep(frozen, {QRect(0, 0, 40, 40)}, QPoint(0, 0), 1e7, false);
    EXPECT_EQ(prep.wait([] {}), MagnifierPreparation::State::Failed);
    EXPECT_TRUE(prep.images().empty());
}

TEST(ColorPick, ThePickerShowsThePipettePointer) {
    platform::sim::SimDesktop desktop;
    auto platform = desktop.createPlatform("picker-pointer");
    QImage frozen(320, 200, QImage::Format_RGB32);
    frozen.fill(Qt::gray);
    TColorPicker picker(*platform, frozen, QRect(0, 0, 320, 200), false);
    // The picker's pointer must match the Swallow custom cursor pixel for pixel and in hotspot,
    // not just be some bitmap cursor.
    const QCursor pipette = MakeCustomCursor(CustomCursor::Swallow);
    EXPECT_EQ(picker.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(picker.cursor().pixmap().toImage(), pipette.pixmap().toImage());
    EXPECT_EQ(picker.cursor().hotSpot(), pipette.hotSpot());
    // The result window's colour box and its starting colour take the same pointer.
    TColorPickerShow result(qRgb(1, 2, 3), QRect(0, 0, 320, 200));
    for (QWidget* w : {static_cast<QWidget*>(result.HSVBox1), result.ColorPanel1}) {
        EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(w->cursor().pixmap().toImage(), pipette.pixmap().toImage());
    }
}
