#pragma once
// The panel's artwork: its icons (SVG files in the resources, data/icons/panel/: toolbar,
// destinations, tray and program) and the four skins.

#include <QIcon>
#include <QImage>
#include <QString>

namespace kvc {

// The panel's icons besides the capture commands' (whose files their table names).
enum class PanelIcon {
    Magnifier,
    Picker,
    ToEditor,
    ToClipboard,
    ToSaveAs,
    ToAutoSave,
    ToPrinter,
    Settings,
    Minimize,
    Close,
    Program
};

QIcon MakePanelIcon(PanelIcon which);
// The icon in data/icons/panel/<file>.svg.
QIcon MakePanelIcon(const char* file);
// One icon as a square picture of `size` pixels (the desktop's icon files are made from it).
QImage RenderPanelIcon(PanelIcon which, int size);
QImage RenderPanelIcon(const char* file, int size);
// Style sheet of skin 1..4 (any other value: skin 4).
QString SkinStyleSheet(int skin);

} // namespace kvc
