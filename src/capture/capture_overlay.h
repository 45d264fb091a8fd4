#pragma once
// The common frame of the capture overlays: a borderless window over the whole virtual
// desktop, grabbing pointer and keyboard, painting the frozen picture 1:1 in physical pixels.

#include "overlay_support.h"

#include "platform/platform.h"

#include <QWidget>

namespace kvc {

class CaptureOverlay : public QWidget {
    Q_OBJECT
public:
    CaptureOverlay(platform::Platform& platform, QImage frozen, const QString& title,
                   const QCursor& cursor);

protected:
    // Shows the overlay, grabs input, calls `arm` once it is up and runs until `finished()`.
    void RunUntilDone(const std::function<void()>& arm);
    void Done() { done_ = true; }

    // The pointer in physical overlay coordinates, as the latest mouse event placed it. Events
    // carry their own position, so input that arrives fast or queued gives the same result as
    // slow input; the live pointer is read only once, when the overlay comes up.
    QPoint pointer() const { return pointer_; }
    QRect toLogical(const QRect& physical) const;
    QPoint toLogical(const QPoint& physical) const;
    // The two corner panels, placed at the corners of `panelMonitor` (screen coordinates).
    void CreateCornerPanels(const QRect& panelMonitor, const QStringList& help);
    // Shows the right corner panel for the pointer and feeds both their read-out and magnifier.
    void UpdatePanels(const QPoint& physical, const QString& readout);
    void HidePanels();
    // Moves the pointer one pixel for an arrow key; false for any other key.
    bool Nudge(int qtKey);

    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

    platform::Platform& platform_;
    QImage frozen_;
    QRect desktop_; // screen coordinates of the virtual desktop
    CornerPanel* panels_[2] = {nullptr, nullptr};

private:
    QPoint physicalPosition(const QPointF& logical) const;

    bool done_ = false;
    QPoint pointer_;
};

} // namespace kvc
