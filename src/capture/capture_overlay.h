#pragma once
// The common frame of the capture overlays: a borderless window over the whole virtual
// desktop, grabbing pointer and keyboard, painting the frozen picture 1:1 in physical pixels.

#include "overlay_support.h"

#include "platform/platform.h"

#include <QWidget>

#include <deque>
#include <vector>

namespace kvc {

// Keys an overlay acts on are the seam's key codes (`platform::keys`).
namespace keys = platform::keys;

// A pointer button as an overlay's state machine names it (its Button has Left, Right, Middle).
template <typename State> typename State::Button ButtonOf(platform::MouseButton b) {
    return b == platform::MouseButton::Left    ? State::Button::Left
           : b == platform::MouseButton::Right ? State::Button::Right
                                               : State::Button::Middle;
}

class CaptureOverlay : public QWidget {
    Q_OBJECT
public:
    CaptureOverlay(platform::Platform& platform, QImage frozen, const QString& title,
                   const QCursor& cursor);

protected:
    // Shows the overlay, takes pointer and keyboard, calls `arm` once it is up and runs until
    // Done().
    void RunUntilDone(const std::function<void()>& arm);
    void Done() { done_ = true; }
    // Gives pointer and keyboard back, for a dialog over the overlay or the end; the overlay
    // reads no more input afterwards.
    void ReleaseInput();

    // Input in the order it happened; positions in physical overlay coordinates.
    virtual void onMove(const QPoint&) {}
    virtual void onPress(platform::MouseButton, const QPoint&) {}
    virtual void onRelease(platform::MouseButton, const QPoint&) {}
    // A second press of the button close to the first in time and place, after its onPress.
    virtual void onDoubleClick(platform::MouseButton) {}
    virtual void onKey(platform::KeyCode /*keysym*/) {}

    // The pointer in physical overlay coordinates, as the latest mouse event placed it. Events
    // carry their own position, so input that arrives fast or queued gives the same result as
    // slow input; the live pointer is read only once, when the overlay comes up.
    QPoint pointer() const { return pointer_; }
    QRect toLogical(const QRect& physical) const;
    QPoint toLogical(const QPoint& physical) const;
    // The two corner panels, placed at the corners of `panelMonitor` (screen coordinates).
    // `widestReadout` is the longest read-out text the panels will show.
    void CreateCornerPanels(const QRect& panelMonitor, const QStringList& help,
                            const QString& widestReadout);
    // Shows the right corner panel for the pointer and feeds both their read-out and magnifier.
    void UpdatePanels(const QPoint& physical, const QString& readout);
    void HidePanels();
    // Moves the pointer one pixel for an arrow key; false for any other key.
    bool Nudge(platform::KeyCode keysym);

    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

    platform::Platform& platform_;
    QImage frozen_;
    QRect desktop_; // screen coordinates of the virtual desktop
    CornerPanel* panels_[2] = {nullptr, nullptr};

private:
    // Input arriving as the toolkit's events, when the platform cannot hand it over itself.
    void deliverToolkitInput(QEvent* e);
    void deliver(const platform::OverlayInputEvent& e);
    QPoint physicalPosition(const QPointF& logical) const;

    bool done_ = false;
    bool inputFromPlatform_ = false;
    bool inputReleased_ = false;
    bool armed_ = false;
    std::vector<platform::OverlayInputEvent> early_; // input before the overlay was armed
    QPoint pointer_;
    // Pointer moves of our own (arrow keys), in screen coordinates, whose motion events are
    // still to come: the pointer is already there, and keys queued behind them have moved it on.
    std::deque<QPoint> ownWarps_;
    struct LastPress {
        platform::MouseButton button = platform::MouseButton::Left;
        QPoint at;
        quint32 time = 0;
        bool valid = false;
    } lastPress_;
};

} // namespace kvc
