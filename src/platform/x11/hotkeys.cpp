// System-wide hotkeys: passive key grabs on the root window.

#include "x11_services.h"

#include "platform/x11/virtual_keys.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <map>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace kvc::platform::x11 {
namespace {

class XHotkeys final : public Hotkeys {
public:
    explicit XHotkeys(Conn x) : x_(std::move(x)), symbols_(xcb_key_symbols_alloc(x_->c())) {
        notifier_ = x_->watchEvents([this] { return drainEvents(); });
    }
    ~XHotkeys() override {
        for (const auto& [id, grab] : grabs_)
            ungrab(grab);
        if (symbols_)
            xcb_key_symbols_free(symbols_);
    }

    bool registerHotkey(int id, quint32 modifiers, quint32 virtualKey) override {
        unregisterHotkey(id);
        const quint32 keysym = KeysymForVirtualKey(virtualKey);
        if (keysym == 0 || !symbols_)
            return false;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        if (!codes)
            return false;
        Grab grab{codes[0], XModifiers(modifiers)};
        free(codes);
        if (grab.keycode == XCB_NO_SYMBOL)
            return false;
        // The server lets a client grab one combination twice; a second hotkey on the same
        // keys is refused here as another program's grab would be.
        for (const auto& [other, held] : grabs_)
            if (held.keycode == grab.keycode && held.modifiers == grab.modifiers)
                return false;
        // Grab every combination of the lock modifiers, so Caps Lock or Num Lock being on does
        // not hide the hotkey. Any refusal means another program holds the combination.
        bool ok = true;
        for (uint16_t extra : lockVariants()) {
            xcb_void_cookie_t ck =
                xcb_grab_key_checked(x_->c(), 1, x_->root(), uint16_t(grab.modifiers | extra),
                                     grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* e = xcb_request_check(x_->c(), ck)) {
                free(e);
                ok = false;
            }
        }
        if (!ok) {
            ungrab(grab);
            return false;
        }
        grabs_[id] = grab;
        requested_[id] = {modifiers, virtualKey};
        QTimer::singleShot(0, notifier_.get(), [this] { drainEvents(); });
        return true;
    }

    void unregisterHotkey(int id) override {
        requested_.erase(id);
        if (auto it = grabs_.find(id); it != grabs_.end()) {
            ungrab(it->second);
            grabs_.erase(it);
        }
    }

    void setHandler(std::function<void(int)> handler) override { handler_ = std::move(handler); }
    void setLostHandler(std::function<void(int)> handler) override { lost_ = std::move(handler); }

private:
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    static uint16_t XModifiers(quint32 m) {
        uint16_t out = 0;
        if (m & ModAlt)
            out |= XCB_MOD_MASK_1;
        if (m & ModControl)
            out |= XCB_MOD_MASK_CONTROL;
        if (m & ModShift)
            out |= XCB_MOD_MASK_SHIFT;
        if (m & ModWin)
            out |= XCB_MOD_MASK_4;
        return out;
    }

    static std::array<uint16_t, 4> lockVariants() {
        return {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    }

    void ungrab(const Grab& g) {
        for (uint16_t extra : lockVariants())
            xcb_ungrab_key(x_->c(), g.keycode, x_->root(), uint16_t(g.modifiers | extra));
        // Wait until the server has done it, so the key is free for others at once.
        x_->reply(xcb_get_input_focus_reply, xcb_get_input_focus(x_->c()));
        if (notifier_)
            QTimer::singleShot(0, notifier_.get(), [this] { drainEvents(); });
    }

    void regrabAll() {
        const auto wanted = requested_;
        std::vector<int> lost;
        for (const auto& [id, combo] : wanted)
            if (!registerHotkey(id, combo.first, combo.second))
                lost.push_back(id);
        // Told after the loop: the handler may register hotkeys again.
        for (int id : lost)
            if (lost_)
                lost_(id);
    }

    bool drainEvents() {
        bool handled = false;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(x_->c())) {
            handled = true;
            const uint8_t type = ev->response_type & 0x7F;
            if (type == XCB_MAPPING_NOTIFY) {
                // The keyboard layout changed: key codes may have moved, so grab afresh.
                xcb_refresh_keyboard_mapping(symbols_,
                                             reinterpret_cast<xcb_mapping_notify_event_t*>(ev));
                regrabAll();
            } else if (type == XCB_KEY_PRESS) {
                const auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
                const uint16_t mods = kp->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) & 0xFF;
                std::vector<int> hits;
                for (const auto& [id, grab] : grabs_)
                    if (grab.keycode == kp->detail && grab.modifiers == mods)
                        hits.push_back(id);
                for (int id : hits) // the handler may change the grabs
                    if (handler_)
                        handler_(id);
            }
            free(ev);
        }
        return handled;
    }

    Conn x_;
    xcb_key_symbols_t* symbols_;
    std::map<int, Grab> grabs_;
    std::map<int, std::pair<quint32, quint32>> requested_;
    std::function<void(int)> handler_;
    std::function<void(int)> lost_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

std::unique_ptr<Hotkeys> CreateXHotkeys(Conn x) {
    return std::make_unique<XHotkeys>(std::move(x));
}

} // namespace kvc::platform::x11
