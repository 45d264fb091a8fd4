#pragma once
// The generic scrolling engine: finds, from the pixels, the pane of a window that scrolls,
// scrolls it from its beginning to its end and stitches what comes into view into one picture,
// column by column for content wider than the pane. The fixed parts of the window above and
// below the pane (toolbars, bars, headers that stay) are in the picture once. It knows nothing of
// the window's content; everything it asks of the window goes through a ScrollTarget.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace kvc {

// The window being captured, as the engine drives it. Positions are screen coordinates.
class ScrollTarget {
public:
    virtual ~ScrollTarget() = default;
    // A copy of `rect` of the live screen; null when it cannot be read.
    virtual QImage grab(const QRect& rect) = 0;
    // The key that takes the window to its beginning, sent to the window with the input focus
    // while the pointer is at `at`.
    virtual void keyToStart(const QPoint& at) = 0;
    // Wheel notches with the pointer at `at`: down (right) for positive counts, up (left) for
    // negative ones.
    virtual void wheel(const QPoint& at, int notches) = 0;
    virtual void wheelAcross(const QPoint& at, int notches) = 0;
    // Waits until `watch` has changed from `before` and then stayed the same for a moment, and
    // returns it as it is then; `before` again when nothing changed within the time allowed.
    virtual QImage settle(const QRect& watch, const QImage& before) = 0;
    // Lets pending input through; true once the user has asked to stop.
    virtual bool cancelled() = 0;
    // The run is over: the pointer goes back where it was.
    virtual void finish() {}
};

// Limits on the picture: content beyond them is left out and the result says so.
struct ScrollLimits {
    int maxHeight = 32767;
    qint64 maxBytes = qint64(1) << 30;
    int maxSteps = 10000; // scroll steps in one column
};

// Why a capture ended before the window's end, or gave nothing.
enum class ScrollProblem {
    None,
    NothingScrolled, // no picture: the window did not move at all
    NoPane,          // no picture: it changed, but no part of it moved by one distance
    LostTrack,       // a step could not be placed on the one before it
    NotBackAtStart,  // a new column did not start at the top
};
QString ScrollProblemText(ScrollProblem problem);

struct ScrollCapture {
    QImage picture;
    bool cancelled = false; // the user stopped it; the picture is what was reached
    bool capped = false;    // the content went on beyond the limits
    ScrollProblem problem = ScrollProblem::None;
    QRect pane; // the pane found, in the window area's coordinates
    int steps = 0;
};

// Captures the whole content of the window whose area is `bounds`.
ScrollCapture CaptureScrolling(ScrollTarget& target, QRect bounds, const ScrollLimits& limits = {});

} // namespace kvc
