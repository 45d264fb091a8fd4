#pragma once
// The window-or-object capture overlay: the window under the pointer is outlined in red on the
// frozen desktop and captured in its shape with one left click.

#include "candidate_map.h"
#include "capture_overlay.h"

#include <optional>

namespace kvc {

// The candidate to outline after pointing at `found`: the last one stays when nothing usable
// is under the pointer.
const TMyWinObject* NextOutlined(const TMyWinObject* current, const TMyWinObject* found);

// The 4-pixel red frame inside a region's edge.
QRegion OutlineFrame(const QRegion& region);

class TCaptureWindows : public CaptureOverlay {
    Q_OBJECT
public:
    // `candidates` built from the window tree before the desktop was grabbed into `frozen`.
    TCaptureWindows(platform::Platform& platform, QImage frozen, CandidateMap candidates, QRgb fill,
                    OverlayHooks hooks);

    // The window in its shape, or a cancelled capture.
    Capture Run();

protected:
    // For overlays that point at windows the same way and do something else with them.
    TCaptureWindows(platform::Platform& platform, QImage frozen, CandidateMap candidates,
                    const QString& title, OverlayHooks hooks);
    // Runs until Done(), outlining the window under the pointer.
    void RunPointing();
    void paintEvent(QPaintEvent*) override;
    void onMove(const QPoint& p) override;
    void onRelease(platform::MouseButton b, const QPoint& p) override;
    void onKey(platform::KeyCode key) override;

    void point();
    void follow(const QPoint& at);

    CandidateMap candidates_;
    QRgb fill_ = 0;
    OverlayHooks hooks_;
    bool Armed = false;
    bool outlineShown_ = true;
    const TMyWinObject* Current = nullptr;

private:
    Capture result_ = Capture::Ended(Capture::Status::Cancelled);
};

} // namespace kvc
