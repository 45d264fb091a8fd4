// The monitors of the X screen (RandR 1.5, primary first) and its resolution.

#include "x11_services.h"

#include <cmath>
#include <xcb/randr.h>

namespace kvc::platform::x11 {
namespace {

class XDesktop final : public Desktop {
public:
    explicit XDesktop(Conn x) : x_(std::move(x)) {}

    QRect virtualDesktop() const override {
        QRect all;
        for (const QRect& m : monitors())
            all = all.united(m);
        return all;
    }

    QVector<QRect> monitors() const override {
        QVector<QRect> out;
        if (x_->hasRandr()) {
            const auto r = x_->reply(xcb_randr_get_monitors_reply,
                                     xcb_randr_get_monitors(x_->c(), x_->root(), 1));
            if (r) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const QRect rect(it.data->x, it.data->y, it.data->width, it.data->height);
                    if (rect.isEmpty())
                        continue;
                    if (it.data->primary)
                        out.prepend(rect);
                    else
                        out.append(rect);
                }
            }
        }
        if (out.isEmpty())
            out.append(QRect(0, 0, x_->screen()->width_in_pixels, x_->screen()->height_in_pixels));
        return out;
    }

    int screenDpi() const override {
        // The desktop's font resolution when it publishes one, else the usual 96.
        const QByteArray resources =
            x_->property(x_->root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 16384);
        for (const QByteArray& line : resources.split('\n')) {
            if (line.startsWith("Xft.dpi:")) {
                bool ok = false;
                const double dpi = line.mid(8).trimmed().toDouble(&ok);
                if (ok && dpi >= 10 && dpi <= 5000)
                    return int(std::lround(dpi));
            }
        }
        return 96;
    }

private:
    Conn x_;
};

} // namespace

std::unique_ptr<Desktop> CreateXDesktop(Conn x) {
    return std::make_unique<XDesktop>(std::move(x));
}

} // namespace kvc::platform::x11
