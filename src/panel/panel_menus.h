#pragma once
// The panel's two drop-down menus: the output menu (the destinations, the edge effects, the
// caption, the mouse pointer) and the settings menu (the settings, help, a file, the screen
// tools the toolbar leaves out, the skins, about, exit). Their check marks show the settings;
// the tray repeats their items.

#include "base/settings/program_settings.h"
#include "output/dispatch.h"
#include "panel_art.h"
#include "panel_tray.h"

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QToolButton;

namespace kvc {

inline constexpr int kSkinCount = 4;

// The panel's picture of a destination (0 editor .. 4 printer).
PanelIcon DestinationIcon(int destination);

class PanelMenus : public QObject {
    Q_OBJECT
public:
    // What the items do.
    struct Commands {
        std::function<void(int destination)> destination;
        std::function<void()> effects, caption, settings, help, openFile, magnifier, picker, about,
            exit;
        std::function<void(bool on)> includeMouse;
        std::function<void(int skin)> skin; // 1..kSkinCount
        std::function<void()> beforeShow;   // the output menu is about to open
    };
    PanelMenus(QToolButton& outputButton, QToolButton& settingsButton, Commands commands);

    // The destination items' check marks, and the marks of the output menu and the skins from
    // the settings.
    void showDestination(int destination);
    void showStates(const TProgramSettings& settings);
    // Only the screen tools the toolbar leaves out are in the settings menu.
    void showToolsOutOfToolbar(bool magnifierOut, bool pickerOut);
    // The items the tray repeats, after the capture commands' buttons.
    PanelTray::Repeats
    trayRepeats(const std::array<QAction*, kCaptureCommands.size()>& captures) const;

private:
    std::array<QAction*, kDestinations.size()> destinations_ = {};
    std::array<QAction*, kSkinCount> skins_ = {};
    QAction* effects_ = nullptr;
    QAction* caption_ = nullptr;
    QAction* includeMouse_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* openFile_ = nullptr;
    QAction* magnifier_ = nullptr;
    QAction* picker_ = nullptr;
    QAction* about_ = nullptr;
};

} // namespace kvc
