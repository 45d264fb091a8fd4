#pragma once
// A scripted desktop for tests: monitors, screen pixels, windows, a cursor, recorded input,
// hotkeys that can be pressed and an in-process instance channel. Deterministic and without
// any display.

#include "platform/platform.h"

#include <QStringList>

#include <map>
#include <set>
#include <vector>

namespace kvc::platform::sim {

class SimDesktop {
public:
    SimDesktop();

    // Monitors, primary first. The screen image covers their bounding rectangle.
    QVector<QRect> monitors{QRect(0, 0, 1920, 1080)};
    int dpi = 96;
    QImage screen;
    bool screenUnreadable = false; // every grab fails, as on a display that refuses reading
    bool roundedFrames = false;    // framed windows have rounded corners
    bool tellsGeometry = true;     // false: a desktop that keeps its windows' places to itself

    QVector<WindowInfo> windows; // parents before children, topmost top-level first
    WindowId foreground = kNoWindow;

    QPoint cursorPos;
    std::optional<CursorImage> cursorImage;
    bool cursorVisible = true;

    QStringList inputLog; // "move x,y", "press left", "release left", "wheel n", "hwheel n",
                          // "key sym down"

    // A window whose content scrolls under the wheel, and back to its top with Home (with or
    // without Ctrl), while the pointer is over it. Painted into `screen` by paintScrollable().
    // Around its pane it may have a toolbar, a status bar and a scroll bar that show the
    // position, drawn into the same window as real toolkits do.
    struct Scrollable {
        QRect rect;                   // on the screen
        QImage content;               // everything there is to see
        int fixedHeader = 0;          // rows at the top of the window that never scroll
        int fixedFooter = 0;          // rows at the bottom that never scroll
        int barWidth = 0;             // a vertical scroll bar at the right, with its thumb
        bool homeKey = true;          // Home takes it to the top
        bool wheelUp = true;          // the wheel scrolls it up as well as down
        int shadedRows = 0;           // the top of the pane under a bar's shadow
        QPoint offset;                // the content's point at the top-left of the view
        int wheelStep = 48;           // rows per notch
        std::vector<int> unevenSteps; // when given: rows of notch i, i taken round
        int invertAfterNotches = -1;  // the content changes (inverted) after so many notches
        int notches = 0;
        int horizontalStep = 40;   // columns per notch
        bool verticalWheel = true; // whether the vertical wheel scrolls it
        // Content that scrolls only sideways takes the vertical wheel sideways, as some
        // toolkits do.
        bool wheelTurnsSideways = false;
    };
    std::optional<Scrollable> scrollable;
    void paintScrollable();
    QRect scrollableView() const; // the pane, on the screen

    std::set<std::pair<quint32, quint32>> takenHotkeys; // held by "another program"
    std::map<int, std::pair<quint32, quint32>> registeredHotkeys;
    std::function<void(int)> hotkeyHandler;
    std::function<void(int)> hotkeyLostHandler;
    // The keyboard's layout changed: every hotkey is taken again; those another program now
    // holds are lost and reported.
    void changeKeyboardLayout();
    // Presses (modifiers, key) as the user would; true when one of ours fired.
    bool pressHotkey(quint32 modifiers, quint32 virtualKey);

    bool keyboardGrabbed = false;

    // The overlay holding pointer and keyboard, and where its input goes.
    WindowId overlayWindow = kNoWindow;
    std::function<void(const OverlayInputEvent&)> overlayHandler;
    // Delivers one event to the overlay as the user would cause it; false when no overlay
    // holds the input.
    bool sendOverlayInput(const OverlayInputEvent& event);
    QStringList openedPaths;
    // Launchers written: link file -> target, arguments..., description.
    std::map<QString, QStringList> shortcuts;
    bool shortcutsRefused = false; // as a folder that cannot be written
    QVector<MailMessage> sentMail;
    int mailStatus = 0;           // how the mail hand-over ends, told after it started
    bool mailCannotStart = false; // no tool to reach a mail program
    bool shellFails = false;      // opening a folder and the names of the computer and user throw

    // Paints the screen content from the monitors' union; white outside every monitor.
    void resetScreen(const QColor& fill = Qt::black);
    QRect bounds() const;

    // A platform whose services all act on this desktop. The desktop must outlive it.
    std::unique_ptr<Platform> createPlatform(const QString& instanceName = QStringLiteral("sim"));
};

} // namespace kvc::platform::sim
