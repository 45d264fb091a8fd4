// The foreground window and the window-tree snapshot.

#include "window_tree.h"
#include "x11_services.h"

#include <algorithm>
#include <xcb/shape.h>

namespace kvc::platform::x11 {
namespace {

// Serves the Windows interface from the shared connection; every method reads or sends on x_, and
// the class keeps no other state.
class XWindows final : public Windows {
public:
    explicit XWindows(Conn x) : x_(std::move(x)) {}

    // The window manager's _NET_ACTIVE_WINDOW on the root comes first, read as one 32-bit value;
    // when it is absent, shorter than 4 bytes or None, the X input focus is used instead.
    WindowId foregroundWindow() const override {
        const QByteArray active =
            x_->property(x_->root(), x_->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
        if (active.size() >= 4) {
            const xcb_window_t w = *reinterpret_cast<const uint32_t*>(active.constData());
            if (w != XCB_NONE)
                return w;
        }
        const auto focus = x_->reply(xcb_get_input_focus_reply, xcb_get_input_focus(x_->c()));
        // No focus reply, no focus, or PointerRoot (the focus follows the pointer, so no window
        // holds it) all give kNoWindow.
        if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return kNoWindow;
        return focus->focus;
    }

    QVector<WindowInfo> snapshot() const override {
        // Only the root's direct children are listed here; SnapshotWindowTree reads the levels
        // below them.
        const auto tree = x_->reply(xcb_query_tree_reply, xcb_query_tree(x_->c(), x_->root()));
        if (!tree)
            return {};
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        // The server lists children bottom-up; the snapshot wants the topmost first.
        std::vector<xcb_window_t> topmostFirst(kids, kids + n);
        std::reverse(topmostFirst.begin(), topmostFirst.end());
        return SnapshotWindowTree(*x_, topmostFirst);
    }

    std::optional<WindowInfo> info(WindowId id) const override {
        if (id == kNoWindow)
            return std::nullopt;
        return DescribeWindow(*x_, xcb_window_t(id));
    }

    bool activate(WindowId id) override {
        if (id == kNoWindow)
            return false;
        // The EWMH activation request goes to the root with both substructure masks, the way
        // window managers take client messages; the raise and focus requests below act on the
        // window directly as well.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = xcb_window_t(id);
        ev.type = x_->atom("_NET_ACTIVE_WINDOW");
        ev.data.data32[0] = 2; // from a pager-like source: the window manager obeys it
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x_->c(), 0, x_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(x_->c(), xcb_window_t(id), XCB_CONFIG_WINDOW_STACK_MODE, above);
        // Revert-to-parent: if the window becomes unviewable, the focus falls back to its parent
        // rather than to nothing.
        xcb_set_input_focus(x_->c(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(id), XCB_CURRENT_TIME);
        // Waits until the server has handled the three requests and drops any error they left,
        // such as one from a window that vanished, so the check below reads the state after them.
        x_->sync();
        // Success means that the foreground read at this point is this window.
        return foregroundWindow() == id;
    }

    void keepOffTaskbar(WindowId id) override {
        if (id == kNoWindow)
            return;
        const xcb_atom_t state = x_->atom("_NET_WM_STATE");
        const xcb_atom_t skip[] = {x_->atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                   x_->atom("_NET_WM_STATE_SKIP_PAGER")};
        // Before the window is mapped the window manager reads the property; afterwards it
        // only listens to requests. Both are sent; the toolkit keeps atoms it does not manage.
        QByteArray current = x_->property(xcb_window_t(id), state, XCB_ATOM_ATOM, 64);
        // Up to 64 existing atoms are kept, since the property was read with a limit of 64 32-bit
        // units; each skip atom is appended only when missing, so repeated calls add no
        // duplicates.
        std::vector<uint32_t> atoms(reinterpret_cast<const uint32_t*>(current.constData()),
                                    reinterpret_cast<const uint32_t*>(current.constData()) +
                                        current.size() / 4);
        for (xcb_atom_t a : skip)
            if (std::find(atoms.begin(), atoms.end(), a) == atoms.end())
                atoms.push_back(a);
        // The whole list is replaced with the old atoms plus the new ones, so the states set by
        // others stay.
        xcb_change_property(x_->c(), XCB_PROP_MODE_REPLACE, xcb_window_t(id), state, XCB_ATOM_ATOM,
                            32, uint32_t(atoms.size()), atoms.data());
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = xcb_window_t(id);
        ev.type = state;
        ev.data.data32[0] = 1; // add
        ev.data.data32[1] = skip[0];
        ev.data.data32[2] = skip[1];
        // Source indication 1, a normal application, as EWMH defines it for this message.
        ev.data.data32[3] = 1;
        xcb_send_event(x_->c(), 0, x_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        // Waits for the server and drops the errors left by the property change or the message.
        x_->sync();
    }

private:
    Conn x_;
};

} // namespace

// The returned service shares ownership of the connection with the other services.
std::unique_ptr<Windows> CreateXWindows(Conn x) {
    return std::make_unique<XWindows>(std::move(x));
}

} // namespace kvc::platform::x11
