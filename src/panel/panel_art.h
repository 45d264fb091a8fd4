#pragma once
// The panel's artwork: its icons (SVG files in the resources, data/icons/panel/: toolbar,
// destinations, tray and program) and the four skins.

#include <QIcon>
#include <QImage>
#include <QString>

namespace kvc {

enum class PanelIcon {
    ActiveWindow,
    WindowObject,
    Rectangle,
    Freehand,
    FullScreen,
    Scrolling,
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
// One icon as a square picture of `size` pixels (the desktop's icon files are made from it).
QImage RenderPanelIcon(PanelIcon which, int size);
// Style sheet of skin 1..4 (any other value: skin 4).
QString SkinStyleSheet(int skin);

} // namespace kvc
