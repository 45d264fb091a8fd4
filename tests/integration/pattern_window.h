#pragma once
// Test windows with known pixels, on a connection of their own.

#include <QRect>
#include <QRgb>

#include <QRegion>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace kvc::xtest {

// A plain override-redirect window painted with a known pattern, on its own connection.
class PatternWindow {
public:
    // The pattern is the window's background pixmap, so the server repaints any part that
    // another window uncovers, as a real application would.
    // `padded`: the fourth byte of each pixel, which a 24-bit-deep screen leaves undefined, is
    // filled with changing values, as some programs' drawing leaves it.
    explicit PatternWindow(const QRect& rect, bool padded = false) : rect_(rect) {
        c_ = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        xcb_create_pixmap(c_, screen->root_depth, pixmap, screen->root, uint16_t(rect.width()),
                          uint16_t(rect.height()));
        gc_ = xcb_generate_id(c_);
        xcb_create_gc(c_, gc_, pixmap, 0, nullptr);
        // In bands, so no request exceeds the server's maximum request length.
        const int band = 32;
        std::vector<uint32_t> pixels(size_t(rect.width()) * band);
        for (int top = 0; top < rect.height(); top += band) {
            const int rows = std::min(band, rect.height() - top);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < rect.width(); ++x)
                    pixels[size_t(y) * rect.width() + x] =
                        padded ? (expected(x, top + y) & 0xffffffu) |
                                     (uint32_t((x * 31 + (top + y) * 17) & 0xff) << 24)
                               : expected(x, top + y);
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(rect.width()),
                          uint16_t(rows), 0, int16_t(top), 0, screen->root_depth,
                          uint32_t(size_t(rect.width()) * rows * 4),
                          reinterpret_cast<const uint8_t*>(pixels.data()));
        }
        window_ = xcb_generate_id(c_);
        const uint32_t values[] = {pixmap, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(rect.x()),
                          int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c_, window_);
        xcb_free_pixmap(c_, pixmap);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~PatternWindow() { xcb_disconnect(c_); }
    static QRgb expected(int x, int y) {
        return qRgb((x * 7) & 255, (y * 13) & 255, (x ^ y) & 255);
    }
    xcb_window_t id() const { return window_; }
    // Gives the window a non-rectangular outline (window coordinates).
    void setShape(const QRegion& shape) {
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : shape)
            rects.push_back(
                {int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, window_, 0, 0, uint32_t(rects.size()),
                             rects.data());
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    void focus() {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    QRect rect_;
    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_gcontext_t gc_;
};

} // namespace kvc::xtest
