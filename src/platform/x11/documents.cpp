// Browser documents of windows on this X server: the window's process (its _NET_WM_PID) is
// asked for a page through its debugging protocol.

#include "platform/devtools_document.h"
#include "x11_services.h"

namespace kvc::platform::x11 {
namespace {

class XDocuments final : public Documents {
public:
    explicit XDocuments(Conn x) : x_(std::move(x)) {}

    std::unique_ptr<WebDocument> documentOf(const WindowInfo& window) override {
        for (const WindowId id : {window.id, window.client}) {
            if (id == kNoWindow)
                continue;
            const QByteArray pid =
                x_->property(xcb_window_t(id), x_->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
            if (pid.size() == 4)
                return ConnectDevToolsDocument(*reinterpret_cast<const quint32*>(pid.constData()),
                                               window);
        }
        return nullptr;
    }

private:
    Conn x_;
};

} // namespace

std::unique_ptr<Documents> CreateXDocuments(Conn x) {
    return std::make_unique<XDocuments>(std::move(x));
}

} // namespace kvc::platform::x11
