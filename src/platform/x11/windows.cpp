// The foreground window and the window-tree snapshot.

#include "x11_services.h"

#include <algorithm>
#include <xcb/shape.h>

namespace kvc::platform::x11 {
namespace {

class XWindows final : public Windows {
public:
    explicit XWindows(Conn x) : x_(std::move(x)) {}

    WindowId foregroundWindow() const override {
        const QByteArray active =
            x_->property(x_->root(), x_->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
        if (active.size() >= 4) {
            const xcb_window_t w = *reinterpret_cast<const uint32_t*>(active.constData());
            if (w != XCB_NONE)
                return w;
        }
        Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(x_->c(), xcb_get_input_focus(x_->c()), nullptr));
        if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return kNoWindow;
        return focus->focus;
    }

    QVector<WindowInfo> snapshot() const override {
        QVector<WindowInfo> out;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x_->c(), xcb_query_tree(x_->c(), x_->root()), nullptr));
        if (!tree)
            return out;
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        // The server lists children bottom-up; the snapshot wants the topmost first.
        for (int i = n - 1; i >= 0; --i)
            collect(kids[i], kNoWindow, out);
        return out;
    }

    std::optional<WindowInfo> info(WindowId id) const override {
        if (id == kNoWindow)
            return std::nullopt;
        WindowInfo w;
        if (!describe(xcb_window_t(id), w))
            return std::nullopt;
        return w;
    }

    bool activate(WindowId id) override {
        if (id == kNoWindow)
            return false;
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
        xcb_set_input_focus(x_->c(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(id), XCB_CURRENT_TIME);
        xcb_aux_sync();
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
        std::vector<uint32_t> atoms(reinterpret_cast<const uint32_t*>(current.constData()),
                                    reinterpret_cast<const uint32_t*>(current.constData()) +
                                        current.size() / 4);
        for (xcb_atom_t a : skip)
            if (std::find(atoms.begin(), atoms.end(), a) == atoms.end())
                atoms.push_back(a);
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
        ev.data.data32[3] = 1;
        xcb_send_event(x_->c(), 0, x_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(x_->c());
    }

private:
    void xcb_aux_sync() const {
        free(xcb_get_input_focus_reply(x_->c(), xcb_get_input_focus(x_->c()), nullptr));
    }

    bool describe(xcb_window_t w, WindowInfo& info) const {
        auto geoC = xcb_get_geometry(x_->c(), w);
        auto attrC = xcb_get_window_attributes(x_->c(), w);
        auto transC = xcb_translate_coordinates(x_->c(), w, x_->root(), 0, 0);
        Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(x_->c(), geoC, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attr(
            xcb_get_window_attributes_reply(x_->c(), attrC, nullptr));
        Reply<xcb_translate_coordinates_reply_t> trans(
            xcb_translate_coordinates_reply(x_->c(), transC, nullptr));
        if (!geo || !attr || !trans)
            return false;
        info.id = w;
        info.rect = QRect(trans->dst_x, trans->dst_y, geo->width, geo->height);
        info.viewable = attr->map_state == XCB_MAP_STATE_VIEWABLE &&
                        attr->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        if (x_->hasShape()) {
            Reply<xcb_shape_get_rectangles_reply_t> shape(xcb_shape_get_rectangles_reply(
                x_->c(), xcb_shape_get_rectangles(x_->c(), w, XCB_SHAPE_SK_BOUNDING), nullptr));
            if (shape) {
                QRegion region;
                const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(shape.get());
                const int count = xcb_shape_get_rectangles_rectangles_length(shape.get());
                for (int i = 0; i < count; ++i)
                    region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
                // A shape equal to the whole window is no shape at all.
                if (region != QRegion(0, 0, geo->width, geo->height))
                    info.shape = region;
            }
        }
        const QByteArray name =
            x_->property(w, x_->atom("_NET_WM_NAME"), x_->atom("UTF8_STRING"), 256);
        info.title = QString::fromUtf8(name);
        const QByteArray extents =
            x_->property(w, x_->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
        if (extents.size() >= 16) {
            const auto* e = reinterpret_cast<const uint32_t*>(extents.constData());
            info.frame = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
        }
        const QByteArray state = x_->property(w, x_->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32);
        const auto* atoms = reinterpret_cast<const uint32_t*>(state.constData());
        const xcb_atom_t maxV = x_->atom("_NET_WM_STATE_MAXIMIZED_VERT");
        for (qsizetype i = 0; i < state.size() / 4; ++i)
            if (atoms[i] == maxV)
                info.maximized = true;
        return true;
    }

    bool isClient(xcb_window_t w) const {
        return !x_->property(w, x_->atom("WM_STATE"), x_->atom("WM_STATE"), 2).isEmpty();
    }

    void collect(xcb_window_t w, WindowId parent, QVector<WindowInfo>& out) const {
        WindowInfo info;
        if (!describe(w, info))
            return;
        info.parent = parent;
        info.topLevel = parent == kNoWindow;
        const qsizetype self = out.size();
        out.append(info);
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x_->c(), xcb_query_tree(x_->c(), w), nullptr));
        if (!tree)
            return;
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        for (int i = n - 1; i >= 0; --i) {
            if (info.topLevel && out[self].client == kNoWindow && isClient(kids[i]))
                out[self].client = kids[i];
            collect(kids[i], w, out);
        }
    }

    Conn x_;
};

} // namespace

std::unique_ptr<Windows> CreateXWindows(Conn x) {
    return std::make_unique<XWindows>(std::move(x));
}

} // namespace kvc::platform::x11
