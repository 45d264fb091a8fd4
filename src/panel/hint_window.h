#pragma once
// The program's own hint (tooltip) window: an etched frame, placed so it stays on the desktop,
// shown without taking the focus and kept for up to a minute.

#include <QLabel>
#include <QPointer>

namespace kvc {

class TXPHintWindow : public QLabel {
public:
    TXPHintWindow();
    // Shows `hint` for the area `rect` (screen coordinates) inside `desktop`.
    void ActivateHint(const QRect& rect, const QString& hint, const QRect& desktop);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Routes every tooltip of the application through one TXPHintWindow.
void InstallHintWindow();

constexpr int kHintHidePauseMs = 60000;

} // namespace kvc
