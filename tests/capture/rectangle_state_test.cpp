/*
 * Table-driven checks of the rectangle selection state machine and of the helper rules around it:
 * size label placement, the coordinate readout, arrow-key nudges held inside the desktop, and
 * which corner panel is shown. Play feeds a list of moves, presses, releases and keys to an armed
 * state and stops at the first result other than Continue. Only Release and KeyPress return
 * results, so presses and moves change state without ending a sequence. Completion clears Armed,
 * and later input is ignored.
 */
#include "capture/rectangle_state.h"

#include <gtest/gtest.h>

using namespace kvc;
using R = RectangleCaptureState::Result;
using B = RectangleCaptureState::Button;
using K = RectangleCaptureState::Key;

namespace {

// One input step of a table: an event and where the pointer is.
struct Step {
    // A single struct serves every event kind: button only matters for presses and releases, key
    // only for key steps.
    enum Kind { Move, Press, Release, Key } kind;
    QPoint at;
    B button = B::Left;
    K key = K::Other;
};
Step Mv(int x, int y) {
    return {Step::Move, {x, y}};
}
Step Pr(int x, int y, B b = B::Left) {
    return {Step::Press, {x, y}, b};
}
Step Rl(int x, int y, B b = B::Left) {
    return {Step::Release, {x, y}, b};
}
Step Ky(K k, int x, int y) {
    return {Step::Key, {x, y}, B::Left, k};
}

// Returns the first Complete or Cancel, or Continue when the steps run out; steps after a result
// are never played.
R Play(RectangleCaptureState& s, const std::vector<Step>& steps) {
    for (const Step& st : steps) {
        R r = R::Continue;
        switch (st.kind) {
        case Step::Move:
            s.MouseMove(st.at);
            break;
        case Step::Press:
            s.Press(st.button, st.at);
            break;
        case Step::Release:
            r = s.Release(st.button, st.at);
            break;
        case Step::Key:
            r = s.KeyPress(st.key, st.at);
            break;
        }
        if (r != R::Continue)
            return r;
    }
    return R::Continue;
}

} // namespace

TEST(RectangleCaptureState, Sequences) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        R result;
        // Both corners are inclusive: a drag from (10, 10) to (12, 13) selects 3 x 4 pixels.
        QRect selection; // when completed
    };
    const std::vector<Case> cases = {
        {"drag (10,10)-(12,13) is 3 x 4",
         {Mv(10, 10), Pr(10, 10), Mv(12, 13), Rl(12, 13)},
         R::Complete,
         QRect(10, 10, 3, 4)},
        {"drag up-left gives the same block",
         {Pr(12, 13), Mv(10, 10), Rl(10, 10)},
         R::Complete,
         QRect(10, 10, 3, 4)},
        {"click keeps the anchor (two-point mode)",
         {Pr(5, 5), Rl(5, 5), Mv(9, 7)},
         R::Continue,
         {}},
        {"two-point: second click elsewhere completes",
         {Pr(5, 5), Rl(5, 5), Mv(9, 7), Pr(9, 7), Rl(9, 7)},
         R::Complete,
         QRect(5, 5, 5, 3)},
        {"second click on the anchor completes nothing",
         {Pr(5, 5), Rl(5, 5), Pr(5, 5), Rl(5, 5)},
         R::Continue,
         {}},
        {"right release cancels while dragging",
         {Pr(5, 5), Mv(20, 20), Rl(20, 20, B::Right)},
         R::Cancel,
         {}},
        {"middle release cancels", {Rl(1, 1, B::Middle)}, R::Cancel, {}},
        {"right press alone does nothing", {Pr(3, 3, B::Right), Mv(4, 4)}, R::Continue, {}},
        {"Esc cancels", {Pr(5, 5), Ky(K::Escape, 6, 6)}, R::Cancel, {}},
        {"Enter, Enter without moving does not complete",
         {Ky(K::Enter, 4, 4), Ky(K::Enter, 4, 4)},
         R::Continue,
         {}},
        {"Enter, move, Space completes",
         {Ky(K::Enter, 4, 4), Mv(6, 8), Ky(K::Space, 6, 8)},
         R::Complete,
         QRect(4, 4, 3, 5)},
        {"release without anchor does nothing", {Rl(4, 4)}, R::Continue, {}},
        {"single pixel by two points",
         {Pr(7, 7), Rl(7, 7), Pr(7, 8), Rl(7, 8)},
         R::Complete,
         QRect(7, 7, 1, 2)},
    };
    // Each case starts from a fresh, armed state so that no anchor carries over between cases.
    for (const Case& c : cases) {
        RectangleCaptureState s;
        s.Arm();
        EXPECT_EQ(Play(s, c.steps), c.result) << c.what;
        if (c.result == R::Complete) {
            EXPECT_EQ(s.Selection(), c.selection) << c.what;
            EXPECT_FALSE(s.Armed) << c.what << ": input is ignored from completion on";
        }
    }
}

TEST(RectangleCaptureState, NothingHappensBeforeArming) {
    RectangleCaptureState s;
    s.Press(B::Left, {3, 3});
    EXPECT_FALSE(s.HasAnchor());
    EXPECT_EQ(s.Release(B::Right, {3, 3}), R::Continue);
    s.MouseMove({5, 5});
    // Before Arm, moves leave the crosshair at kNoPoint and presses set no anchor.
    EXPECT_EQ(s.CrossPos, kNoPoint);
    s.Arm();
    s.MouseMove({5, 5});
    EXPECT_EQ(s.CrossPos, QPoint(5, 5));
    s.Press(B::Left, {5, 5});
    EXPECT_EQ(s.CrossPos, kNoPoint) << "the crosshair goes when the anchor is set";
    EXPECT_FALSE(s.Outline().has_value());
    s.MouseMove({8, 2});
    ASSERT_TRUE(s.Outline().has_value());
    // The outline keeps the anchor and the pointer as they are, unsorted, even when the pointer is
    // up and to the right of the anchor.
    EXPECT_EQ(*s.Outline(), (Corners{{5, 5}, {8, 2}}));
}

TEST(RectangleCaptureRules, SizeLabelReadoutNudgeAndPanels) {
    const QSize text(40, 14);
    // The label sits 15 pixels beyond the pointer; only when the pointer is both above and left of
    // the anchor does it go above-left, (50 - 40 - 15, 60 - 14 - 15). In every other direction it
    // is at the pointer plus (15, 15), such as (165, 75) for up-right.
    EXPECT_EQ(SizeLabelTopLeft({{100, 100}, {50, 60}}, text), QPoint(50 - 40 - 15, 60 - 14 - 15))
        << "up and to the left: above-left";
    EXPECT_EQ(SizeLabelTopLeft({{100, 100}, {150, 60}}, text), QPoint(165, 75)) << "up-right";
    EXPECT_EQ(SizeLabelTopLeft({{100, 100}, {50, 160}}, text), QPoint(65, 175)) << "down-left";
    EXPECT_EQ(SizeLabelTopLeft({{100, 100}, {150, 160}}, text), QPoint(165, 175));
    // The size is inclusive on both axes: (10, 10) to (12, 13) gives 3 x 4, padded by one space on
    // each side.
    EXPECT_EQ(SizeLabelText({10, 10}, {12, 13}), " 3x4 ");
    EXPECT_EQ(ReadoutText({7, 8}, kNoPoint, kNoPoint), "X , Y=7 , 8    W x H=0 x 0");
    // With anchor (2, 2) and pointer (7, 8) the size is 6 x 7; without an anchor it reads 0 x 0.
    EXPECT_EQ(ReadoutText({7, 8}, {2, 2}, {7, 8}), "X , Y=7 , 8    W x H=6 x 7");

    // The desktop spans x -1280..1919 and y 0..1079; nudges stop at those edges and otherwise move
    // one pixel.
    const QRect desk(-1280, 0, 3200, 1080);
    using A = Arrow;
    EXPECT_EQ(NudgePointer({0, 0}, A::Up, desk), QPoint(0, 0));
    EXPECT_EQ(NudgePointer({-1280, 5}, A::Left, desk), QPoint(-1280, 5));
    EXPECT_EQ(NudgePointer({1919, 1079}, A::Right, desk), QPoint(1919, 1079));
    EXPECT_EQ(NudgePointer({1919, 1079}, A::Down, desk), QPoint(1919, 1079));
    EXPECT_EQ(NudgePointer({100, 100}, A::Down, desk), QPoint(100, 101));
    EXPECT_EQ(NudgePointer({100, 100}, A::Left, desk), QPoint(99, 100));

    // The first panel sits at the top-left corner and the second at the bottom-right of a 1920 x
    // 1080 desktop.
    const QRect p1(0, 0, 204, 354), p2(1716, 726, 204, 354);
    PanelVisibility v{};
    v = UpdateCornerPanels(v, p1, p2, {900, 500});
    EXPECT_EQ(v, (PanelVisibility{true, false})) << "first move shows the first panel";
    // (254, 404) is exactly 50 pixels past the first panel's right (204) and bottom (354) edges,
    // close enough to switch panels.
    v = UpdateCornerPanels(v, p1, p2, {254, 404});
    EXPECT_EQ(v, (PanelVisibility{false, true})) << "within 50 px: jump to the other corner";
    // x 255 is 51 pixels from the first panel, so the second panel stays.
    v = UpdateCornerPanels(v, p1, p2, {255, 100});
    EXPECT_EQ(v, (PanelVisibility{false, true})) << "away from both: stays";
    // (1700, 700) is within 50 pixels of the second panel at (1716, 726), so the first panel comes
    // back.
    v = UpdateCornerPanels(v, p1, p2, {1700, 700});
    EXPECT_EQ(v, (PanelVisibility{true, false})) << "near the second: back to the first";
}
