#pragma once
// The generic scrolling engine: scrolls any window step by step, measures from the screen's
// pixels how far each step moved its content, and stitches strips of the live screen into one
// picture, column by column for content wider than the window. It knows nothing of the window's
// content; everything it asks of the window goes through a ScrollTarget.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

namespace kvc {

// The window being captured, as the engine drives it.
class ScrollTarget {
public:
    virtual ~ScrollTarget() = default;
    // A copy of `rect` of the live screen (screen coordinates); null when it cannot be read.
    virtual QImage grab(const QRect& rect) = 0;
    // Scroll bars the window is known to have. Without any knowledge both are false and the
    // positions are -1.
    virtual bool hasVerticalBar() const = 0;
    virtual bool hasHorizontalBar() const = 0;
    // Width of a vertical (height of a horizontal) scroll bar, left out of the picture.
    virtual int barThickness() const = 0;
    // True when the window can only be scrolled by the wheel: the engine starts with it.
    virtual bool wheelOnly() const { return false; }
    // Whether a horizontal step is worth trying: a known horizontal bar, or no knowledge at all.
    virtual bool mayScrollHorizontally() const { return hasHorizontalBar(); }
    virtual int verticalPosition() = 0;
    virtual int horizontalPosition() = 0;
    // Back to the beginning: the top, and the left edge too when `left`.
    virtual void scrollToStart(bool left) = 0;
    // One line down by the window's own scroll bar.
    virtual void lineDown() = 0;
    // One wheel notch towards the user with the pointer inside `inner` (screen coordinates).
    virtual void wheelDown(const QRect& inner) = 0;
    // One step to the right.
    virtual void lineRight() = 0;
    // Waits until the window has repainted after a step (or a time limit passes).
    virtual void settle() = 0;
    // Lets pending input through; true once the user has asked to stop.
    virtual bool cancelled() = 0;
};

// Limits on the picture: content beyond them is left out and the result says so.
struct ScrollLimits {
    int maxHeight = 32767;
    qint64 maxBytes = qint64(1) << 30;
    int maxSteps = 10000; // distances recorded in the first column
};

struct ScrollCapture {
    QImage picture;
    bool cancelled = false; // the user stopped it; the picture is what was reached
    bool capped = false;    // the content went on beyond the limits
};

// The pixel samples the engine compares. `before` and `after` are grabs of the window area;
// W and H are its width and height minus one (the reduced bounds, L..R and T..B).
namespace scroll {

enum class VerticalPattern { A, B, C };
enum class HorizontalPattern { One, Two, Three };

// Sample positions in bitmap coordinates; empty when the window is too small for the pattern.
std::vector<QPoint> VerticalSamples(VerticalPattern pattern, int w, int h);
std::vector<QPoint> HorizontalSamples(HorizontalPattern pattern, int w, int h);

// The distance the content moved up (vertical) or left (horizontal) between the two grabs:
// the first shift from `first` on at which every sample matches, when it lies in
// 1 .. limit - 1; else -1. A sample shifted outside the picture does not match.
int FindVerticalShift(const QImage& before, const QImage& after, const std::vector<QPoint>& samples,
                      int first, int limit);
int FindHorizontalShift(const QImage& before, const QImage& after,
                        const std::vector<QPoint>& samples, int limit);

} // namespace scroll

// Captures the whole content of the window whose area is `bounds` (screen coordinates,
// scroll bars included as the target reports them).
ScrollCapture CaptureScrolling(ScrollTarget& target, QRect bounds, const ScrollLimits& limits = {});

} // namespace kvc
