#pragma once
// The capture panel's decision rules, apart from its window so tests can call them.

#include <QString>
#include <QStringList>

namespace kvc {

// True when the command line asks for a silent start: its first argument, in any letter case.
bool IsSilentStartArgument(const QStringList& arguments);

// Width of the panel for the two optional tool buttons.
int PanelWidthFor(bool includeMagnifier, bool includePicker);

} // namespace kvc
