// Pointer and keyboard of a capture overlay, taken with active grabs on a connection of our
// own: the events come to this connection in the server's order with their own root
// positions in physical pixels, whatever scale the toolkit paints with.

#include "x11_services.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>

#include "virtual_keys.h"

#include <xcb/xcb_keysyms.h>

namespace kvc::platform::x11 {
namespace {

class XOverlayInput final : public OverlayInput {
public:
    explicit XOverlayInput(Conn x) : x_(std::move(x)), symbols_(xcb_key_symbols_alloc(x_->c())) {}
    ~XOverlayInput() override {
        release();
        if (symbols_)
            xcb_key_symbols_free(symbols_);
    }

    bool grab(WindowId window, std::function<void(const OverlayInputEvent&)> handler) override {
        release();
        const auto w = window == kNoWindow ? x_->root() : xcb_window_t(window);
        // A window mapped a moment ago may not be viewable yet: try for up to a second.
        QElapsedTimer clock;
        clock.start();
        bool pointer = false, keyboard = false;
        while (clock.elapsed() < 1000 && !(pointer && keyboard)) {
            if (!pointer)
                pointer = grabPointer(w);
            if (!keyboard)
                keyboard = grabKeyboard(w);
            if (!(pointer && keyboard))
                QThread::msleep(20);
        }
        if (!(pointer && keyboard)) {
            ungrab();
            return false;
        }
        grabWindow_ = w;
        handler_ = std::move(handler);
        notifier_ = x_->watchEvents([this] { return drain(); });
        return true;
    }

    void release() override {
        releaseConfinement();
        if (!notifier_)
            return;
        notifier_.reset();
        handler_ = nullptr;
        ungrab();
    }

    void releasePointer() override {
        if (!notifier_)
            return;
        xcb_ungrab_pointer(x_->c(), XCB_CURRENT_TIME);
        x_->roundTrip(); // keeps the input already queued
    }

    void withKeyboardReleased(const std::function<void()>& send) override {
        if (!notifier_) {
            send();
            return;
        }
        xcb_ungrab_keyboard(x_->c(), XCB_CURRENT_TIME);
        x_->roundTrip(); // keeps the input already queued
        send();
        grabKeyboard(grabWindow_);
    }

    void confinePointer(const QRect& rect) override {
        if (!notifier_ || rect.isEmpty())
            return;
        releaseConfinement();
        // The server keeps a grabbed pointer inside the window it is confined to: an
        // input-only window over the monitor, which nothing sees.
        confine_ = xcb_generate_id(x_->c());
        const uint32_t overrideRedirect[] = {1};
        xcb_create_window(x_->c(), 0, confine_, x_->root(), int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, overrideRedirect);
        xcb_map_window(x_->c(), confine_);
        x_->roundTrip(); // keeps the input already queued
        grabPointer(grabWindow_, confine_);
    }

    void releaseConfinement() override {
        if (confine_ == XCB_NONE)
            return;
        if (notifier_)
            grabPointer(grabWindow_);
        xcb_destroy_window(x_->c(), confine_);
        confine_ = XCB_NONE;
        x_->roundTrip(); // keeps the input already queued
    }

private:
    bool grabPointer(xcb_window_t w, xcb_window_t confineTo = XCB_NONE) {
        const uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_POINTER_MOTION;
        Reply<xcb_grab_pointer_reply_t> r(x_->reply(
            xcb_grab_pointer_reply,
            xcb_grab_pointer(x_->c(), 0, w, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             confineTo, XCB_NONE, XCB_CURRENT_TIME)));
        return r && r->status == XCB_GRAB_STATUS_SUCCESS;
    }

    bool grabKeyboard(xcb_window_t w) {
        Reply<xcb_grab_keyboard_reply_t> r(x_->reply(
            xcb_grab_keyboard_reply, xcb_grab_keyboard(x_->c(), 0, w, XCB_CURRENT_TIME,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        return r && r->status == XCB_GRAB_STATUS_SUCCESS;
    }

    void ungrab() {
        xcb_ungrab_pointer(x_->c(), XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(x_->c(), XCB_CURRENT_TIME);
        x_->sync(); // the grabs are gone before anything else asks for input
        discardQueuedEvents();
    }

    void discardQueuedEvents() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(x_->c()))
            free(ev);
    }

    static std::optional<MouseButton> ButtonOf(uint8_t detail) {
        switch (detail) {
        case 1:
            return MouseButton::Left;
        case 2:
            return MouseButton::Middle;
        case 3:
            return MouseButton::Right;
        default:
            return std::nullopt; // wheel and extra buttons mean nothing to an overlay
        }
    }

    std::optional<OverlayInputEvent> translate(const xcb_generic_event_t* ev) const {
        OverlayInputEvent out;
        switch (ev->response_type & 0x7F) {
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
            out.kind = OverlayInputEvent::Kind::Move;
            out.position = QPoint(m->root_x, m->root_y);
            out.time = m->time;
            return out;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(ev);
            const auto button = ButtonOf(b->detail);
            if (!button)
                return std::nullopt;
            out.kind = (ev->response_type & 0x7F) == XCB_BUTTON_PRESS
                           ? OverlayInputEvent::Kind::Press
                           : OverlayInputEvent::Kind::Release;
            out.button = *button;
            out.position = QPoint(b->root_x, b->root_y);
            out.time = b->time;
            return out;
        }
        case XCB_KEY_PRESS: {
            const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(ev);
            if (!symbols_)
                return std::nullopt;
            out.kind = OverlayInputEvent::Kind::Key;
            out.key = VirtualKeyForKeysym(xcb_key_symbols_get_keysym(symbols_, k->detail, 0));
            out.position = QPoint(k->root_x, k->root_y);
            out.time = k->time;
            return out;
        }
        case XCB_MAPPING_NOTIFY:
            xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(
                                                       const_cast<xcb_generic_event_t*>(ev)));
            return std::nullopt;
        default:
            return std::nullopt; // errors and anything else: read and dropped
        }
    }

    bool drain() {
        bool handled = false;
        while (handler_) {
            xcb_generic_event_t* ev = xcb_poll_for_event(x_->c());
            if (!ev)
                break;
            const auto event = translate(ev);
            free(ev);
            if (event) {
                auto handler = handler_; // the handler may release the grab
                handler(*event);
                handled = true;
            }
        }
        return handled;
    }

    Conn x_;
    xcb_key_symbols_t* symbols_;
    std::function<void(const OverlayInputEvent&)> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    xcb_window_t grabWindow_ = XCB_NONE;
    xcb_window_t confine_ = XCB_NONE; // the window the pointer is kept in, while it is
};

} // namespace

std::unique_ptr<OverlayInput> CreateXOverlayInput(Conn x) {
    return std::make_unique<XOverlayInput>(std::move(x));
}

} // namespace kvc::platform::x11
