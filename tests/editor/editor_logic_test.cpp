/*
 * Tests the editor's pure arithmetic: zoom ladder fit values and steps, the limits of the undo
 * stack, where the editor window is placed across monitors and when saved geometry is used or
 * stored, the status texts, and the resize dialog's size rules. No widgets are created; each
 * function takes sizes, settings or rectangles and returns values compared with exact
 * expectations.
 */
#include "editor/editor_layout.h"
#include "editor/size_rules.h"
#include "editor/undo_stack.h"
#include "editor/zoom_ladder.h"

#include <gtest/gtest.h>

using namespace kvc;

TEST(ZoomLadder, FitValues) {
    const QSize bars(20, 20);
    // An 820x620 window less 20x20 of scroll bars leaves 800x600, so an 800x600 image fits at 100
    // and a 4000x3000 one at 800 / 4000 = 20.
    EXPECT_EQ(ZoomLadder::BestFitZoom(QSize(820, 620), bars, QSize(800, 600)), 100);
    EXPECT_EQ(ZoomLadder::BestFitZoom(QSize(820, 620), bars, QSize(4000, 3000)), 20);
    // The fill zoom may enlarge: 400x300 fills 800x600 at 200, while the best fit for the same
    // image stays 100.
    EXPECT_EQ(ZoomLadder::FillWindowZoom(QSize(820, 620), bars, QSize(400, 300)), 200);
    EXPECT_EQ(ZoomLadder::BestFitZoom(QSize(820, 620), bars, QSize(400, 300)), 100)
        << "never enlarges";
    // A 1x1 image would need 80000%, so the expected result is the 5000 cap.
    EXPECT_EQ(ZoomLadder::FillWindowZoom(QSize(820, 620), bars, QSize(1, 1)), 5000) << "capped";
    EXPECT_EQ(ZoomLadder::BestFitZoom(QSize(820, 620), bars, QSize()), 100) << "empty image";
}

TEST(ZoomLadder, StepsStopAtTheFitValue) {
    struct Case {
        const char* what;
        double zoom, fit;
        bool in;
        double expected;
    };
    // The fit value is expected to take the place of the nearest ladder level: 27 replaces 30, and
    // 25, halfway between 20 and 30, replaces the upper one. From the fit value the steps go to
    // the neighbouring levels, 20 out and 40 in from 27. At 5000 and 2 the zoom stays put, and an
    // off-ladder zoom such as 90 moves to the nearest level in the chosen direction.
    const std::vector<Case> cases = {
        {"fit 100: in from 100", 100, 100, true, 125},
        {"fit 100: out from 100", 100, 100, false, 80},
        {"fit 20 replaces 20: out from 30", 30, 20, false, 20},
        {"fit 20: out from 20", 20, 20, false, 15},
        {"fit 27 replaces 30: out from 40", 40, 27, false, 27},
        {"fit 27: out from 27", 27, 27, false, 20},
        {"fit 27: in from 20", 20, 27, true, 27},
        {"fit 27: in from 27", 27, 27, true, 40},
        {"fit 25 halfway between 20 and 30 replaces 30", 40, 25, false, 25},
        {"fit 25: out from 25 gives 20", 25, 25, false, 20},
        {"in at 5000 stays", 5000, 100, true, 5000},
        {"out at 2 stays", 2, 100, false, 2},
        {"off-ladder zoom in", 90, 100, true, 100},
        {"off-ladder zoom out", 90, 100, false, 80},
    };
    for (const Case& c : cases) {
        const double got =
            c.in ? ZoomLadder::ZoomIn(c.zoom, c.fit) : ZoomLadder::ZoomOut(c.zoom, c.fit);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // From 100 down with fit 20 the fit value takes the place of level 20.
    std::vector<double> seen;
    // Seven steps out from 100 with fit 20 give the levels below 100, with the fit value standing
    // as level 20 and the step after it reaching 15.
    double z = 100;
    for (int i = 0; i < 7; ++i)
        seen.push_back(z = ZoomLadder::ZoomOut(z, 20));
    EXPECT_EQ(seen, (std::vector<double>{80, 60, 50, 40, 30, 20, 15}));
}

TEST(UndoStack, KeepsFifteenAndSkipsTinyPictures) {
    UndoStack u;
    QImage img(10, 10, QImage::Format_RGB32);
    // Twenty snapshots, each with a different red value from 0 to 19, of which the stack is
    // expected to keep the last 15.
    for (int i = 0; i < 20; ++i) {
        img.fill(QColor(i, 0, 0));
        u.Save(img);
    }
    EXPECT_EQ(u.UndoCount(), 15);
    EXPECT_TRUE(u.Modified());
    QImage current(10, 10, QImage::Format_RGB32);
    current.fill(Qt::white);
    // Undo takes the current picture so that Redo can return it: here Undo gives back red 19 and
    // Redo gives back the white picture.
    QImage back = u.Undo(current);
    EXPECT_EQ(QColor(back.pixel(0, 0)).red(), 19);
    EXPECT_TRUE(u.CanRedo());
    EXPECT_EQ(u.Redo(back).pixel(0, 0), QColor(Qt::white).rgb());
    u.Clear();
    EXPECT_FALSE(u.Modified());
    // A picture 1 pixel wide is not recorded.
    u.Save(QImage(1, 50, QImage::Format_RGB32));
    EXPECT_FALSE(u.CanUndo()) << "no snapshot of a picture narrower than 2 pixels";
    // With nothing to undo, Undo returns the picture it was given.
    EXPECT_EQ(u.Undo(current), current) << "nothing to undo: unchanged";
}

TEST(EditorLayout, PlacementRules) {
    TProgramSettings s;
    s.Maximized = false;
    const QRect desk(0, 0, 1024, 768);
    // On a 1024x768 desktop the 905x500 client sits at (60, 134): vertically (768 - 500) / 2 =
    // 134, horizontally about (1024 - 905) / 2.
    EditorPlacement p = ComputeEditorPlacement(s, desk, {desk}, desk);
    EXPECT_EQ(p.client.size(), QSize(905, 500));
    EXPECT_EQ(p.client.topLeft(), QPoint(60, 134));
    EXPECT_FALSE(p.maximized);
    // An 800x600 desktop is expected to force a maximized editor.
    EXPECT_TRUE(ComputeEditorPlacement(s, QRect(0, 0, 800, 600), {QRect(0, 0, 800, 600)},
                                       QRect(0, 0, 800, 600))
                    .maximized);
    EXPECT_EQ(DefaultEditorClientSize(QSize(1920, 1200)), QSize(1200, 800));

    // The screen-size rules look at the monitor, not at the desktop all monitors make.
    struct MonitorCase {
        const char* what;
        QVector<QRect> monitors;
        bool maximized, resizeButton, captionButton;
    };
    for (const MonitorCase& c : std::vector<MonitorCase>{
             {"two 1024-wide monitors",
              {QRect(0, 0, 1024, 768), QRect(1024, 0, 1024, 768)},
              false,
              false,
              true},
             {"800-wide monitor beside a large one",
              {QRect(0, 0, 800, 600), QRect(800, 0, 1920, 1080)},
              true,
              false,
              false},
             {"one 1280-wide monitor", {QRect(0, 0, 1280, 1024)}, false, true, true},
         }) {
        // The desktop passed in is the union of all monitors, and the first monitor is taken as
        // the panel's.
        QRect all;
        for (const QRect& m : c.monitors)
            all = all.united(m);
        // Two 1024-wide monitors make a 2048-wide desktop, yet the rules follow the 1024-wide
        // panel monitor: not maximized, no resize button, a caption button. 800 wide maximizes
        // with neither button; 1280 wide gets both.
        const QRect panelMonitor = c.monitors.first();
        EXPECT_EQ(ComputeEditorPlacement(s, all, c.monitors, panelMonitor).maximized, c.maximized)
            << c.what;
        EXPECT_EQ(EditorButtonsFor(panelMonitor.width()).resize, c.resizeButton) << c.what;
        EXPECT_EQ(EditorButtonsFor(panelMonitor.width()).caption, c.captionButton) << c.what;
    }
    // Expected default sizes: 1280x1024 gives 1000x500 and 1000x700 gives 750x480.
    EXPECT_EQ(DefaultEditorClientSize(QSize(1280, 1024)), QSize(1000, 500));
    EXPECT_EQ(DefaultEditorClientSize(QSize(1000, 700)), QSize(750, 480));

    // A saved placement is used only for the same desktop and on the panel's monitor.
    const QRect big(0, 0, 1920, 1080);
    s.lastScreenWidth = 1920;
    s.lastScreenHeight = 1080;
    s.lastX = 50;
    s.lastY = 60;
    s.lastWidth = 300;   // raised to 400
    s.lastHeight = 5000; // cut to the desktop
    p = ComputeEditorPlacement(s, big, {big}, big);
    EXPECT_TRUE(p.fromSaved);
    // The saved width of 300 is raised to 400 and the saved height of 5000 is cut to the 1080 of
    // the desktop.
    EXPECT_EQ(p.client, QRect(50, 60, 400, 1080));
    s.lastScreenWidth = 2560; // the desktop changed since
    // A saved placement is refused once the desktop width differs from the saved one.
    EXPECT_FALSE(ComputeEditorPlacement(s, big, {big}, big).fromSaved);
    s.lastScreenWidth = 1920;
    // 1900 exceeds 1920 - 100 = 1820, so the saved placement is refused.
    s.lastX = 1900; // beyond desktop width - 100
    EXPECT_FALSE(ComputeEditorPlacement(s, big, {big}, big).fromSaved);
    const QRect two(0, 0, 3840, 1080);
    s.lastScreenWidth = 3840;
    s.lastX = 2000; // on the second monitor while the panel is on the first
    // x = 2000 lies on the second monitor while the panel is on the first, so the saved placement
    // is refused.
    EXPECT_FALSE(ComputeEditorPlacement(s, two, {big, QRect(1920, 0, 1920, 1080)}, big).fromSaved);

    // Geometry 50 pixels off the top-left is still stored, 150 pixels off is not, and neither is a
    // width of 100.
    EXPECT_TRUE(ShouldStoreEditorGeometry(QRect(-50, -50, 400, 300), big));
    EXPECT_FALSE(ShouldStoreEditorGeometry(QRect(-150, 0, 400, 300), big));
    EXPECT_FALSE(ShouldStoreEditorGeometry(QRect(0, 0, 100, 300), big));
}

TEST(EditorLayout, StatusTexts) {
    EXPECT_EQ(SizeStatusText(QSize(640, 480)), "大小: 640 x 480");
    // 33.4 is expected to round to 33, and an empty selection to give an empty text.
    EXPECT_EQ(ZoomStatusText(33.4), "縮放: 33%");
    EXPECT_EQ(SelectionStatusText(QRect(5, 5, 10, 20)), "選取: 10 x 20");
    EXPECT_EQ(SelectionStatusText(QRect()), "");
}

TEST(SizeRules, TheDialogsArithmetic) {
    // 1000x500 scaled into a 300x300 box keeps its 2:1 ratio as 300x150.
    EXPECT_EQ(FitInsideKeepingAspect({300, 300}, {1000, 500}), QSize(300, 150));
    // The parsed width of 1024 is kept and the height follows the 2:1 ratio of the 1000x500
    // picture, giving 512.
    EXPECT_EQ(StandardSizeFields(ParseStandardSize("1024 x 768"), {1000, 500}), QSize(1024, 512));
    // The 2000x10 ratio would give a height of 0.6 for a width of 120; the field is raised to 5.
    EXPECT_EQ(StandardSizeFields({120, 90}, {2000, 10}), QSize(120, 5)) << "raised to 5";
    // Fitting the same picture into 120x5 gives 120x0.6, kept at 1.
    EXPECT_EQ(FitInsideKeepingAspect({120, 5}, {2000, 10}), QSize(120, 1)) << "OK resamples so";
    EXPECT_EQ(FitInsideKeepingAspect({120, 90}, {10000, 10}), QSize(120, 1))
        << "a side that would round to 0 stays 1";
    EXPECT_EQ(CoupledHeight(400, {1000, 500}), 200);
    EXPECT_EQ(CoupledWidth(200, {1000, 500}), 400);
    // A zero-width picture gives a coupled height of 0 instead of dividing by zero.
    EXPECT_EQ(CoupledHeight(400, {0, 500}), 0);
    // A trailing note after the size is ignored, text without a size falls back to 800x600, and a
    // missing width becomes 800 while the height 5 is still read.
    EXPECT_EQ(ParseStandardSize("640 x 480 (LAST USE)"), QSize(640, 480));
    EXPECT_EQ(ParseStandardSize("<挑選一個標準尺寸>"), QSize(800, 600));
    EXPECT_EQ(ParseStandardSize("x 5"), QSize(800, 5));
    // With no point the selection is centred: (1000 - 200) / 2 = 400 and (500 - 100) / 2 = 200.
    // Centred on (900, 450) it would pass the right and bottom edges, so it is held at (800, 400).
    EXPECT_EQ(SelectionOfSize({200, 100}, {1000, 500}, std::nullopt), QRect(400, 200, 200, 100));
    EXPECT_EQ(SelectionOfSize({200, 100}, {1000, 500}, QPoint(900, 450)),
              QRect(800, 400, 200, 100));
    using imaging::Place;
    // Anchor 1 gives start/start, 6 end/centre and 8 centre/end, and the out-of-range 42 falls
    // back to centre/centre.
    EXPECT_EQ(AnchorPlacement(1), std::make_pair(Place::Start, Place::Start));
    EXPECT_EQ(AnchorPlacement(6), std::make_pair(Place::End, Place::Centre));
    EXPECT_EQ(AnchorPlacement(8), std::make_pair(Place::Centre, Place::End));
    EXPECT_EQ(AnchorPlacement(42), std::make_pair(Place::Centre, Place::Centre));
}
