// Synthetic pointer and key input through XTest.

#include "x11_services.h"

#include "virtual_keys.h"
#include <cstdlib>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace kvc::platform::x11 {
namespace {

class XInput final : public Input {
public:
    explicit XInput(Conn x) : x_(std::move(x)) {}

    void movePointer(const QPoint& p) override { fake(XCB_MOTION_NOTIFY, 0, p.x(), p.y()); }
    void button(MouseButton b, bool press) override {
        const uint8_t detail = b == MouseButton::Left ? 1 : b == MouseButton::Middle ? 2 : 3;
        fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, detail, 0, 0);
    }
    void wheel(int notches) override { clicks(notches > 0 ? 4 : 5, std::abs(notches)); }
    void horizontalWheel(int notches) override { clicks(notches > 0 ? 7 : 6, std::abs(notches)); }
    void key(KeyCode key, bool press) override {
        const quint32 keysym = KeysymForVirtualKey(key);
        if (keysym == 0)
            return;
        // The mapping is read for each key: this connection does not follow layout changes.
        std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(
            xcb_key_symbols_alloc(x_->c()), xcb_key_symbols_free);
        if (!symbols)
            return;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols.get(), keysym);
        if (!codes)
            return;
        const xcb_keycode_t code = codes[0];
        free(codes);
        if (code != XCB_NO_SYMBOL)
            fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, 0, 0);
    }

    void sync() override { x_->sync(); }

private:
    // Wheel notches are clicks of buttons 4 and 5 (up, down), 6 and 7 (left, right).
    void clicks(uint8_t button, int count) {
        for (int i = 0; i < count; ++i) {
            fake(XCB_BUTTON_PRESS, button, 0, 0);
            fake(XCB_BUTTON_RELEASE, button, 0, 0);
        }
    }
    void fake(uint8_t type, uint8_t detail, int x, int y) {
        if (!x_->hasXTest())
            return;
        xcb_test_fake_input(x_->c(), type, detail, XCB_CURRENT_TIME, x_->root(), int16_t(x),
                            int16_t(y), 0);
        xcb_flush(x_->c());
        x_->dropQueued();
    }

    Conn x_;
};

} // namespace

std::unique_ptr<Input> CreateXInput(Conn x) {
    return std::make_unique<XInput>(std::move(x));
}

} // namespace kvc::platform::x11
