// Every key for this program while a dialog asks for one.

#include "x11_services.h"

#include <QGuiApplication>
#include <QWindow>

namespace kvc::platform::x11 {
namespace {

class XKeyboardGrab final : public KeyboardGrab {
public:
    bool grab() override {
        window_ = QGuiApplication::focusWindow();
        return window_ && window_->setKeyboardGrabEnabled(true);
    }
    void release() override {
        if (window_)
            window_->setKeyboardGrabEnabled(false);
        window_ = nullptr;
    }

private:
    QWindow* window_ = nullptr;
};

} // namespace

std::unique_ptr<KeyboardGrab> CreateXKeyboardGrab() {
    return std::make_unique<XKeyboardGrab>();
}

} // namespace kvc::platform::x11
