// The scrolling engine on the simulated desktop: a window whose pane moves under the wheel,
// between a toolbar, a status bar and a scroll bar drawn into the same window, captured through
// the same target the program uses, with a clock of the test's own.
#include "capture/scroll_engine.h"
#include "capture/scroll_pane.h"
#include "capture/scroll_target.h"
#include "platform/sim/sim_desktop.h"
#include "test_pictures.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

using namespace kvc;
using kvc::testing_support::Noise;
using platform::sim::SimDesktop;

namespace {

// Describes one simulated window for a case: its rectangle on the screen, the size of the content
// that scrolls in it, the rows of its fixed toolbar and status bar, the width of its scroll bar,
// and whether the wheel moves the content sideways. The cases below fill it by aggregate
// initialisation, so the field order (rect, content, header, footer, bar, wheelTurnsSideways) is
// what their braces mean.
struct Window {
    QRect rect;
    QSize content;
    int header = 0, footer = 0, bar = 0;
    bool wheelTurnsSideways = false;
};

// One simulated desktop holding one scrollable window, plus a clock and a key counter that belong
// to the test. The capture target reads both through lambdas. The clock's sleep only adds to
// `now`, so every settle wait is instant and repeatable.
struct Fixture {
    SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform();
    qint64 now = 0;
    int cancelAfter = -1; // polls before the user presses a key; -1 never
    // Counts cancel polls, but only while cancelAfter is 0 or more, because the && short-circuits.
    // With cancelAfter 10, the eleventh poll is the first to report a key.
    int polls = 0;

    // Starts from a dark grey screen, installs a window built from w whose content is a Noise
    // picture of the requested size, and paints it before any capture sees the screen. The cursor
    // goes to (5, 5), which is outside every window rectangle used in these tests.
    explicit Fixture(const Window& w) {
        desktop.resetScreen(Qt::darkGray);
        SimDesktop::Scrollable window;
        window.rect = w.rect;
        window.content = Noise(w.content.width(), w.content.height());
        window.fixedHeader = w.header;
        window.fixedFooter = w.footer;
        window.barWidth = w.bar;
        window.wheelTurnsSideways = w.wheelTurnsSideways;
        desktop.scrollable = window;
        desktop.paintScrollable();
        desktop.cursorPos = QPoint(5, 5);
    }
    // Dereferences the optional window set in the constructor, so it holds for the fixture's whole
    // life.
    SimDesktop::Scrollable& window() { return *desktop.scrollable; }
    // Each call builds a fresh target for window id 42 at the window's current rectangle and runs
    // the full capture over that rectangle. The lambdas capture this, so key polls and clock
    // advances land on this fixture's polls and now.
    ScrollCapture capture(const ScrollLimits& limits = {}) {
        platform::WindowInfo info;
        info.id = 42;
        info.rect = window().rect;
        PlatformScrollTarget target(
            *platform, info, nullptr, [this] { return cancelAfter >= 0 && ++polls > cancelAfter; },
            SettleClock{[this] { return now; }, [this](int ms) { now += ms; }});
        return CaptureScrolling(target, window().rect, limits);
    }
    // The window's bars once, above and below its whole content, over the pane's columns.
    QImage expected() {
        const SimDesktop::Scrollable& s = window();
        const QRect view = desktop.scrollableView();
        QImage image(s.content.width(), s.fixedHeader + s.content.height() + s.fixedFooter,
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Reads the screen as it is when expected() is called. Tests may call it before or after a
        // capture.
        const QImage screen = desktop.screen;
        p.drawImage(0, 0, screen.copy(view.left(), s.rect.top(), view.width(), s.fixedHeader));
        p.drawImage(0, s.fixedHeader, s.content);
        p.drawImage(0, s.fixedHeader + s.content.height(),
                    screen.copy(view.left(), view.bottom() + 1, view.width(), s.fixedFooter));
        return image;
    }
};

} // namespace

// Two renders of one window that differ only in the pane's offset and the scroll bar thumb.
// FindPane must isolate the changing rectangle between the fixed rows and report how far it moved.
TEST(ScrollPane, FoundBetweenTheFixedPartsWithItsShift) {
    // A window: toolbar rows 0-39, pane rows 40-339 over columns 0-279, a scroll bar at
    // columns 280-299 whose thumb moves, a status bar from row 340.
    const QImage content = Noise(280, 900);
    // Each toolbar row and each status bar row gets its own colour (red 100 + y, green y - 200).
    // No fixed row therefore repeats a neighbour, and none can pass for scrolled content.
    auto window = [&](int offset) {
        QImage w(300, 360, QImage::Format_RGB32);
        w.fill(QColor(210, 210, 210));
        QPainter p(&w);
        for (int y = 0; y < 40; ++y)
            p.fillRect(0, y, 300, 1, QColor(100 + y, 40, 40));
        p.drawImage(0, 40, content.copy(0, offset, 280, 300));
        // The thumb moves a third as far as the content: at offset 57 it starts at row 59, not 40.
        // Columns 280-299 change as well, yet they must stay outside the reported pane.
        p.fillRect(280, 40 + offset / 3, 20, 100, Qt::darkGray);
        for (int y = 340; y < 360; ++y)
            p.fillRect(0, y, 300, 1, QColor(40, y - 200, 40));
        return w;
    };
    const auto found = scroll::FindPane(window(0), window(57));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pane, QRect(0, 40, 280, 300));
    EXPECT_EQ(found->shift, 57);
    // The same colours with other fourth bytes (a screen leaves them undefined) are the same.
    QImage padded = window(57);
    for (int y = 0; y < padded.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(padded.scanLine(y));
        for (int x = 0; x < padded.width(); ++x)
            row[x] = (row[x] & 0xffffff) | (QRgb((x * 7 + y * 13) & 0xff) << 24);
    }
    const auto foundPadded = scroll::FindPane(window(0), padded);
    ASSERT_TRUE(foundPadded);
    EXPECT_EQ(foundPadded->pane, found->pane);
    EXPECT_EQ(foundPadded->shift, 57);
    // Identical frames yield no pane. A 2 x 16 black caret does not count as movement, but a
    // 10-row scroll does.
    EXPECT_FALSE(scroll::FindPane(window(0), window(0))) << "nothing moved";
    EXPECT_FALSE(scroll::Moved(window(0), window(0)));
    QImage blink = window(0);
    QPainter(&blink).fillRect(100, 100, 2, 16, Qt::black); // a caret
    EXPECT_FALSE(scroll::Moved(window(0), blink));
    EXPECT_TRUE(scroll::Moved(window(0), window(10)));
}

// MeasureShift compares row prints before and after. Its third argument is the distance expected,
// which picks between equally good matches.
TEST(ScrollPane, TheShiftIsMeasuredDespiteACaretAndRepeatingRows) {
    const QImage content = Noise(300, 800);
    const auto rows = [](const QImage& i) { return scroll::RowPrints(i); };
    const QImage before = content.copy(0, 0, 300, 400);
    for (int shift : {1, 48, 150, 300})
        EXPECT_EQ(scroll::MeasureShift(rows(before), rows(content.copy(0, shift, 300, 400)), 0, 24),
                  shift);
    EXPECT_EQ(scroll::MeasureShift(rows(before), rows(before), 100, 24), 0) << "no movement";
    // A 390-row shift in a 400-row view leaves only 10 rows in common, and the result is -1.
    EXPECT_EQ(scroll::MeasureShift(rows(before), rows(content.copy(0, 390, 300, 400)), 0, 24), -1)
        << "an overlap too small to trust";
    QImage caret = content.copy(0, 90, 300, 400);
    QPainter(&caret).fillRect(20, 200, 2, 16, Qt::black);
    // The caret sits in one frame only, and the 90-row shift is still found.
    EXPECT_EQ(scroll::MeasureShift(rows(before), rows(caret), 0, 24), 90);
    // Rows repeating every 64: 22, 86, 150, 214... all fit; the expected distance chooses.
    QImage stripes(300, 1000, QImage::Format_RGB32);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 300; ++x)
            stripes.setPixel(x, y, content.pixel(x, y % 64));
    EXPECT_EQ(scroll::MeasureShift(rows(stripes.copy(0, 0, 300, 400)),
                                   rows(stripes.copy(0, 150, 300, 400)), 140, 24),
              150);
    // Columns: content moved to the left.
    const QImage wide = Noise(900, 300);
    // Content copied from column 37 is content moved 37 columns left. ColumnPrints lets the same
    // measure find it.
    EXPECT_EQ(scroll::MeasureShift(scroll::ColumnPrints(wide.copy(0, 0, 400, 300)),
                                   scroll::ColumnPrints(wide.copy(37, 0, 400, 300)), 0, 24),
              37);
}

// For each window shape, the capture must report no problem, cancel or cap. It must give the pane
// in window coordinates and a picture equal pixel for pixel to expected(): the bars once around
// the whole content.
TEST(ScrollingEngine, TheWholeContentComesOutExactWithTheBarsOnce) {
    struct Case {
        const char* name;
        Window window;
    } cases[] = {
        {"tall", {{100, 50, 300, 400}, {300, 2000}}},
        {"a toolbar, a status bar and a scroll bar",
         {{100, 50, 320, 460}, {300, 2300}, 40, 20, 20}},
        {"lower than 150 pixels", {{40, 40, 260, 120}, {260, 700}}},
        {"wider than the window: columns", {{100, 50, 300, 400}, {700, 1300}}},
        {"wider only: it scrolls sideways alone", {{100, 50, 300, 400}, {900, 400}}},
        {"wider only, the wheel taken sideways", {{100, 50, 300, 400}, {900, 400}, 0, 0, 0, true}},
    };
    for (const Case& c : cases) {
        Fixture f(c.window);
        const QImage expected = f.expected();
        const ScrollCapture result = f.capture();
        EXPECT_EQ(result.problem, ScrollProblem::None) << c.name;
        EXPECT_FALSE(result.cancelled) << c.name;
        EXPECT_FALSE(result.capped) << c.name;
        // The desktop's view is in screen coordinates. Subtracting the window's top-left makes it
        // relative to the captured rectangle, as result.pane is.
        EXPECT_EQ(result.pane, f.desktop.scrollableView().translated(-c.window.rect.topLeft()))
            << c.name;
        ASSERT_EQ(result.picture.size(), expected.size()) << c.name;
        EXPECT_TRUE(result.picture == expected) << c.name;
    }
}

// The window starts 48 * steps rows down: 960 rows for 20 steps, 3360 rows for 70 steps in 4000
// rows of content. Whether or not Home works, the capture must still begin at the top and give the
// whole picture.
TEST(ScrollingEngine, AWindowScrolledPartWayIsTakenBackToItsTop) {
    struct Case {
        const char* name;
        bool homeKey;
        int steps; // of 48 rows below the top before the capture
    } cases[] = {
        {"Home works", true, 20},
        {"Home does nothing: the wheel goes up", false, 20},
        {"further down than one round of the wheel", false, 70},
    };
    for (const Case& c : cases) {
        Fixture f({{100, 50, 320, 460}, {300, 4000}, 40, 20, 20});
        f.window().homeKey = c.homeKey;
        f.window().offset = QPoint(0, 48 * c.steps);
        f.desktop.paintScrollable();
        const ScrollCapture result = f.capture();
        EXPECT_EQ(result.problem, ScrollProblem::None) << c.name;
        EXPECT_TRUE(result.picture == f.expected()) << c.name;
    }
}

TEST(ScrollingEngine, UnevenStepsLeaveNoRowOut) {
    Fixture f({{100, 50, 300, 400}, {300, 2500}});
    // Each notch moves a different distance. The stitched picture must still equal the content
    // with no row missing or doubled, because this window has no bars.
    f.window().unevenSteps = {30, 90, 45, 120, 60};
    const ScrollCapture result = f.capture();
    EXPECT_TRUE(result.picture == f.window().content);
}

TEST(ScrollingEngine, WhatCannotBeCapturedSoundlyIsSaid) {
    {
        // Content that fits: nothing scrolls, no picture.
        Fixture f({{100, 50, 300, 400}, {300, 400}});
        const ScrollCapture result = f.capture();
        EXPECT_EQ(result.problem, ScrollProblem::NothingScrolled);
        EXPECT_TRUE(result.picture.isNull());
        EXPECT_FALSE(ScrollProblemText(result.problem).isEmpty());
    }
    {
        // A page that changes under the scrolling: the picture ends before it, exact.
        Fixture f({{100, 50, 300, 400}, {300, 20000}});
        const QImage content = f.window().content;
        f.window().invertAfterNotches = 60;
        const ScrollCapture result = f.capture();
        EXPECT_EQ(result.problem, ScrollProblem::LostTrack);
        ASSERT_GT(result.picture.height(), 400);
        EXPECT_TRUE(result.picture == content.copy(0, 0, 300, result.picture.height()));
    }
    {
        // A notch now and then far longer than the others (an accelerating wheel): the step
        // that went too far is taken back and made smaller.
        Fixture f({{100, 50, 300, 400}, {300, 6000}});
        // Fourteen notches of 48 rows, then one of 200. The capture must still match the content
        // exactly and report no problem.
        f.window().unevenSteps = {48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 200};
        const ScrollCapture result = f.capture();
        EXPECT_EQ(result.problem, ScrollProblem::None);
        EXPECT_TRUE(result.picture == f.window().content);
    }
    {
        // Wide content whose window cannot be scrolled back up: the first column only.
        Fixture f({{100, 50, 300, 400}, {700, 1300}});
        f.window().homeKey = false;
        f.window().wheelUp = false;
        const ScrollCapture result = f.capture();
        EXPECT_EQ(result.problem, ScrollProblem::NotBackAtStart);
        EXPECT_TRUE(result.picture == f.window().content.copy(0, 0, 300, 1300));
    }
}

TEST(ScrollingEngine, AKeyStopsItWithThePartReached) {
    Fixture f({{100, 50, 300, 400}, {300, 6000}});
    // The eleventh cancel poll stops the capture. What was gathered must be more than one view,
    // less than the whole page, and exactly the top of the content.
    f.cancelAfter = 10;
    const ScrollCapture result = f.capture();
    EXPECT_TRUE(result.cancelled);
    const int height = result.picture.height();
    EXPECT_GT(height, 400);
    EXPECT_LT(height, 6000);
    EXPECT_TRUE(result.picture == f.window().content.copy(0, 0, 300, height));
}

TEST(ScrollingEngine, LimitsEndTheColumnWithWhatFits) {
    {
        Fixture f({{100, 50, 300, 400}, {300, 5000}});
        ScrollLimits limits;
        // With maxHeight 1000 the picture stays within 1000 rows but above 600 (1000 less one
        // 400-row view). The engine stops before a step that would go past the limit, yet not more
        // than a view early.
        limits.maxHeight = 1000;
        const ScrollCapture result = f.capture(limits);
        EXPECT_TRUE(result.capped);
        EXPECT_LE(result.picture.height(), 1000);
        EXPECT_GT(result.picture.height(), 1000 - 400);
        EXPECT_TRUE(result.picture == f.window().content.copy(0, 0, 300, result.picture.height()));
    }
    {
        Fixture f({{100, 50, 300, 400}, {300, 50000}});
        ScrollLimits limits;
        // Five steps of 50000 rows of content trip the cap. What was gathered must still be the
        // exact top of the content.
        limits.maxSteps = 5;
        const ScrollCapture result = f.capture(limits);
        EXPECT_TRUE(result.capped);
        EXPECT_TRUE(result.picture == f.window().content.copy(0, 0, 300, result.picture.height()));
    }
}

// A window that animates each step in frames 90 ms apart, longer than the quiet that ends an
// ordinary repaint: the settled picture is the last frame, not one caught half-way.
TEST(ScrollingEngine, TheSettleWaitOutlastsAnAnimationsPauses) {
    // Frames depend on the shared clock: red is clamp((now + 80) / 90, 0, 4) * 50. At now 0-9 it
    // is 0, at 10-99 it is 50, and so on up to 200 from 280 onward. The grabber holds now by
    // reference, so the SettleClock's sleeps change what it returns.
    struct AnimatedGrabber final : platform::ScreenGrabber {
        const qint64& now;
        explicit AnimatedGrabber(const qint64& clock) : now(clock) {}
        QImage grab(const QRect& rect) override {
            QImage frame(rect.size(), QImage::Format_RGB32);
            // Frames at 10, 100, 190 and 280 ms, then rest.
            frame.fill(qRgb(int(std::clamp<qint64>((now + 80) / 90, 0, 4)) * 50, 0, 0));
            return frame;
        }
    };
    qint64 now = 0;
    AnimatedGrabber grabber(now);
    const SettleClock clock{[&] { return now; }, [&](int ms) { now += ms; }};
    const QRect rect(0, 0, 40, 40);
    const QImage before = grabber.grab(rect);
    const SettleTiming timing;
    // The pace starts at the timing's defaults. SettledGrab may lengthen pace.quietMs for later
    // steps, and the second expectation checks that it does.
    SettlePace pace{timing.quietMs, timing.confirmedSteps};
    const QImage settled = SettledGrab(grabber, rect, before, clock, timing, &pace);
    // Only the frame from 280 ms on has red 200, so a grab taken between animation frames would
    // fail here.
    EXPECT_EQ(settled.pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_GT(pace.quietMs, 90) << "later steps wait out the animation's pauses from the start";
}
