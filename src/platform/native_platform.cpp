// The choice of the desktop backend among those built in.
#include "platform/platform.h"

#ifdef KVC_BACKEND_X11
#include "x11/x11_platform.h"
#endif
#ifdef KVC_BACKEND_WAYLAND
#include "wayland/wayland_platform.h"
#endif

namespace kvc::platform {

QString ChooseBackend(const QByteArray& forced, const QStringList& builtIn) {
    if (!forced.isEmpty())
        return builtIn.contains(QString::fromLatin1(forced)) ? QString::fromLatin1(forced)
                                                             : QString();
    // An X11 backend serves an X session and, through Xwayland, a Wayland one; the Wayland
    // backend, which offers only part of the services so far, is taken only when forced.
    for (const QString& b : builtIn)
        if (b != QLatin1String("wayland"))
            return b;
    return QString();
}

std::unique_ptr<Platform> CreateNativePlatform() {
    QStringList builtIn;
#ifdef KVC_BACKEND_X11
    builtIn << QStringLiteral("x11");
#endif
#ifdef KVC_BACKEND_WAYLAND
    builtIn << QStringLiteral("wayland");
#endif
    const QString backend = ChooseBackend(qgetenv("KVC_BACKEND"), builtIn);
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
