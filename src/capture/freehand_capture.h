#pragma once
// The freehand capture overlay: the user traces a closed shape on the frozen desktop by
// dragging, by clicking vertex after vertex, or by keyboard.

#include "capture_overlay.h"
#include "freehand_state.h"

#include <optional>

namespace kvc {

class TCaptureFreeHand : public CaptureOverlay {
    Q_OBJECT
public:
    TCaptureFreeHand(platform::Platform& platform, QImage frozen, const QRect& panelMonitor,
                     QRgb fill, OverlayHooks hooks);

    // The traced shape, or a cancelled capture.
    Capture Run();

protected:
    void onMove(const QPoint& p) override;
    void onPress(platform::MouseButton b, const QPoint& p) override;
    void onRelease(platform::MouseButton b, const QPoint& p) override;
    void onDoubleClick(platform::MouseButton b) override;
    void onKey(platform::KeyCode key) override;

private:
    void moved();
    void drawSegment(); // XORs the current rubber band
    void handle(FreehandCaptureState::Result r);
    void finish();

    QImage cleanCopy_;
    QRgb fill_;
    OverlayHooks hooks_;
    FreehandCaptureState state_;
    std::optional<std::pair<QPoint, QPoint>> drawnSegment_;
    Capture result_ = Capture::Ended(Capture::Status::Cancelled);
};

} // namespace kvc
