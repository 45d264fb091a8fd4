#pragma once
// Pointer and keys sent through KWin's fake input, which KWin offers to a program whose launcher
// entry asks for it (X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input): the input of the
// scrolling capture on KDE Plasma.

#include "wayland_services.h"

namespace kvc::platform::wayland {

// The pointer is placed in the compositor's layout, which the desktop's rectangle spans, at the
// layout's scale (`scale` screen pixels per unit).
class FakeInput final : public Input {
public:
    FakeInput(Conn c, QRect desktop, int scale);

    void movePointer(const QPoint& p) override;
    void button(MouseButton b, bool press) override;
    void wheel(int notches) override { turnWheel(WL_POINTER_AXIS_VERTICAL_SCROLL, -notches); }
    void horizontalWheel(int notches) override {
        turnWheel(WL_POINTER_AXIS_HORIZONTAL_SCROLL, notches);
    }
    void key(KeyCode key, bool press) override;
    void sync() override { c_->sync(); }

private:
    void turnWheel(uint32_t axis, int notches);

    Conn c_;
    QRect desktop_;
    int scale_;
};

} // namespace kvc::platform::wayland
