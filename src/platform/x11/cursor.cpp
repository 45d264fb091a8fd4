// Pointer position and image (XFixes).

#include "x11_services.h"

#include <cstring>
#include <xcb/xfixes.h>

namespace kvc::platform::x11 {
namespace {

class XCursor final : public Cursor {
public:
    explicit XCursor(Conn x) : x_(std::move(x)) {}

    QPoint position() const override {
        const auto r = x_->reply(xcb_query_pointer_reply, xcb_query_pointer(x_->c(), x_->root()));
        return r ? QPoint(r->root_x, r->root_y) : QPoint();
    }

    void setPosition(const QPoint& p) override {
        xcb_warp_pointer(x_->c(), XCB_NONE, x_->root(), 0, 0, 0, 0, int16_t(p.x()), int16_t(p.y()));
        xcb_flush(x_->c());
        x_->dropQueued();
    }

    std::optional<CursorImage> image() const override {
        if (!x_->hasXFixes())
            return std::nullopt;
        const auto r =
            x_->reply(xcb_xfixes_get_cursor_image_reply, xcb_xfixes_get_cursor_image(x_->c()));
        if (!r || r->width == 0 || r->height == 0)
            return std::nullopt;
        const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r.get());
        const int count = xcb_xfixes_get_cursor_image_cursor_image_length(r.get());
        if (count < int(r->width) * int(r->height))
            return std::nullopt;
        CursorImage out;
        out.image = QImage(r->width, r->height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < r->height; ++y)
            memcpy(out.image.scanLine(y), px + size_t(y) * r->width, size_t(r->width) * 4);
        out.hotspot = QPoint(r->xhot, r->yhot);
        return out;
    }

    bool visible() const override {
        const auto img = image();
        if (!img)
            return false;
        for (int y = 0; y < img->image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img->image.constScanLine(y));
            for (int x = 0; x < img->image.width(); ++x)
                if (qAlpha(row[x]) != 0)
                    return true;
        }
        return false;
    }

private:
    Conn x_;
};

} // namespace

std::unique_ptr<Cursor> CreateXCursor(Conn x) {
    return std::make_unique<XCursor>(std::move(x));
}

} // namespace kvc::platform::x11
