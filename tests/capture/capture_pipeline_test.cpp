/*
 * Exercises the capture functions against a simulated desktop: the countdown schedule, full-screen
 * capture of the monitor under the pointer with the cursor drawn in, active-window capture with
 * its shape and key colour, rounded frame corners, window shape clamping and the output
 * resolution. Each test fills a SimDesktop with monitors, a painted screen, windows, a foreground
 * window or a cursor. It then creates a platform from that desktop and calls a capture function
 * with a TProgramSettings. Several tests change the desktop after the platform is created, and the
 * next capture reflects the change.
 */
#include "capture/capture_pipeline.h"
#include "capture/window_shape.h"
#include "platform/sim/sim_desktop.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;
using platform::sim::SimDesktop;

namespace {

// A 3 x 3 cursor of pure red whose hotspot is its centre.
platform::CursorImage RedCursor() {
    // The 3 x 3 image is centred on the pointer by its (1, 1) hotspot, so it covers one pixel on
    // each side of the pointer.
    platform::CursorImage c;
    c.image = QImage(3, 3, QImage::Format_ARGB32_Premultiplied);
    c.image.fill(qRgb(255, 0, 0));
    c.hotspot = QPoint(1, 1);
    return c;
}

// Every window made here is viewable and top-level with no parent; a test that wants a child sets
// parent and topLevel itself.
platform::WindowInfo Window(platform::WindowId id, QRect rect, QRegion shape = {}) {
    platform::WindowInfo w;
    w.id = id;
    w.rect = rect;
    w.shape = shape;
    w.viewable = true;
    w.topLevel = true;
    return w;
}

} // namespace

TEST(CapturePipeline, DelaySchedule) {
    using S = std::vector<DelayStep>;
    // Zero or a negative number of seconds gives no steps at all.
    EXPECT_EQ(DelaySchedule(0, true, true), S{});
    EXPECT_EQ(DelaySchedule(-3, true, true), S{});
    EXPECT_EQ(DelaySchedule(1, true, true), (S{{1000, 0, 0}})) << "one second is silent";
    // With the first and third flags set, three seconds become three equal steps, a fourth with a
    // longer middle field, and a closing 100 with zeros.
    EXPECT_EQ(DelaySchedule(3, true, true),
              (S{{800, 1000, 200}, {800, 1000, 200}, {800, 1500, 200}, {100, 0, 0}}));
    // Clearing the first flag, or having no audio device (third flag false), turns the whole delay
    // into one step of 3000 with zeros.
    EXPECT_EQ(DelaySchedule(3, false, true), (S{{3000, 0, 0}}));
    EXPECT_EQ(DelaySchedule(3, true, false), (S{{3000, 0, 0}})) << "no audio device";
}

// The pointer at x 250 lies on the second monitor, which spans 200..319, so the picture is that
// monitor's 120 x 150.
TEST(CapturePipeline, FullScreenTakesTheMonitorUnderThePointerWithTheCursorInPlace) {
    SimDesktop d;
    d.monitors = {QRect(0, 0, 200, 100), QRect(200, 0, 120, 150)};
    d.resetScreen(Qt::darkGreen);
    d.cursorImage = RedCursor();
    d.cursorPos = QPoint(250, 40);
    auto p = d.createPlatform("fullscreen");
    TProgramSettings s;
    s.DisplayMouseCursor = true;
    // The pointer (250, 40) becomes (50, 40) in monitor coordinates, and with the hotspot at (1,
    // 1) the cursor covers 49..51 in both directions; x 52 is already the screen's green.
    const Capture full = CaptureFullScreenImage(*p, s);
    const QImage& img = full.picture;
    ASSERT_EQ(img.size(), QSize(120, 150));
    EXPECT_EQ(img.pixel(50, 40), qRgb(255, 0, 0)) << "hotspot lands on the pointer";
    EXPECT_EQ(img.pixel(49, 39), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(52, 40), QColor(Qt::darkGreen).rgb());
    // A full-screen capture still carries the program's transparency key colour, and it has no
    // shape.
    EXPECT_EQ(full.keyColour, ColorToRgb(TransparencyKeyColor));
    EXPECT_FALSE(full.shape.has_value());

    s.DisplayMouseCursor = false;
    EXPECT_EQ(CaptureFullScreenImage(*p, s).picture.pixel(50, 40), QColor(Qt::darkGreen).rgb());

    // x 200 is the first column of the second monitor's rectangle, yet the capture takes the first
    // monitor, 200 x 100.
    d.cursorPos = QPoint(200, 10); // the shared edge belongs to the first monitor
    EXPECT_EQ(CaptureFullScreenImage(*p, s).picture.size(), QSize(200, 100));
}

TEST(CapturePipeline, ActiveWindowShapeAndKeyColour) {
    SimDesktop d;
    d.monitors = {QRect(0, 0, 300, 200)};
    d.resetScreen(Qt::blue);
    {
        // The painter is scoped so that it is destroyed before the platform is created from the
        // screen.
        QPainter painter(&d.screen);
        painter.fillRect(QRect(50, 40, 100, 60), Qt::yellow);
    }
    // A frame window holding the focused client; the frame is shaped like an L.
    QRegion l(0, 0, 100, 30);
    l += QRect(0, 30, 40, 30);
    // The frame is window 1 with the L-shaped region; window 2 is its client and the foreground
    // window, and the capture must still come out at the frame's size.
    d.windows = {Window(1, QRect(50, 40, 100, 60), l), Window(2, QRect(52, 60, 96, 38))};
    d.windows[1].parent = 1;
    d.windows[1].topLevel = false;
    d.foreground = 2;
    auto p = d.createPlatform("active");

    struct Case {
        bool effects, shadow, torn;
        QRgb outside;
    };
    const QRgb key = qRgb(17, 77, 177), white = qRgb(255, 255, 255);
    // Outside the shape, the picture is filled with the key colour when effects are on and a drop
    // shadow or torn edge is asked for, and with white when effects are off or both are off.
    for (const Case& c : std::vector<Case>{{true, true, false, key},
                                           {true, false, true, key},
                                           {true, false, false, white},
                                           {false, true, true, white}}) {
        TProgramSettings s;
        s.UseEffects = c.effects;
        s.UseDropShadow = c.shadow;
        s.UseTornEdge = c.torn;
        const auto capture = CaptureActiveWindowImage(*p, s);
        ASSERT_TRUE(capture.has_value());
        const QImage& img = capture->picture;
        ASSERT_EQ(img.size(), QSize(100, 60)) << "the top-level frame, not the client";
        EXPECT_EQ(img.pixel(10, 10), QColor(Qt::yellow).rgb());
        // The L covers only x 0..39 below row 30, so (80, 50) in picture coordinates is outside
        // it.
        EXPECT_EQ(img.pixel(80, 50), c.outside) << "outside the L";
        EXPECT_EQ(capture->keyColour, c.outside);
        // The shape is returned in window coordinates, the L exactly as given, not moved to the
        // window's screen position.
        EXPECT_EQ(capture->shape, l);
        const CaptureShapeState state = capture->shapeState();
        EXPECT_TRUE(state.HasCaptureRegion);
        EXPECT_EQ(state.CaptureKeyColor, RgbToColor(c.outside));
        EXPECT_EQ(state.CaptureRegionBounds, QRect(0, 0, 100, 60));
    }

    d.foreground = platform::kNoWindow;
    EXPECT_FALSE(CaptureActiveWindowImage(*p, TProgramSettings()).has_value())
        << "no foreground window: the caller falls back to the full screen";
    // The window starts at x 400, beyond the 300-pixel-wide desktop, so there is nothing to
    // capture.
    d.windows = {Window(3, QRect(400, 10, 50, 50))};
    d.foreground = 3;
    EXPECT_FALSE(CaptureActiveWindowImage(*p, TProgramSettings()).has_value())
        << "a window off the desktop";
}

// The corners of a framed window are cut off only where the desktop draws them round.
TEST(CapturePipeline, RoundedCornersFollowTheDesktop) {
    SimDesktop d;
    d.monitors = {QRect(0, 0, 300, 200)};
    d.resetScreen(Qt::yellow);
    d.windows = {Window(1, QRect(50, 40, 100, 60))};
    // Only a captioned window gets rounded corners, and only while the desktop draws rounded
    // frames.
    d.windows[0].captioned = true;
    d.foreground = 1;
    auto p = d.createPlatform("corners");
    TProgramSettings s;
    s.UseEffects = false;
    for (const bool rounded : {false, true}) {
        d.roundedFrames = rounded;
        const auto capture = CaptureActiveWindowImage(*p, s);
        ASSERT_TRUE(capture.has_value());
        // With effects off, a cut-off corner is filled with white; without rounding the corner
        // keeps the screen's yellow.
        EXPECT_EQ(capture->picture.pixel(0, 0),
                  rounded ? qRgb(255, 255, 255) : QColor(Qt::yellow).rgb())
            << rounded;
        EXPECT_EQ(capture->picture.pixel(50, 30), QColor(Qt::yellow).rgb());
    }
}

TEST(WindowShape, ClampsAndRoundsOnlyCaptionedNormalWindows) {
    const QRect desk(-100, 0, 400, 300);
    // The window spans x -150..-31 on a desktop that starts at -100; clamping leaves -100..-31,
    // width 70, which is x 0 once moved into bitmap coordinates.
    auto w = Window(1, QRect(-150, 10, 120, 50));
    WindowShape shape = MakeWindowShape(w, desk, true);
    EXPECT_EQ(shape.bounds, QRect(0, 10, 70, 50)) << "clamped, in bitmap coordinates";
    EXPECT_EQ(shape.outline, QRegion(shape.bounds));

    // At x 0 on the desktop this window lies at bitmap x 100, so its outline is checked around
    // (100, 0).
    w.rect = QRect(0, 0, 60, 40);
    w.captioned = true;
    shape = MakeWindowShape(w, desk, true);
    EXPECT_FALSE(shape.outline.contains(QPoint(100, 0))) << "corner cut off";
    EXPECT_TRUE(shape.outline.contains(QPoint(130, 20)));
    w.maximized = true;
    // A maximized window keeps its full rectangle, and so does any window when the third argument
    // is false.
    EXPECT_EQ(MakeWindowShape(w, desk, true).outline, QRegion(QRect(100, 0, 60, 40)));
    w.maximized = false;
    EXPECT_EQ(MakeWindowShape(w, desk, false).outline, QRegion(QRect(100, 0, 60, 40)));
}

TEST(CapturePipeline, OutputResolution) {
    TProgramSettings s;
    s.UseScreenDPI = true;
    s.DPI = 300;
    // With UseScreenDPI set, the screen's 96 wins over the stored 300.
    EXPECT_EQ(GetOutputDPI(s, 96), 96);
    s.UseScreenDPI = false;
    EXPECT_EQ(GetOutputDPI(s, 96), 300);
    s.DPI = 5001;
    // A stored DPI of 5001 is not used; the screen's 120 is returned instead.
    EXPECT_EQ(GetOutputDPI(s, 120), 120);
}
