#pragma once
// The tray icon and its menu: the panel's commands once more, for a panel hidden in the tray.
// Each item repeats one of the panel's actions (its check mark follows that action's); the
// commands run once the menu has left the screen, so that no grab catches it.

#include "capture/capture_commands.h"
#include "output/dispatch.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace kvc {

class PanelTray : public QObject {
    Q_OBJECT
public:
    // The panel's actions the tray's items repeat.
    struct Repeats {
        std::array<QAction*, kCaptureCommands.size()> captures = {};
        std::array<QAction*, kDestinations.size()> destinations = {};
        QAction* effects = nullptr;
        QAction* caption = nullptr;
        QAction* includeMouse = nullptr;
        QAction* openFile = nullptr;
        QAction* magnifier = nullptr;
        QAction* picker = nullptr;
        QAction* settings = nullptr;
        QAction* about = nullptr;
    };
    // The menu belongs to `panel`; `toggle` shows or hides the panel (the icon's click and the
    // menu's first item), `quit` ends the program. The icon is there only where the desktop has
    // a tray.
    PanelTray(QWidget& panel, const Repeats& repeats, std::function<void()> toggle,
              std::function<void()> quit);
    ~PanelTray() override;

    QMenu* menu() const { return menu_; }
    bool hasIcon() const { return icon_ != nullptr; }
    // Says how to bring the panel back, the first time it goes to the tray.
    void showMinimisedTip();
    // The items the hotkeys run, in hotkey order: the capture commands, then the screen tools.
    std::vector<QAction*> hotkeyItems() const;
    // Brings the menu up to date before it opens.
    void refresh(bool panelVisible, bool busy);

private:
    QAction* repeat(QAction* source, bool afterMenuLeft);

    QMenu* menu_ = nullptr;
    QAction* toggle_ = nullptr;
    std::vector<QAction*> hotkeyItems_;
    // Disabled while a command runs.
    std::vector<QAction*> idleOnly_;
    QMenu* destinations_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

// Lets a menu that was just clicked leave the screen before anything is grabbed.
void LetMenuVanish();

} // namespace kvc
