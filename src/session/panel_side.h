#pragma once
// What a capture session needs of the panel that starts its commands: to step out of the
// way of a grab and come back, the monitor that shows it, the owner of its dialogs, and the
// program's windows the editor's menus open. The capture panel is one.

#include <QRect>

class QWidget;

namespace kvc {

class PanelSide {
public:
    virtual ~PanelSide() = default;
    // Whether the panel is in sight now (it is then hidden for a grab and shown again after).
    virtual bool inSight() const = 0;
    // Hides the panel for a grab; a silent start still under way is finished first.
    virtual void hideForCapture() = 0;
    virtual void showAgain() = 0;
    // The monitor that shows the panel.
    virtual QRect monitor() const = 0;
    // The owner of the panel's dialogs; none for a command run without a panel.
    virtual QWidget* dialogOwner() = 0;
    // The capture destination was switched (to the editor) by a delivery.
    virtual void setDestination(int destination) = 0;
    virtual bool saveSettings() = 0;
    // An editor closed: its settings may have changed the panel's look.
    virtual void editorClosed() = 0;
    // A command is over: memory it used is given back soon.
    virtual void commandEnded() = 0;
    // Brings the panel forward, for a message about something dropped on it.
    virtual void bringForward() = 0;
    // The program's windows, reached from the editor's and the viewer's menus; the settings
    // window opens over `over` when given (a window that stays on top).
    virtual void openSettings(QWidget* over = nullptr) = 0;
    virtual void openHelp() = 0;
    virtual void openAbout() = 0;
};

} // namespace kvc
