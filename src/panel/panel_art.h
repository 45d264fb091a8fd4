#pragma once
// The panel's own artwork, drawn in code: toolbar icons, the title picture, the tray icon and
// the four skins.

#include <QIcon>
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
// Style sheet of skin 1..4 (any other value: skin 4).
QString SkinStyleSheet(int skin);

} // namespace kvc
