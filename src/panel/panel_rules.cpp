#include "panel_rules.h"

#include "capture/capture_commands.h"

namespace kvc {

bool IsSilentStartArgument(const QStringList& arguments) {
    return !arguments.isEmpty() && arguments.first().toUpper() == QLatin1String("-SILENT");
}

int PanelWidthFor(bool includeMagnifier, bool includePicker) {
    // A button for each capture command and each screen tool shown, beside the destination
    // list, the settings button, their separators and the margins.
    constexpr int kButtonWidth = 23;
    constexpr int kFixedWidth = 75;
    const int buttons = int(kCaptureCommands.size()) + int(includeMagnifier) + int(includePicker);
    return kFixedWidth + kButtonWidth * buttons;
}

QPoint PanelPlace(const TProgramSettings& s, const QRect& desktop, const QRect& primary,
                  int width) {
    if (desktop.width() == s.LastDeskWidth && desktop.height() == s.LastDeskHeight)
        return QPoint(s.LastMainX, s.LastMainY);
    return QPoint(primary.width() - width - 15, 150);
}

} // namespace kvc
