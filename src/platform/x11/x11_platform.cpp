// The X11 backend of the platform seam: one connection shared by the services, and one of its
// own for the hotkeys.

#include "x11_platform.h"
#include "platform/desktop_shell.h"
#include "platform/local_instance_channel.h"
#include "x11_services.h"

namespace kvc::platform::x11 {

std::unique_ptr<Platform> CreateX11Platform() {
    auto x = XConnection::Open();
    if (!x)
        return nullptr;
    auto p = std::make_unique<Platform>();
    p->desktop = CreateXDesktop(x);
    p->grabber = CreateXGrabber(x, *p->desktop);
    p->cursor = CreateXCursor(x);
    p->windows = CreateXWindows(x);
    p->input = CreateXInput(x);
    // Hotkeys listen on a connection of their own, so the replies other services wait for
    // never hold their key events back.
    auto keys = XConnection::Open();
    p->hotkeys = CreateXHotkeys(keys ? keys : x);
    p->keyboardGrab = CreateXKeyboardGrab();
    // Overlay input, too, arrives on a connection of its own, in the server's order.
    auto overlay = XConnection::Open();
    p->overlayInput = CreateXOverlayInput(overlay ? overlay : x);
    p->instance = CreateLocalInstanceChannel(
        InstanceChannelFolder(), InstanceChannelName(QString::fromStdString(SessionDisplay())));
    p->shell = CreateDesktopShell();
    p->documents = CreateXDocuments(x);
    return p;
}

} // namespace kvc::platform::x11
