#include "window_tree.h"

#include <xcb/shape.h>

#include <algorithm>

namespace kvc::platform::x11 {
namespace {

struct Atoms {
    xcb_atom_t name, utf8, extents, state, maximizedVert, wmState;
    explicit Atoms(XConnection& x)
        : name(x.atom("_NET_WM_NAME")), utf8(x.atom("UTF8_STRING")),
          extents(x.atom("_NET_FRAME_EXTENTS")), state(x.atom("_NET_WM_STATE")),
          maximizedVert(x.atom("_NET_WM_STATE_MAXIMIZED_VERT")), wmState(x.atom("WM_STATE")) {}
};

// The requests for one window, all sent at once.
struct Pending {
    xcb_window_t window = XCB_NONE;
    int parent = -1; // index of the parent node, -1 for a top-level window
    xcb_get_geometry_cookie_t geometry{};
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_translate_coordinates_cookie_t origin{};
    xcb_shape_get_rectangles_cookie_t shape{};
    xcb_query_tree_cookie_t tree{};
    xcb_get_property_cookie_t name{}, extents{}, state{}, wmState{};
};

struct Node {
    WindowInfo info;
    int parent = -1;
    bool hasWmState = false;
    std::vector<int> children; // topmost first
};

Pending Send(XConnection& x, const Atoms& a, xcb_window_t w, int parent, bool withChildren) {
    xcb_connection_t* c = x.c();
    Pending p;
    p.window = w;
    p.parent = parent;
    p.geometry = xcb_get_geometry(c, w);
    p.attributes = xcb_get_window_attributes(c, w);
    p.origin = xcb_translate_coordinates(c, w, x.root(), 0, 0);
    if (x.hasShape())
        p.shape = xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_BOUNDING);
    if (withChildren)
        p.tree = xcb_query_tree(c, w);
    p.name = xcb_get_property(c, 0, w, a.name, a.utf8, 0, 256);
    p.extents = xcb_get_property(c, 0, w, a.extents, XCB_ATOM_CARDINAL, 0, 4);
    p.state = xcb_get_property(c, 0, w, a.state, XCB_ATOM_ATOM, 0, 32);
    p.wmState = xcb_get_property(c, 0, w, a.wmState, a.wmState, 0, 2);
    return p;
}

// Reads every answer of `p`, in any case, so none is left behind. No node when the window is
// gone; `children` gets its children topmost first.
std::optional<Node> Collect(XConnection& x, const Atoms& a, const Pending& p, bool withChildren,
                            std::vector<xcb_window_t>& children) {
    const auto geo = x.reply(xcb_get_geometry_reply, p.geometry);
    const auto attr = x.reply(xcb_get_window_attributes_reply, p.attributes);
    const auto origin = x.reply(xcb_translate_coordinates_reply, p.origin);
    const auto shape = x.hasShape() ? x.reply(xcb_shape_get_rectangles_reply, p.shape) : nullptr;
    const auto tree = withChildren ? x.reply(xcb_query_tree_reply, p.tree) : nullptr;
    const QByteArray name =
        XConnection::PropertyValue(x.reply(xcb_get_property_reply, p.name).get());
    const QByteArray extents =
        XConnection::PropertyValue(x.reply(xcb_get_property_reply, p.extents).get());
    const QByteArray state =
        XConnection::PropertyValue(x.reply(xcb_get_property_reply, p.state).get());
    const QByteArray wmState =
        XConnection::PropertyValue(x.reply(xcb_get_property_reply, p.wmState).get());
    if (!geo || !attr || !origin)
        return std::nullopt;

    Node node;
    node.parent = p.parent;
    node.hasWmState = !wmState.isEmpty();
    WindowInfo& info = node.info;
    info.id = p.window;
    info.rect = QRect(origin->dst_x, origin->dst_y, geo->width, geo->height);
    info.viewable =
        attr->map_state == XCB_MAP_STATE_VIEWABLE && attr->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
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
    info.title = QString::fromUtf8(name);
    if (extents.size() >= 16) {
        const auto* e = reinterpret_cast<const uint32_t*>(extents.constData());
        info.frame = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    }
    const auto* atoms = reinterpret_cast<const uint32_t*>(state.constData());
    for (qsizetype i = 0; i < state.size() / 4; ++i)
        info.maximized = info.maximized || atoms[i] == a.maximizedVert;
    if (tree) {
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        // The server lists children bottom-up; the snapshot wants the topmost first.
        for (int i = n - 1; i >= 0; --i)
            children.push_back(kids[i]);
    }
    return node;
}

// The application window inside a window-manager frame: the topmost managed window below it,
// at any depth (some window managers put it in a container of their own).
WindowId ManagedDescendant(const std::vector<Node>& nodes, int index) {
    for (int child : nodes[size_t(index)].children) {
        if (nodes[size_t(child)].hasWmState)
            return nodes[size_t(child)].info.id;
        if (const WindowId found = ManagedDescendant(nodes, child); found != kNoWindow)
            return found;
    }
    return kNoWindow;
}

void EmitPreorder(const std::vector<Node>& nodes, int index, QVector<WindowInfo>& out) {
    const Node& node = nodes[size_t(index)];
    WindowInfo info = node.info;
    info.topLevel = node.parent < 0;
    info.parent = node.parent < 0 ? kNoWindow : nodes[size_t(node.parent)].info.id;
    if (info.topLevel && !node.hasWmState)
        info.client = ManagedDescendant(nodes, index);
    out.append(info);
    for (int child : node.children)
        EmitPreorder(nodes, child, out);
}

} // namespace

QVector<WindowInfo> SnapshotWindowTree(XConnection& x,
                                       const std::vector<xcb_window_t>& topmostFirst) {
    const Atoms atoms(x);
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<std::pair<xcb_window_t, int>> level; // window, parent node
    for (xcb_window_t w : topmostFirst)
        level.emplace_back(w, -1);
    while (!level.empty()) {
        std::vector<Pending> pending;
        pending.reserve(level.size());
        for (const auto& [w, parent] : level)
            pending.push_back(Send(x, atoms, w, parent, true));
        level.clear();
        for (const Pending& p : pending) {
            std::vector<xcb_window_t> children;
            auto node = Collect(x, atoms, p, true, children);
            if (!node)
                continue; // vanished meanwhile: left out with everything below it
            const int index = int(nodes.size());
            nodes.push_back(std::move(*node));
            if (p.parent < 0)
                roots.push_back(index);
            else
                nodes[size_t(p.parent)].children.push_back(index);
            for (xcb_window_t child : children)
                level.emplace_back(child, index);
        }
    }
    QVector<WindowInfo> out;
    out.reserve(qsizetype(nodes.size()));
    for (int root : roots)
        EmitPreorder(nodes, root, out);
    return out;
}

std::optional<WindowInfo> DescribeWindow(XConnection& x, xcb_window_t window) {
    const Atoms atoms(x);
    std::vector<xcb_window_t> none;
    auto node = Collect(x, atoms, Send(x, atoms, window, -1, false), false, none);
    if (!node)
        return std::nullopt;
    return node->info;
}

} // namespace kvc::platform::x11
