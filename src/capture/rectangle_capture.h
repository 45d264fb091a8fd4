#pragma once
// The rectangle capture overlay: a borderless window over the whole virtual desktop showing the
// frozen picture, with crosshair, rubber band, size label and the corner panels.

#include "capture_overlay.h"
#include "rectangle_state.h"

#include <optional>

namespace kvc {

class TRectangleCapture : public CaptureOverlay {
    Q_OBJECT
public:
    // `frozen` is the grab of the whole virtual desktop (physical pixels); `panelMonitor` the
    // monitor holding the capture panel (screen coordinates).
    TRectangleCapture(platform::Platform& platform, QImage frozen, const QRect& panelMonitor,
                      OverlayHooks hooks);

    // Shows the overlay and returns when the user has finished: the picture, or a cancelled
    // capture.
    Capture Run();

    const RectangleCaptureState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void onMove(const QPoint& p) override;
    void onPress(platform::MouseButton b, const QPoint& p) override;
    void onRelease(platform::MouseButton b, const QPoint& p) override;
    void onKey(platform::KeyCode key) override;

private:
    void moved();
    void setCross(const QPoint& p);
    void setOutline(const std::optional<Corners>& band);
    void updateLabel();
    void finish(RectangleCaptureState::Result r);
    void complete();

    OverlayHooks hooks_;
    RectangleCaptureState state_;
    QPoint drawnCross_ = kNoPoint;
    std::optional<QRect> drawnOutline_;
    QRect labelRect_; // logical
    QString labelText_;
    Capture result_ = Capture::Ended(Capture::Status::Cancelled);
};

} // namespace kvc
