#pragma once
// Pointer and keys sent through the compositor's virtual pointer and keyboard (the wlroots
// protocols), as a device of the seat would send them.

#include "wayland_services.h"

#include <optional>

namespace kvc::platform::wayland {

// The pointer is placed in the compositor's layout, which the desktop's rectangle spans. The
// devices are made at the first input: a new pointer device makes the compositor show its
// pointer, which a capture without input should not do.
class VirtualInput final : public Input {
public:
    VirtualInput(Conn c, QRect desktop) : c_(std::move(c)), desktop_(desktop) {}
    ~VirtualInput() override;
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    void movePointer(const QPoint& p) override;
    void button(MouseButton b, bool press) override;
    void wheel(int notches) override { turnWheel(WL_POINTER_AXIS_VERTICAL_SCROLL, -notches); }
    void horizontalWheel(int notches) override {
        turnWheel(WL_POINTER_AXIS_HORIZONTAL_SCROLL, notches);
    }
    void key(KeyCode key, bool press) override;
    void sync() override { c_->sync(); }

    // Where this input last put the pointer; a Wayland client cannot read it otherwise.
    std::optional<QPoint> position() const { return position_; }

private:
    void makeDevices();
    void turnWheel(uint32_t axis, int notches);

    Conn c_;
    QRect desktop_;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    std::optional<QPoint> position_;
};

// A keymap file in memory (XKB text, the evdev keycodes and a US layout) and its size, which
// the virtual keyboard reads its keys with; -1 when it cannot be made.
int UsKeymapFile(uint32_t& size);

// The evdev code of a key the program names (letters, digits, F-keys and the named keys); 0
// for a key without one.
uint32_t EvdevCode(KeyCode key);

} // namespace kvc::platform::wayland
