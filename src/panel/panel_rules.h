#pragma once
// The capture panel's decision rules, apart from its window so tests can call them.

#include "base/settings/program_settings.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kvc {

// True when the command line asks for a silent start: its first argument, in any letter case.
bool IsSilentStartArgument(const QStringList& arguments);

// Width of the panel for the two optional tool buttons.
int PanelWidthFor(bool includeMagnifier, bool includePicker);

// Where the panel of `width` stands when it starts: where it was left on a desktop of the same
// size, else near the top right of the primary monitor.
QPoint PanelPlace(const TProgramSettings& s, const QRect& desktop, const QRect& primary, int width);

} // namespace kvc
