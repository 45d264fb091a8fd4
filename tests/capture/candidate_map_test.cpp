#include "capture/candidate_map.h"
#include "capture/cut_out.h"
#include "capture/window_capture.h"

#include <gtest/gtest.h>

using namespace kvc;
using platform::WindowInfo;

namespace {

WindowInfo Win(platform::WindowId id, QRect rect, platform::WindowId parent = 0,
               QRegion shape = {}) {
    WindowInfo w;
    w.id = id;
    w.rect = rect;
    w.parent = parent;
    w.topLevel = parent == 0;
    w.viewable = true;
    w.shape = shape;
    return w;
}

} // namespace

TEST(CandidateMap, ControlsInsideADialogAreCandidatesOfTheirOwn) {
    // Top-level windows from the top down; children after their parents.
    const QVector<WindowInfo> snapshot = {
        Win(1, QRect(100, 100, 400, 300)),   // dialog
        Win(2, QRect(150, 150, 100, 30), 1), // its button
        Win(3, QRect(150, 200, 200, 60), 1), // its edit box
        Win(9, QRect(0, 0, 1000, 800)),      // a big window below
    };
    CandidateMap map;
    map.BuildCandidates(snapshot, QRect(0, 0, 1000, 800), false);
    auto idAt = [&](int x, int y) {
        const TMyWinObject* c = map.CandidateAt(x, y);
        return c ? c->Handle : platform::kNoWindow;
    };
    EXPECT_EQ(idAt(160, 160), 2u);
    EXPECT_EQ(map.CandidateAt(160, 160)->Bounds, QRect(150, 150, 100, 30));
    EXPECT_EQ(idAt(200, 230), 3u);
    EXPECT_EQ(idAt(450, 350), 1u) << "the dialog around its controls";
    EXPECT_EQ(idAt(50, 50), 9u);
    EXPECT_EQ(map.WindowAt(QPoint(151, 151)), 2u);
}

TEST(CandidateMap, TheTitleBarAndBordersOfAFramedWindowPickTheWholeWindow) {
    // A window manager's frame: its title bar and a button are windows of their own, the
    // application's window sits in a container, with a toolbar inside it.
    WindowInfo frame = Win(1, QRect(100, 100, 400, 330));
    frame.client = 4;
    const QVector<WindowInfo> snapshot = {
        frame,
        Win(2, QRect(100, 100, 400, 24), 1),  // title bar
        Win(5, QRect(470, 102, 20, 20), 2),   // close button on it
        Win(3, QRect(104, 124, 392, 302), 1), // the frame's container
        Win(4, QRect(104, 124, 392, 302), 3), // the application's window
        Win(6, QRect(104, 124, 392, 30), 4),  // its toolbar
        Win(9, QRect(0, 0, 1000, 800)),       // a big window below
    };
    CandidateMap map;
    map.BuildCandidates(snapshot, QRect(0, 0, 1000, 800), false);
    auto idAt = [&](int x, int y) {
        const TMyWinObject* c = map.CandidateAt(x, y);
        return c ? c->Handle : platform::kNoWindow;
    };
    struct Case {
        QPoint at;
        platform::WindowId picked;
    } cases[] = {
        {{200, 110}, 1}, // title bar: the whole framed window
        {{478, 110}, 1}, // its close button too
        {{101, 300}, 1}, // the left border
        {{300, 300}, 4}, // inside: the application's window
        {{300, 130}, 6}, // and its controls, the deepest as before
        {{700, 700}, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idAt(c.at.x(), c.at.y()), c.picked) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(map.WindowAt(c.at), c.picked) << c.at.x() << "," << c.at.y();
    }
    ASSERT_NE(map.Find(1), nullptr);
    EXPECT_EQ(map.Find(1)->Bounds, QRect(100, 100, 400, 330)) << "frame and title bar included";
}

TEST(CandidateMap, ShapesClampingAndTheMapsEdges) {
    QRegion l(0, 0, 100, 30);
    l += QRect(0, 30, 40, 70);
    WindowInfo hidden = Win(7, QRect(0, 0, 1002, 750));
    hidden.viewable = false;
    const QVector<WindowInfo> snapshot = {
        hidden,
        Win(4, QRect(200, 200, 100, 100), 0, l), // L-shaped
        Win(5, QRect(-50, 600, 200, 200)),       // partly off the desktop
        Win(6, QRect(13, 13, 5, 5)),             // between the 10-pixel samples
        Win(8, QRect(0, 0, 1002, 750)),          // the desktop background
    };
    const QRect desk(0, 0, 1002, 750); // not a multiple of 4
    CandidateMap map;
    map.BuildCandidates(snapshot, desk, false);
    EXPECT_EQ(map.CandidateAt(210, 210)->Handle, 4u);
    EXPECT_EQ(map.CandidateAt(270, 270)->Handle, 8u) << "outside the L: the window below";
    EXPECT_EQ(map.Find(4)->Region, l.translated(200, 200));
    EXPECT_EQ(map.Find(5)->Bounds, QRect(0, 600, 150, 150)) << "clamped to the desktop";
    EXPECT_EQ(map.Find(6), nullptr) << "too small for the coarse scan";
    EXPECT_EQ(map.CandidateAt(14, 14), nullptr) << "in the hit map, but not a candidate";
    EXPECT_EQ(map.Find(7), nullptr) << "unmapped windows are never candidates";
    EXPECT_EQ(map.HitMapSize(), QSize(250, 187));
    ASSERT_NE(map.CandidateAt(1001, 749), nullptr) << "the bottom-right corner stays in the map";
    EXPECT_EQ(map.CandidateAt(1001, 749)->Handle, 8u);
}

TEST(CandidateMap, PointingKeepsTheLastOutlineWhereNothingIsFound) {
    TMyWinObject a{1, QRect(0, 0, 10, 10), QRegion(0, 0, 10, 10)};
    TMyWinObject b{2, QRect(0, 0, 10, 10), QRegion(0, 0, 10, 10)};
    TMyWinObject empty{3, QRect(), QRegion()};
    EXPECT_EQ(NextOutlined(nullptr, &a), &a);
    EXPECT_EQ(NextOutlined(&a, nullptr), &a);
    EXPECT_EQ(NextOutlined(&a, &empty), &a);
    EXPECT_EQ(NextOutlined(&a, &b), &b);

    const QRegion frame = OutlineFrame(QRegion(10, 10, 20, 20));
    EXPECT_TRUE(frame.contains(QPoint(10, 10)));
    EXPECT_TRUE(frame.contains(QPoint(13, 20)));
    EXPECT_FALSE(frame.contains(QPoint(14, 20))) << "4 pixels wide, inside the edge";
    EXPECT_FALSE(frame.contains(QPoint(9, 10)));
}

TEST(CutOutRegion, KeepsTheShapeAndFillsTheRest) {
    QImage frozen(50, 40, QImage::Format_RGB32);
    frozen.fill(qRgb(200, 10, 10));
    QRegion l(10, 10, 20, 5);
    l += QRect(10, 15, 5, 15);
    const QRgb key = qRgb(17, 77, 177);
    const CutOut cut = CutOutRegion(frozen, l, l.boundingRect(), key);
    ASSERT_EQ(cut.picture.size(), QSize(20, 20));
    EXPECT_EQ(cut.picture.pixel(0, 0), qRgb(200, 10, 10));
    EXPECT_EQ(cut.picture.pixel(19, 19), key);
    EXPECT_EQ(cut.keyColour, key);
    EXPECT_EQ(cut.region, l.translated(-10, -10));
}
