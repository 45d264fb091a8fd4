#pragma once
// The window a scrolling capture drives, on this desktop: it is scrolled with wheel input and
// keys with the pointer over it, and it has settled after a step when its pixels have changed
// and then stayed the same for a moment (there is no way to ask a window to repaint at once).

#include "scroll_engine.h"

#include "platform/platform.h"

#include <functional>
#include <optional>

namespace kvc {

// How long the target waits for a window to repaint after a step.
struct SettleTiming {
    int changeLimitMs = 400; // no change within this time: the step moved nothing
    int quietMs = 60;        // unchanged this long: the repaint (or its animation) is over
    int pollMs = 8;
    int totalLimitMs = 3000; // a window that never stops changing
    // Some programs animate a step in frames farther apart than the quiet above: the first
    // steps of a run are watched this much longer, and a frame seen then makes the quiet outlast
    // the pause before it for the rest of the run.
    int confirmMs = 200;
    int confirmedSteps = 2;
    int quietAtMostMs = 600;
};

// What a run has learnt of the window's repaint so far.
struct SettlePace {
    int quietMs = 60;
    int confirmsLeft = 0;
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
// the latest grab when nothing changes within the limit. With a `pace`, its quiet is the moment,
// and while it has confirmations left a settled picture is watched longer: a later frame lengthens
// the quiet and the wait goes on.
QImage SettledGrab(platform::ScreenGrabber& grabber, const QRect& rect, const QImage& reference,
                   const SettleClock& clock, const SettleTiming& timing,
                   SettlePace* pace = nullptr);

class PlatformScrollTarget final : public ScrollTarget {
public:
    // `window` is the window under the pointer. `keysThrough` runs its argument with the
    // keyboard handed to the desktop, so keys sent then reach the window; `cancelled` lets
    // pending input through and answers whether the user asked to stop.
    PlatformScrollTarget(platform::Platform& platform, const platform::WindowInfo& window,
                         std::function<void(const std::function<void()>&)> keysThrough,
                         std::function<bool()> cancelled, SettleClock clock = RealClock(),
                         SettleTiming timing = {});

    QImage grab(const QRect& rect) override;
    void keyToStart(const QPoint& at) override;
    void wheel(const QPoint& at, int notches) override;
    void wheelAcross(const QPoint& at, int notches) override;
    QImage settle(const QRect& watch, const QImage& before) override;
    bool cancelled() override { return cancelled_(); }
    void finish() override;

    // What the run cost: the time spent waiting for the window.
    qint64 settleMs() const { return settleMs_; }

private:
    void pointAt(const QPoint& at);

    platform::Platform& platform_;
    platform::WindowInfo window_;
    std::function<void(const std::function<void()>&)> keysThrough_;
    std::function<bool()> cancelled_;
    SettleClock clock_;
    SettleTiming timing_;
    std::optional<QPoint> pointerWas_; // where the user left it, before the first move
    qint64 settleMs_ = 0;
    SettlePace pace_;
    bool pointerNotInGrabs_ = false; // seen once: the grabs leave the pointer out
    // `settled`, a grab of `watch`, without the pointer where the desktop draws it into grabs.
    QImage withoutPointer(const QRect& watch, QImage settled);
};

} // namespace kvc
