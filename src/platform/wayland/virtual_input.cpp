#include "virtual_input.h"

#include "platform/key_names.h"

#include <QElapsedTimer>

#include <sys/mman.h>
#include <unistd.h>

namespace kvc::platform::wayland {
namespace {

uint32_t Milliseconds() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return uint32_t(clock.elapsed());
}

} // namespace

int UsKeymapFile(uint32_t& size) {
    static const char keymap[] = "xkb_keymap {\n"
                                 "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                                 "  xkb_types { include \"complete\" };\n"
                                 "  xkb_compat { include \"complete\" };\n"
                                 "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                                 "};\n";
    size = sizeof keymap; // the text's closing zero included, as the protocol expects
    const int fd = memfd_create("kvc-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (write(fd, keymap, size) != ssize_t(size)) {
        close(fd);
        return -1;
    }
    return fd;
}

uint32_t EvdevCode(KeyCode key) {
    if (const NamedKey* named = NamedKeyOf(key))
        return named->evdevCode;
    static const std::pair<KeyCode, uint32_t> modifiers[] = {
        {keys::Shift, 42}, {keys::Control, 29}, {keys::Alt, 56}};
    for (const auto& [k, code] : modifiers)
        if (k == key)
            return code;
    static const uint32_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (key >= 0x41 && key <= 0x5A)
        return letters[key - 0x41];
    if (key >= 0x31 && key <= 0x39)
        return 2 + (key - 0x31);
    if (key == 0x30)
        return 11;
    if (key >= 0x70 && key <= 0x79)
        return 59 + (key - 0x70);
    if (key == 0x7A || key == 0x7B)
        return 87 + (key - 0x7A);
    return 0;
}

VirtualInput::~VirtualInput() {
    if (!pointer_)
        return;
    zwlr_virtual_pointer_v1_destroy(pointer_);
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    wl_display_flush(c_->display());
}

void VirtualInput::movePointer(const QPoint& p) {
    makeDevices();
    const QPoint at(std::clamp(p.x(), desktop_.left(), desktop_.right()),
                    std::clamp(p.y(), desktop_.top(), desktop_.bottom()));
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer_, Milliseconds(), uint32_t(at.x() - desktop_.left()),
        uint32_t(at.y() - desktop_.top()), uint32_t(desktop_.width()), uint32_t(desktop_.height()));
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_flush(c_->display());
    position_ = at;
}

void VirtualInput::button(MouseButton b, bool press) {
    makeDevices();
    constexpr uint32_t kLeft = 0x110, kRight = 0x111, kMiddle = 0x112;
    zwlr_virtual_pointer_v1_button(pointer_, Milliseconds(),
                                   b == MouseButton::Left    ? kLeft
                                   : b == MouseButton::Right ? kRight
                                                             : kMiddle,
                                   press ? WL_POINTER_BUTTON_STATE_PRESSED
                                         : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_flush(c_->display());
}

void VirtualInput::key(KeyCode key, bool press) {
    if (const uint32_t code = EvdevCode(key)) {
        makeDevices();
        zwp_virtual_keyboard_v1_key(keyboard_, Milliseconds(), code,
                                    press ? WL_KEYBOARD_KEY_STATE_PRESSED
                                          : WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_flush(c_->display());
    }
}

void VirtualInput::makeDevices() {
    if (pointer_)
        return;
    pointer_ =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c_->pointerManager(), c_->seat());
    keyboard_ =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c_->keyboardManager(), c_->seat());
    uint32_t size = 0;
    if (const int fd = UsKeymapFile(size); fd >= 0) {
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
        close(fd);
    }
    wl_display_flush(c_->display());
}

void VirtualInput::turnWheel(uint32_t axis, int notches) {
    if (notches == 0)
        return;
    makeDevices();
    // One notch of an ordinary mouse wheel is fifteen units, told as one discrete step.
    zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer_, Milliseconds(), axis,
                                          wl_fixed_from_int(15 * notches), int32_t(notches));
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_flush(c_->display());
}

} // namespace kvc::platform::wayland
