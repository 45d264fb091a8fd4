// Window-tree snapshot on a real X server: 300 top-level windows with 4 child windows each.
// The snapshot the program uses sends every request of one tree level before reading any
// answer; the peer walks the tree one request and one answer at a time, as a plain reading
// of the tree does. Prints the median time of each and their ratio.
#include "platform/x11/window_tree.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <xcb/shape.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kvc::platform;
using namespace kvc::platform::x11;

namespace {

// One request and one answer at a time: geometry, attributes, position, shape, four
// properties, then the children.
void WalkOneByOne(XConnection& x, xcb_window_t w, int& count) {
    xcb_connection_t* c = x.c();
    x.reply(xcb_get_geometry_reply, xcb_get_geometry(c, w));
    x.reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(c, w));
    x.reply(xcb_translate_coordinates_reply, xcb_translate_coordinates(c, w, x.root(), 0, 0));
    x.reply(xcb_shape_get_rectangles_reply, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_BOUNDING));
    x.property(w, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), 256);
    x.property(w, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    x.property(w, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32);
    x.property(w, x.atom("WM_STATE"), x.atom("WM_STATE"), 2);
    ++count;
    const auto tree = x.reply(xcb_query_tree_reply, xcb_query_tree(c, w));
    if (!tree)
        return;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        WalkOneByOne(x, kids[i], count);
}

std::vector<xcb_window_t> TopLevelWindows(XConnection& x) {
    const auto tree = x.reply(xcb_query_tree_reply, xcb_query_tree(x.c(), x.root()));
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    std::vector<xcb_window_t> out(kids, kids + xcb_query_tree_children_length(tree.get()));
    std::reverse(out.begin(), out.end());
    return out;
}

double MedianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto x = XConnection::Open();
    if (!x) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    // The desktop: 300 mapped top-level windows, each with 4 mapped children.
    for (int i = 0; i < 300; ++i) {
        const xcb_window_t top = xcb_generate_id(x->c());
        xcb_create_window(x->c(), XCB_COPY_FROM_PARENT, top, x->root(), int16_t(i % 40 * 20),
                          int16_t(i / 40 * 30), 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        for (int k = 0; k < 4; ++k) {
            const xcb_window_t child = xcb_generate_id(x->c());
            xcb_create_window(x->c(), XCB_COPY_FROM_PARENT, child, top, int16_t(10 + k * 60), 10,
                              50, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                              nullptr);
        }
        xcb_map_subwindows(x->c(), top);
        xcb_map_window(x->c(), top);
    }
    x->sync();

    const std::vector<xcb_window_t> tops = TopLevelWindows(*x);
    std::vector<double> pipelined, oneByOne;
    int windows = 0;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer t;
        t.start();
        windows = int(SnapshotWindowTree(*x, tops).size());
        pipelined.push_back(double(t.nsecsElapsed()) / 1e6);
        int walked = 0;
        t.restart();
        for (xcb_window_t w : tops)
            WalkOneByOne(*x, w, walked);
        oneByOne.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double a = MedianMs(pipelined), b = MedianMs(oneByOne);
    std::printf("windows: %d; snapshot: %.2f ms; one request at a time: %.2f ms\n", windows, a, b);
    std::printf("snapshot / one request at a time: %.3f\n", a / b);
    return 0;
}
