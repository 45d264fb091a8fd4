#include "capture/freehand_state.h"

#include <gtest/gtest.h>

using namespace kvc;
using R = FreehandCaptureState::Result;
using B = FreehandCaptureState::Button;

namespace {
FreehandCaptureState Armed() {
    FreehandCaptureState s;
    s.Arm();
    return s;
}
} // namespace

TEST(FreehandCaptureState, ClosingRules) {
    {
        // A dragged loop released within 3 pixels of the start, more than 3 vertices: done.
        auto s = Armed();
        s.Press(B::Left, {10, 10});
        for (QPoint p : {QPoint(40, 10), QPoint(40, 40), QPoint(10, 40), QPoint(12, 13)})
            s.MouseMove(p);
        EXPECT_EQ(s.Release(B::Left, {12, 13}), R::Complete);
        EXPECT_TRUE(s.Finishing);
        EXPECT_EQ(s.Release(B::Left, {12, 13}), R::Continue) << "input ignored while finishing";
        EXPECT_EQ(s.DoubleClick(), R::Continue);
    }
    {
        // Released farther away: open; the next click near the start closes it.
        auto s = Armed();
        s.Press(B::Left, {10, 10});
        for (QPoint p : {QPoint(40, 10), QPoint(40, 40), QPoint(20, 40)})
            s.MouseMove(p);
        EXPECT_EQ(s.Release(B::Left, {20, 40}), R::Continue);
        s.MouseMove({11, 12});
        ASSERT_TRUE(s.SegmentEnd.has_value()) << "the band follows the pointer";
        EXPECT_TRUE(s.NearStart({11, 12}));
        s.Press(B::Left, {11, 12});
        EXPECT_EQ(s.Release(B::Left, {11, 12}), R::Complete);
    }
    {
        // Clicked vertices: double click (or Enter) with 3 closes back to the first.
        auto s = Armed();
        for (QPoint p : {QPoint(100, 100), QPoint(200, 100), QPoint(150, 180)}) {
            s.Press(B::Left, p);
            EXPECT_EQ(s.Release(B::Left, p), R::Continue);
        }
        EXPECT_EQ(s.KeyEnter(), R::Complete);
        EXPECT_EQ(s.Path.size(), 4);
        EXPECT_EQ(s.Path.last(), QPoint(100, 100));
    }
    {
        // Two vertices cannot be closed; the near-start cursor needs more than two.
        auto s = Armed();
        s.Press(B::Left, {5, 5});
        s.Release(B::Left, {5, 5});
        s.Press(B::Left, {50, 5});
        s.Release(B::Left, {50, 5});
        EXPECT_FALSE(s.NearStart({5, 5}));
        EXPECT_EQ(s.DoubleClick(), R::Continue);
        EXPECT_EQ(s.KeyEnter(), R::Continue);
        EXPECT_EQ(s.Release(B::Right, {0, 0}), R::Cancel) << "right release cancels";
    }
    {
        // Keyboard: Space adds vertices without starting a drag.
        auto s = Armed();
        for (QPoint p : {QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(1, 2)})
            EXPECT_EQ(s.KeySpace(p), p == QPoint(1, 2) ? R::Complete : R::Continue);
        EXPECT_FALSE(s.Dragging);
    }
    auto unarmed = FreehandCaptureState();
    unarmed.Press(B::Left, {1, 1});
    EXPECT_TRUE(unarmed.Path.isEmpty());
    EXPECT_EQ(Armed().KeyEscape(), R::Cancel);
}

TEST(FreehandCaptureState, RegionFromTheAdjustedPath) {
    FreehandCaptureState s;
    s.Path =
        QPolygon({QPoint(10, 10), QPoint(20, 10), QPoint(20, 20), QPoint(10, 20), QPoint(10, 10)});
    const QPolygon adjusted = s.AdjustedPath();
    // Each vertex moves out by one where it lies right of (or below) the adjusted one before.
    EXPECT_EQ(adjusted, QPolygon({QPoint(10, 10), QPoint(21, 10), QPoint(20, 21), QPoint(10, 20),
                                  QPoint(10, 10)}));
    const QRegion square = FreehandRegion(adjusted);
    EXPECT_EQ(square.boundingRect(), QRect(10, 10, 11, 11)) << "the traced pixels are inside";

    // A five-pointed star drawn in one stroke crosses itself: the winding rule keeps its
    // centre inside (an even-odd fill would leave a hole there).
    const QPolygon star({QPoint(50, 0), QPoint(79, 90), QPoint(2, 35), QPoint(98, 35),
                         QPoint(21, 90), QPoint(50, 0)});
    const QRegion r = FreehandRegion(star);
    EXPECT_TRUE(r.contains(QPoint(50, 50))) << "the centre";
    EXPECT_TRUE(r.contains(QPoint(50, 10))) << "a point of the star";
    EXPECT_FALSE(r.contains(QPoint(10, 80)));
}
