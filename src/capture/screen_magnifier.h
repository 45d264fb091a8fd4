#pragma once
// The screen magnifier over the frozen desktop: while the left button is held a lens follows
// the pointer and shows the enlarged picture of the monitor it was pressed on; a right click,
// a middle click or any key ends it. Nothing is captured.

#include "capture_overlay.h"
#include "magnifier_rules.h"

#include <memory>

namespace kvc {

struct MagnifierOptions {
    int size = 9;  // MagnifierSize
    int shape = 1; // MagnifierShape
    int ratio = 1; // MagnifierRatio
    bool smooth = true;
};

class TScreenMagnifier : public CaptureOverlay {
    Q_OBJECT
public:
    TScreenMagnifier(platform::Platform& platform, QImage frozen, MagnifierOptions options);
    ~TScreenMagnifier() override;
    void Run();

    // The lens on the overlay (physical overlay coordinates); empty while it is hidden.
    QRect lens() const { return Magnifying ? lens_ : QRect(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void onMove(const QPoint& p) override;
    void onPress(platform::MouseButton b, const QPoint& p) override;
    void onRelease(platform::MouseButton b, const QPoint& p) override;
    void onKey(platform::KeyCode key) override;

private:
    void moveLens(const QPoint& at);
    void repaintPhysical(const QRect& r);

    MagnifierOptions options_;
    double zoom_ = 2;
    int side_ = 0;
    bool Magnifying = false;
    QPoint PointerPos; // screen coordinates
    int MonitorIndex = 0;
    QRect lens_;
    QPainterPath outline_;
    std::unique_ptr<MagnifierPreparation> preparation_;
};

} // namespace kvc
