// The choice of the desktop backend among those built in.
#include "platform/platform.h"

#ifdef KVC_BACKEND_X11
#include "x11/x11_platform.h"
#endif
#ifdef KVC_BACKEND_WAYLAND
#include "wayland/wayland_platform.h"
#endif

namespace kvc::platform {

namespace {

QStringList BuiltInBackends() {
    QStringList builtIn;
#ifdef KVC_BACKEND_X11
    builtIn << QStringLiteral("x11");
#endif
#ifdef KVC_BACKEND_WAYLAND
    builtIn << QStringLiteral("wayland");
#endif
    return builtIn;
}

QString SessionBackend() {
    return ChooseBackend(qgetenv("KVC_BACKEND"), CurrentSession(), BuiltInBackends());
}

} // namespace

SessionVariables CurrentSession() {
    return {qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
}

QString ChooseBackend(const QByteArray& forced, const SessionVariables& session,
                      const QStringList& builtIn) {
    const auto built = [&](const char* name) { return builtIn.contains(QLatin1String(name)); };
    if (!forced.isEmpty())
        return builtIn.contains(QString::fromLatin1(forced)) ? QString::fromLatin1(forced)
                                                             : QString();
    // A Wayland session is served by the Wayland backend: through Xwayland the X11 one would
    // see only the programs that still speak X. A session that says nothing of its type is
    // told by the displays it offers.
    const bool waylandSession =
        session.type == "wayland" ||
        (session.type != "x11" && !session.waylandDisplay.isEmpty() && session.display.isEmpty());
    if (waylandSession && built("wayland"))
        return QStringLiteral("wayland");
    if (built("x11"))
        return QStringLiteral("x11");
    if (built("wayland") && !session.waylandDisplay.isEmpty())
        return QStringLiteral("wayland");
    return QString();
}

void MatchToolkitToBackend() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const QString backend = SessionBackend();
    if (backend == QLatin1String("wayland"))
        qputenv("QT_QPA_PLATFORM", "wayland");
    else if (backend == QLatin1String("x11"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

std::unique_ptr<ClipboardKeeper> CreateNativeClipboardKeeper() {
#ifdef KVC_BACKEND_WAYLAND
    if (SessionBackend() == QLatin1String("wayland"))
        return wayland::CreateWaylandClipboardKeeper();
#endif
    return nullptr;
}

std::unique_ptr<Platform> CreateNativePlatform() {
    const QString backend = SessionBackend();
#ifdef KVC_BACKEND_X11
    if (backend == QLatin1String("x11"))
        return x11::CreateX11Platform();
#endif
#ifdef KVC_BACKEND_WAYLAND
    if (backend == QLatin1String("wayland"))
        return wayland::CreateWaylandPlatform();
#endif
    return nullptr;
}

} // namespace kvc::platform
