// The desktop: the compositor's outputs in screen coordinates.
#include "wayland_services.h"

namespace kvc::platform::wayland {
namespace {

class WaylandDesktop final : public Desktop {
public:
    explicit WaylandDesktop(Conn c) : c_(std::move(c)) {}
    QRect virtualDesktop() const override {
        QRect all;
        for (const auto& o : c_->outputs())
            all |= c_->screenRect(*o);
        return all;
    }
    QVector<QRect> monitors() const override {
        QVector<QRect> rects;
        for (const auto& o : c_->outputs())
            rects << c_->screenRect(*o);
        return rects;
    }
    int screenDpi() const override { return 96; }
    bool placesWindowsItself() const override { return true; }
    // Without a cursor plane of its own, the compositor draws the pointer into the output.
    bool grabsMayShowPointer() const override { return true; }

private:
    Conn c_;
};

} // namespace

std::unique_ptr<Desktop> CreateWaylandDesktop(Conn c) {
    return std::make_unique<WaylandDesktop>(std::move(c));
}

} // namespace kvc::platform::wayland
