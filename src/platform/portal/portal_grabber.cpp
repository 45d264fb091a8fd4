#include "portal_grabber.h"

#include "portal_screenshot.h"

#include "platform/picture_memory.h"

namespace kvc::platform::portal {
namespace {

// The portal's picture is the whole layout at its densest output's scale, as this program's
// screen coordinates are.
class PortalGrabber final : public ScreenGrabber {
public:
    explicit PortalGrabber(QRect desktop) : desktop_(desktop) {}
    QImage grab(const QRect& rect) override {
        if (rect.isEmpty())
            return {};
        QString why;
        QImage whole = PortalScreenshot(&why);
        if (whole.isNull()) {
            // Said once per grab, for the log of a command that then reports the failure.
            qWarning("korvelant-capture: %s", qPrintable(why));
            return {};
        }
        if (whole.size() != desktop_.size())
            whole = whole.scaled(desktop_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return ComposePlaced(rect, {desktop_}, [&](int) { return whole; });
    }

private:
    QRect desktop_;
};

} // namespace

std::unique_ptr<ScreenGrabber> CreatePortalGrabber(QRect desktop) {
    return std::make_unique<PortalGrabber>(desktop);
}

} // namespace kvc::platform::portal
