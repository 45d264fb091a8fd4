#pragma once
// The freehand capture overlay: the user traces a closed shape on the frozen desktop by
// dragging, by clicking vertex after vertex, or by keyboard.

#include "freehand_state.h"
#include "overlay_support.h"

#include "platform/platform.h"

#include <QWidget>

#include <optional>

namespace kvc {

class TCaptureFreeHand : public QWidget {
    Q_OBJECT
public:
    TCaptureFreeHand(platform::Platform& platform, QImage frozen, const QRect& panelMonitor,
                     QRgb fill, OverlayHooks hooks);

    struct Result {
        QImage picture;
        QRegion region; // in the picture's coordinates
    };
    std::optional<Result> Run();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QPoint pointer() const;
    QRect toLogical(const QRect& physical) const;
    void moved();
    void drawSegment(); // XORs the current rubber band
    void handle(FreehandCaptureState::Result r);
    void finish();

    platform::Platform& platform_;
    QImage frozen_;
    QImage cleanCopy_;
    QRgb fill_;
    OverlayHooks hooks_;
    QRect desktop_;
    FreehandCaptureState state_;
    std::optional<std::pair<QPoint, QPoint>> drawnSegment_;
    CornerPanel* panels_[2];
    std::optional<Result> result_;
    bool done_ = false;
};

} // namespace kvc
