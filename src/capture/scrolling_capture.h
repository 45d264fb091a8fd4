#pragma once
// The scrolling-window capture overlay: the window under the pointer is outlined on the frozen
// desktop; a left press captures its whole content, scrolling it from its beginning to its
// end, through the browser's own interface when the window shows a scriptable browser page and
// with the generic engine otherwise. Any key stops a capture in progress; what was captured so
// far is kept.

#include "scroll_engine.h"
#include "scroll_target.h"
#include "window_capture.h"

namespace kvc {

class TCaptureHTML : public TCaptureWindows {
    Q_OBJECT
public:
    // `candidates` built without rounded corners before `frozen` was grabbed (without the
    // pointer).
    TCaptureHTML(platform::Platform& platform, QImage frozen, CandidateMap candidates,
                 OverlayHooks hooks, ScrollLimits limits = {});

    // The whole content; with a notice when the page went on beyond the picture's limits, and a
    // problem when it ended before the content's end. Refused, with the reason, when nothing
    // could be captured; cancelled when the user left without choosing a window.
    Capture Run();
    // The time the engines wait by; the real one unless a test gives its own.
    void setClock(SettleClock clock) { clock_ = std::move(clock); }

protected:
    void onMove(const QPoint& p) override;
    void onPress(platform::MouseButton b, const QPoint& p) override;
    void onRelease(platform::MouseButton b, const QPoint& p) override;
    void onKey(platform::KeyCode key) override;

private:
    // Moves the overlay out of sight; it keeps the keyboard so that a key can stop the engine.
    void stepAside();
    std::optional<ScrollCapture> captureDocument(const platform::WindowInfo& window);
    ScrollCapture captureScrolling(const platform::WindowInfo& window);
    bool pollCancelled();

    ScrollLimits limits_;
    SettleClock clock_ = RealClock();
    bool Cancelled = false;
    bool EngineRunning = false;
    Capture result_ = Capture::Ended(Capture::Status::Cancelled);
};

} // namespace kvc
