/*
 * Looks up the six-row capture command table by mode or by command-line name, and returns the
 * command names and the translated captions and hotkey labels.
 */
#include "capture_commands.h"

namespace kvc {

const CaptureCommandInfo& CaptureCommandOf(CaptureMode mode) {
    for (const CaptureCommandInfo& c : kCaptureCommands)
        if (c.mode == mode)
            return c;
    // A mode with no row falls back to the first row, the active-window command, so callers always
    // get a row.
    return kCaptureCommands.front();
}

std::optional<CaptureMode> CaptureModeNamed(const QString& name) {
    for (const CaptureCommandInfo& c : kCaptureCommands)
        if (name == QLatin1String(c.name))
            return c.mode;
    return std::nullopt;
}

QStringList CaptureModeNames() {
    QStringList names;
    for (const CaptureCommandInfo& c : kCaptureCommands)
        names << QLatin1String(c.name);
    return names;
}

QString CaptureCaption(CaptureMode mode) {
    return QCoreApplication::translate("kvc::CaptureCommands", CaptureCommandOf(mode).caption);
}

QString CaptureHotkeyLabel(CaptureMode mode) {
    return QCoreApplication::translate("kvc::CaptureCommands", CaptureCommandOf(mode).hotkeyLabel);
}

} // namespace kvc
