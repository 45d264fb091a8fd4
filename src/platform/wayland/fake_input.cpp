/*
 * Sends pointer moves, buttons, keys and wheel turns through the KWin fake input object that the
 * shared connection holds. Each request is flushed as soon as it is made instead of waiting for a
 * later dispatch, so the compositor receives the requests in the order they are called. A caller
 * that needs to know they have been taken in calls sync(), which waits for a round trip.
 */
#include "fake_input.h"

#include "virtual_input.h"

#include <algorithm>

namespace kvc::platform::wayland {

// The scale is floored at 1, so the division in movePointer never divides by zero, even when the
// connection reports a scale of 0.
FakeInput::FakeInput(Conn c, QRect desktop, int scale)
    : c_(std::move(c)), desktop_(desktop), scale_(std::max(1, scale)) {
    // KWin asks nothing more of a program its entry lets in; the call names us all the same.
    org_kde_kwin_fake_input_authenticate(c_->fakeInput(), "Korvelant Capture",
                                         "scrolls the window being captured");
    wl_display_flush(c_->display());
}

// The point is first clamped into the desktop, whose right() and bottom() are its last pixel. It
// is then divided by the scale to get layout units. For example, at scale 2 the point (3000, 900)
// becomes (1500.0, 450.0).
void FakeInput::movePointer(const QPoint& p) {
    const QPoint at(std::clamp(p.x(), desktop_.left(), desktop_.right()),
                    std::clamp(p.y(), desktop_.top(), desktop_.bottom()));
    org_kde_kwin_fake_input_pointer_motion_absolute(c_->fakeInput(),
                                                    wl_fixed_from_double(double(at.x()) / scale_),
                                                    wl_fixed_from_double(double(at.y()) / scale_));
    wl_display_flush(c_->display());
}

// Any button other than Left or Right is sent as the middle button.
void FakeInput::button(MouseButton b, bool press) {
    constexpr uint32_t kLeft = 0x110, kRight = 0x111, kMiddle = 0x112;
    org_kde_kwin_fake_input_button(c_->fakeInput(),
                                   b == MouseButton::Left    ? kLeft
                                   : b == MouseButton::Right ? kRight
                                                             : kMiddle,
                                   press ? WL_POINTER_BUTTON_STATE_PRESSED
                                         : WL_POINTER_BUTTON_STATE_RELEASED);
    wl_display_flush(c_->display());
}

void FakeInput::key(KeyCode key, bool press) {
    // EvdevCode returns 0 for a key with no code, and such a key sends nothing.
    if (const uint32_t code = EvdevCode(key)) {
        org_kde_kwin_fake_input_keyboard_key(c_->fakeInput(), code,
                                             press ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                   : WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_flush(c_->display());
    }
}

void FakeInput::turnWheel(uint32_t axis, int notches) {
    // One notch of an ordinary mouse wheel is fifteen units.
    if (notches != 0) {
        // For example, 3 notches give 45 units and -2 give -30; zero notches send nothing.
        org_kde_kwin_fake_input_axis(c_->fakeInput(), axis, wl_fixed_from_int(15 * notches));
        wl_display_flush(c_->display());
    }
}

} // namespace kvc::platform::wayland
