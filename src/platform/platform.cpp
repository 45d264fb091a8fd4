/*
 * Holds the program's one Platform object in a function-local static and answers small questions
 * about it: whether the services the panel needs are all present, the texts shown when they are
 * not or when windows are unknown, and the desktop's display name.
 */
#include "platform.h"

namespace kvc::platform {

// Input, hotkeys, keyboardGrab, overlayInput and documents are not required here, since a desktop
// may lack them.
bool OffersEveryService(const Platform& p) {
    return p.desktop && p.grabber && p.cursor && p.windows && p.shell && p.instance;
}

QString MissingServicesText() {
    return QStringLiteral("this desktop's backend offers no panel yet: only the command-line "
                          "captures work here (capture full|rect|freehand --output FILE)");
}

QString WindowsUnknownText() {
    return QStringLiteral("this desktop tells no program where its windows are, so a window "
                          "cannot be captured; capture a rectangle instead (capture rect)");
}
namespace {
std::unique_ptr<Platform>& Holder() {
    static std::unique_ptr<Platform> holder;
    return holder;
}
} // namespace

// Dereferences without a check, so it needs SetCurrentPlatform to have stored a non-null platform
// first; HasCurrentPlatform tells whether it has.
Platform& CurrentPlatform() {
    return *Holder();
}
void SetCurrentPlatform(std::unique_ptr<Platform> platform) {
    Holder() = std::move(platform);
}
bool HasCurrentPlatform() {
    return Holder() != nullptr;
}

QString DesktopName(const QByteArray& currentDesktop) {
    // Takes the text before the first colon, trimmed: "KDE:Plasma" gives "KDE", while an empty
    // variable or ":GNOME" gives an empty first part and so "Linux".
    const QString first =
        QString::fromUtf8(currentDesktop).section(QLatin1Char(':'), 0, 0).trimmed();
    return first.isEmpty() ? QStringLiteral("Linux") : first;
}

QString DesktopName() {
    return DesktopName(qgetenv("XDG_CURRENT_DESKTOP"));
}

} // namespace kvc::platform
