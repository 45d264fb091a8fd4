#pragma once
// The window a scrolling capture drives, on this desktop: it is scrolled with wheel input and
// keys with the pointer over it, and it has settled after a step when its pixels have changed
// and then stayed the same for a moment (there is no way to ask a window to repaint at once).

#include "scroll_engine.h"

#include "platform/platform.h"

#include <functional>

namespace kvc {

// How long the target waits for a window to repaint after a step.
struct SettleTiming {
    int changeLimitMs = 400; // no change within this time: the step moved nothing
    int quietMs = 60;        // unchanged this long: the repaint (or its animation) is over
    int pollMs = 8;
    int totalLimitMs = 3000; // a window that never stops changing
};

// Time as the target sees it; tests give it a clock of their own.
struct SettleClock {
    std::function<qint64()> nowMs;
    std::function<void(int ms)> sleep; // keeps the program responsive while it waits
};
SettleClock RealClock();

// Whether two grabs show the same pixels.
bool SamePixels(const QImage& a, const QImage& b);

// Grabs `rect` until it has changed from `reference` and then stayed the same for a moment;
// the latest grab when nothing changes within the limit.
QImage SettledGrab(platform::ScreenGrabber& grabber, const QRect& rect, const QImage& reference,
                   const SettleClock& clock, const SettleTiming& timing);

class PlatformScrollTarget final : public ScrollTarget {
public:
    // `window` and its area (screen coordinates). `keysThrough` runs its argument with the
    // keyboard handed to the desktop, so keys sent then reach the window; `cancelled` lets
    // pending input through and answers whether the user asked to stop.
    PlatformScrollTarget(platform::Platform& platform, const platform::WindowInfo& window,
                         QRect area, std::function<void(const std::function<void()>&)> keysThrough,
                         std::function<bool()> cancelled, SettleClock clock = RealClock(),
                         SettleTiming timing = {});

    QImage grab(const QRect& rect) override;
    bool hasVerticalBar() const override { return window_.hasVerticalScrollBar; }
    bool hasHorizontalBar() const override { return window_.hasHorizontalScrollBar; }
    int barThickness() const override { return 0; }
    bool wheelOnly() const override { return true; }
    bool mayScrollHorizontally() const override { return true; }
    int verticalPosition() override { return -1; }
    int horizontalPosition() override { return -1; }
    void scrollToStart(bool left) override;
    void lineDown() override;
    void wheelDown(const QRect& inner) override;
    void lineRight() override;
    void settle() override;
    bool cancelled() override { return cancelled_(); }

    // What the run cost: scroll steps sent, and the time spent waiting for the window.
    int steps() const { return steps_; }
    qint64 settleMs() const { return settleMs_; }

private:
    // Remembers the window's pixels before input that may move them.
    void beforeInput();
    // The pointer inside `inner` while `send` runs, put back afterwards.
    void withPointerInside(const QRect& inner, const std::function<void()>& send);
    void sendKey(platform::KeyCode key, bool ctrl);

    platform::Platform& platform_;
    platform::WindowInfo window_;
    QRect area_;
    std::function<void(const std::function<void()>&)> keysThrough_;
    std::function<bool()> cancelled_;
    SettleClock clock_;
    SettleTiming timing_;
    QImage reference_;   // the area before the latest input
    QImage lastArea_;    // the latest grab of the area
    bool fresh_ = false; // lastArea_ still shows the screen (no input since)
    int steps_ = 0;
    qint64 settleMs_ = 0;
};

} // namespace kvc
