// The Wayland platform assembled from its services: the outputs and their pixels through the
// compositor's screen copy (the desktop portal where it has none), input through its virtual
// pointer and keyboard, the windows from sway's IPC where sway runs, hotkeys through the
// portal's global shortcuts.
#include "wayland_platform.h"

#include "fake_input.h"
#include "virtual_input.h"
#include "wayland_services.h"

#include "platform/desktop_shell.h"
#include "platform/kwin/kde_global_shortcuts.h"
#include "platform/kwin/kwin_screenshot.h"
#include "platform/kwin/kwin_windows.h"
#include "platform/local_instance_channel.h"
#include "platform/portal/portal_grabber.h"
#include "platform/portal/portal_shortcuts.h"
#include "platform/sway/sway_windows.h"

namespace kvc::platform::wayland {
namespace {

// A compositor that tells no client where its windows are (GNOME): no windows at all, and the
// window captures say so.
class NoWindowGeometry final : public Windows {
public:
    WindowId foregroundWindow() const override { return kNoWindow; }
    QVector<WindowInfo> snapshot() const override { return {}; }
    std::optional<WindowInfo> info(WindowId) const override { return std::nullopt; }
    bool activate(WindowId) override { return false; }
    bool tellsGeometry() const override { return false; }
};

} // namespace

std::unique_ptr<Platform> CreateWaylandPlatform() {
    auto c = std::make_shared<Connection>();
    if (!c->open())
        return nullptr;
    auto p = std::make_unique<Platform>();
    p->desktop = CreateWaylandDesktop(c);
    // The compositor's own screen copy where it has one (faster, and no file written); on KDE
    // Plasma KWin's screenshot service where this program's desktop entry is granted it; else
    // the desktop portal. KVC_WAYLAND_GRAB=portal takes the portal all the same.
    const QRect desktop = p->desktop->virtualDesktop();
    const bool portalAsked = qgetenv("KVC_WAYLAND_GRAB") == "portal";
    const bool onKde = kwin::KWinOnSessionBus();
    if (c->screencopy() && !portalAsked)
        p->grabber = CreateScreencopyGrabber(c);
    else if (!portalAsked && onKde)
        p->grabber = kwin::CreateKWinGrabber(desktop, portal::CreatePortalGrabber(desktop));
    else
        p->grabber = portal::CreatePortalGrabber(desktop);
    VirtualInput* input = nullptr;
    if (c->seat() && c->pointerManager() && c->keyboardManager()) {
        auto virtualInput = std::make_unique<VirtualInput>(c, p->desktop->virtualDesktop());
        input = virtualInput.get();
        p->input = std::move(virtualInput);
    } else if (c->fakeInput()) {
        p->input = std::make_unique<FakeInput>(c, desktop, c->scale());
    }
    // Window geometry is not something Wayland tells a client; sway tells it through its IPC,
    // and which output has the focus, where the user works: the pointer's place until this
    // program moves it.
    const QPoint firstOutput = p->desktop->monitors().first().center();
    std::function<QPoint()> start = [firstOutput] { return firstOutput; };
    if (const QString socket = qEnvironmentVariable("SWAYSOCK"); !socket.isEmpty()) {
        auto windows = std::make_unique<sway::SwayWindows>(socket, c->scale());
        start = [sway = windows.get(), firstOutput] {
            return sway->focusedOutput().value_or(QRect(firstOutput, QSize(1, 1))).center();
        };
        p->windows = std::move(windows);
    } else if (onKde) {
        p->windows = std::make_unique<kwin::KWinWindows>(c->scale());
    } else {
        p->windows = std::make_unique<NoWindowGeometry>();
    }
    p->cursor = CreateWaylandCursor(start, input);
    // Hotkeys through KDE's global shortcut service where it runs (its portal binds nothing on
    // Plasma 5.27), else through the desktop portal where it binds global shortcuts; elsewhere
    // they are bound in the desktop's own settings (none here). Overlays read their own
    // windows' input: no keyboard grab or overlay input.
    p->hotkeys = kwin::CreateKdeGlobalShortcuts();
    if (!p->hotkeys)
        p->hotkeys = portal::CreatePortalShortcuts();
    p->instance = CreateLocalInstanceChannel(
        InstanceChannelFolder(), InstanceChannelName(QString::fromStdString(SessionDisplay())));
    p->shell = CreateDesktopShell();
    return p;
}

std::unique_ptr<ClipboardKeeper> CreateWaylandClipboardKeeper() {
    auto c = std::make_shared<Connection>();
    if (!c->open() || !c->dataControl() || !c->seat())
        return nullptr;
    return CreateDataControlKeeper(c);
}

} // namespace kvc::platform::wayland
