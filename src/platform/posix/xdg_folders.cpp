/*
 * Finds the XDG autostart folder. Kind 1 is the user's, under the writable config location; kind 2
 * is the system's, under the first entry of XDG_CONFIG_DIRS; any other kind gives an empty string.
 */
#include "platform/xdg_folders.h"

#include <QStandardPaths>
#include <QStringList>

namespace kvc::platform {

QString XdgAutostartFolder(int kind) {
    if (kind == 1) {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
    }
    if (kind == 2) {
        const QStringList dirs = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS"))
                                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        const QString first = dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first();
        return first + QStringLiteral("/autostart");
    }
    return {};
}

} // namespace kvc::platform
