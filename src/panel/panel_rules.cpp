#include "panel_rules.h"

namespace kvc {

bool IsSilentStartArgument(const QStringList& arguments) {
    return !arguments.isEmpty() && arguments.first().toUpper() == QLatin1String("-SILENT");
}

int PanelWidthFor(bool includeMagnifier, bool includePicker) {
    return (includeMagnifier ? 236 : 213) + (includePicker ? 23 : 0);
}

} // namespace kvc
