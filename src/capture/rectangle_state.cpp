/*
 * Carries out the rectangle capture's transitions and its small layout rules without touching any
 * window. The state advances in order: Arm, then a first left press or Enter/Space sets the
 * anchor, and a later release away from the anchor completes. A release on the anchor itself
 * switches to two-point mode, where the next press or release sets the far corner. Completion
 * disarms the state, so later mouse events change nothing, though Escape still returns Cancel. The
 * free functions place and word the size label and the read-out, clamp arrow nudges and pick which
 * corner panel shows.
 */
#include "rectangle_state.h"

#include <algorithm>
#include <cstdlib>

namespace kvc {

// QRect built from two points includes both, so a=(10,20) and b=(5,30) give left 5, top 20, right
// 10, bottom 30, a 6 x 11 block.
QRect NormalisedSelection(const QPoint& a, const QPoint& b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Before an anchor the pointer moves the crosshair; after it, the band's far corner follows, in
// two-point mode too.
void RectangleCaptureState::MouseMove(const QPoint& p) {
    if (!Armed)
        return;
    if (HasAnchor())
        SecondPoint = p;
    else
        CrossPos = p;
}

// Any left press hides the crosshair; only the first one sets the anchor, and later ones move the
// far corner.
void RectangleCaptureState::Press(Button b, const QPoint& p) {
    if (!Armed || b != Button::Left)
        return;
    CrossPos = kNoPoint;
    if (!HasAnchor()) {
        Anchor = p;
        SecondPoint = kNoPoint;
    } else {
        SecondPoint = p;
    }
}

// While armed, releasing any button but the left cancels, even before an anchor exists.
RectangleCaptureState::Result RectangleCaptureState::Release(Button b, const QPoint& p) {
    if (!Armed)
        return Result::Continue;
    if (b != Button::Left)
        return Result::Cancel;
    if (!HasAnchor())
        return Result::Continue;
    if (p == Anchor) {
        SecondPoint = kNoPoint; // two-point mode: the band follows until the next click
        return Result::Continue;
    }
    return Complete(p);
}

// Enter and Space act as a left click at the pointer: the first sets the anchor, the second is a
// release there, so a second press on the same spot starts two-point mode.
RectangleCaptureState::Result RectangleCaptureState::KeyPress(Key k, const QPoint& pointer) {
    switch (k) {
    case Key::Enter:
    case Key::Space:
        if (!HasAnchor()) {
            Press(Button::Left, pointer);
            return Result::Continue;
        }
        return Release(Button::Left, pointer);
    case Key::Escape:
        return Result::Cancel;
    case Key::Other:
        break;
    }
    return Result::Continue;
}

// Clearing Armed makes MouseMove, Press and Release ignore everything that follows.
RectangleCaptureState::Result RectangleCaptureState::Complete(const QPoint& p) {
    SecondPoint = p;
    Armed = false;
    return Result::Complete;
}

std::optional<Corners> RectangleCaptureState::Outline() const {
    if (!HasAnchor() || SecondPoint == kNoPoint)
        return std::nullopt;
    return Corners{Anchor, SecondPoint};
}

// The label goes up-left only when the drag goes up-left on both axes: band (100,100) to (50,60)
// with a 40x20 text gives (-5,25); otherwise it sits 15 px right of and below the far corner.
QPoint SizeLabelTopLeft(const Corners& band, const QSize& text) {
    const bool upLeft = band.second.x() < band.first.x() && band.second.y() < band.first.y();
    if (upLeft)
        return {band.second.x() - text.width() - 15, band.second.y() - text.height() - 15};
    return {band.second.x() + 15, band.second.y() + 15};
}

// The +1 counts both corner pixels: corners (5,5) and (5,5) give " 1x1 ".
QString SizeLabelText(const QPoint& a, const QPoint& b) {
    return QStringLiteral(" %1x%2 ")
        .arg(std::abs(a.x() - b.x()) + 1)
        .arg(std::abs(a.y() - b.y()) + 1);
}

QString ReadoutText(const QPoint& p, const QPoint& anchor, const QPoint& second) {
    QString text = QStringLiteral("X , Y=%1 , %2   ").arg(p.x()).arg(p.y());
    if (anchor == kNoPoint)
        return text + QStringLiteral(" W x H=0 x 0");
    return text + QStringLiteral(" W x H=%1 x %2")
                      .arg(std::abs(anchor.x() - second.x()) + 1)
                      .arg(std::abs(anchor.y() - second.y()) + 1);
}

QPoint NudgePointer(const QPoint& s, Arrow arrow, const QRect& d) {
    // The last pixel row and column are the limit: the pointer never leaves the desktop.
    const int right = d.left() + d.width() - 1;
    // With desktop (0,0,1920,1080), right is 1919, so Right at x 1919 stays at 1919.
    const int bottom = d.top() + d.height() - 1;
    switch (arrow) {
    case Arrow::Up:
        return {s.x(), std::max(d.top(), s.y() - 1)};
    case Arrow::Down:
        return {s.x(), std::min(bottom, s.y() + 1)};
    case Arrow::Left:
        return {std::max(d.left(), s.x() - 1), s.y()};
    case Arrow::Right:
        return {std::min(right, s.x() + 1), s.y()};
    }
    return s;
}

// A panel counts as near within 50 px of its edges, inclusive. A shown panel the pointer nears is
// hidden and the other shown; when neither shows, the first is shown unless the pointer is near
// it.
PanelVisibility UpdateCornerPanels(PanelVisibility now, const QRect& p1, const QRect& p2,
                                   const QPoint& at) {
    auto near = [&](const QRect& p) {
        return p.left() - 50 <= at.x() && at.x() <= p.left() + p.width() + 50 &&
               p.top() - 50 <= at.y() && at.y() <= p.top() + p.height() + 50;
    };
    const bool neither = !now.first && !now.second;
    if (near(p1) && (now.first || neither))
        return {false, true};
    if (near(p2) && (now.second || neither))
        return {true, false};
    if (neither)
        return {true, false};
    return now;
}

} // namespace kvc
