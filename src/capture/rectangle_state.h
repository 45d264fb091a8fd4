#pragma once
// The rectangle capture's state machine and its small rules, apart from any window: anchor,
// second corner, crosshair, two-point mode, completion and cancel, the size label's place, the
// one-pixel nudges and the corner panels' jumps. Points are overlay coordinates in physical
// screen pixels.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace kvc {

constexpr QPoint kNoPoint{-1, -1};

// A rectangle by its two corners as drawn: not normalised.
struct Corners {
    QPoint first;
    QPoint second;
    bool operator==(const Corners&) const = default;
};

// The inclusive block between two corners: both corner pixels belong to it.
QRect NormalisedSelection(const QPoint& a, const QPoint& b);

class RectangleCaptureState {
public:
    enum class Result { Continue, Complete, Cancel };
    enum class Button { Left, Right, Middle };
    enum class Key { Enter, Space, Escape, Other };

    bool Armed = false;
    QPoint Anchor = kNoPoint;
    QPoint SecondPoint = kNoPoint;
    QPoint CrossPos = kNoPoint;

    void Arm() { Armed = true; }
    bool HasAnchor() const { return Anchor != kNoPoint; }

    void MouseMove(const QPoint& p);
    void Press(Button b, const QPoint& p);
    Result Release(Button b, const QPoint& p);
    Result KeyPress(Key k, const QPoint& pointer);

    // The rubber band to draw, when there is one.
    std::optional<Corners> Outline() const;
    // The selection at completion.
    QRect Selection() const { return NormalisedSelection(Anchor, SecondPoint); }

private:
    Result Complete(const QPoint& p);
};

// Top-left corner of the size label of `text` for the band `band`.
QPoint SizeLabelTopLeft(const Corners& band, const QSize& text);
// " WxH " for the band.
QString SizeLabelText(const QPoint& anchor, const QPoint& second);
// "X , Y=x , y    W x H=w x h" read-out.
QString ReadoutText(const QPoint& pointer, const QPoint& anchor, const QPoint& second);

// Pointer position after an arrow key (screen coordinates); right and bottom exclusive.
enum class Arrow { Up, Down, Left, Right };
QPoint NudgePointer(const QPoint& screenPos, Arrow arrow, const QRect& desktop);

// Which corner panel shows for a pointer position; returns (first visible, second visible).
struct PanelVisibility {
    bool first = false;
    bool second = false;
    bool operator==(const PanelVisibility&) const = default;
};
PanelVisibility UpdateCornerPanels(PanelVisibility now, const QRect& first, const QRect& second,
                                   const QPoint& pointer);

} // namespace kvc
