#include "platform.h"

namespace kvc::platform {
namespace {
std::unique_ptr<Platform>& Holder() {
    static std::unique_ptr<Platform> holder;
    return holder;
}
} // namespace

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
    const QString first =
        QString::fromUtf8(currentDesktop).section(QLatin1Char(':'), 0, 0).trimmed();
    return first.isEmpty() ? QStringLiteral("Linux") : first;
}

QString DesktopName() {
    return DesktopName(qgetenv("XDG_CURRENT_DESKTOP"));
}

} // namespace kvc::platform
