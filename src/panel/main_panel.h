#pragma once
// The capture panel: the program's main window, a small floating strip with the capture
// commands, and the tray icon with the same commands. It owns the settings of the run, runs the
// start-up sequence when it is created, and hands its commands to the capture session.

#include "base/prompts.h"
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "capture/capture_commands.h"
#include "hotkey_rules.h"
#include "output/dispatch.h"
#include "panel_hotkeys.h"
#include "panel_tray.h"
#include "platform/platform.h"
#include "session/capture_session.h"
#include "session/panel_side.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace kvc {

class PanelMenus;
class TMainWin;

struct StartOptions {
    QStringList arguments; // the command line after the program name
    QString configDirOverride;
    QString programFolder;  // folder of the executable
    QString userConfigHome; // per-user configuration folder
    // The time captures wait by; the real clock when not given (tests give their own).
    SettleClock clock;
};

inline const QString kActivationText = QStringLiteral("Show Me");
constexpr int kPanelHeight = 52;

class TMainPanel : public QWidget, private PanelSide {
    Q_OBJECT
public:
    TMainPanel(platform::Platform& platform, StartOptions options);
    ~TMainPanel() override;

    TProgramSettings& settings() { return settings_; }
    const SettingsFolders& folders() const { return folders_; }
    bool initialized() const { return Initialized; }
    bool busy() const { return session_.busy(); }
    bool startedSilently() const { return silentStart_; }
    TMainWin* captureEditor() const { return session_.editor(); }
    CaptureSession& session() { return session_; }
    QMenu* trayMenu() const { return tray_->menu(); }
    PanelHotkeys& hotkeys() { return hotkeys_; }

    // A request from a second start. Only "Show Me" does anything, and only once the panel
    // has finished starting and is out of sight: hidden to the tray, or minimised where the
    // desktop has no tray.
    void HandleActivation(const QString& text);

    void TrayToggle();
    void ShowPanel();
    // Ends a silent start still under way (the panel goes to the tray, or is minimised).
    void FinishStart();
    // Shown, not minimised: a window the user sees, able to own a message.
    bool canOwnMessages() const { return isVisible() && !isMinimized(); }

    // Records the panel position into the settings and writes the settings file.
    bool SaveSettings();
    // The session is ending: save now; the close that follows does not save again.
    void SessionEndSave();

    // ---- captures, run by the session (as the screen tools and the files' windows are)
    void RunCapture(CaptureMode mode, CaptureRequest request = {});
    // The help window and the about box.
    void MenuHelpClick();
    void AboutMenuClick();
    // A file dropped on the panel: its bytes are kept when it was written moments ago, and it
    // opens in the editor once the drag has finished.
    void DropFile(const QString& path);
    // A dropped file waits to be opened.
    bool dropPending() const { return dropTimer_.isActive() || !dropped_.path.isEmpty(); }

    // The caption settings dialog of the panel's menus.
    void CaptionMenuClick();
    // The edge effects settings of the panel's menus.
    void EffectsMenuClick();

    // ---- settings window
    // Opens the settings window modally; `focusOutputFolder` puts the focus on its output folder.
    void OpenSettings(bool focusOutputFolder = false, QWidget* over = nullptr);

    // ---- destination
    void SetDestination(int destination);
    void UpdateDestinationUI();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildUi();
    void BuildMenus();
    void FormCreate();
    void LayoutPanelButtons();
    void ApplySkin();
    void PlacePanel();
    void ApplyCloseButtonRole();
    void StartSilently();
    void StartUpTimerTimer();
    void FormDestroy();
    void RefreshMenuStates();
    void ScheduleMemoryTrim();
    void BntMinimizeClick();
    void ToAutoSaveMenuClick();
    // Shows one of the panel's modal dialogs, the panel busy meanwhile.
    void RunPanelDialog(const std::function<void(QWidget* owner)>& run);
    void RunHotkeyCommand(int n);
    void ShowHotkeys();

    // What the capture session asks of the panel.
    bool inSight() const override { return isVisible(); }
    void hideForCapture() override { hide(); }
    void showAgain() override { ShowPanel(); }
    QRect monitor() const override { return PanelMonitor(); }
    QWidget* dialogOwner() override { return this; }
    void setDestination(int destination) override { SetDestination(destination); }
    bool saveSettings() override { return Initialized && SaveSettings(); }
    void editorClosed() override { ApplySkin(); }
    void commandEnded() override { ScheduleMemoryTrim(); }
    void bringForward() override { activateWindow(); }
    void openSettings(QWidget* over) override { OpenSettings(false, over); }
    void openHelp() override { MenuHelpClick(); }
    void openAbout() override { AboutMenuClick(); }

    // A window of the panel's menus: busy while it is up, with a taskbar button of its own
    // when the panel was idle.
    void RunOwnWindow(const std::function<void(QWidget* owner)>& run);
    // The monitor that shows the panel.
    QRect PanelMonitor() const;

    platform::Platform& platform_;
    StartOptions options_;
    SettingsFolders folders_;
    TProgramSettings settings_;
    DialogPrompts prompts_;
    CaptureSession session_;
    int WindowsVersion = -1;
    int PanelWidth = 213;
    bool Initialized = false;
    bool destroyed_ = false;
    bool silentStart_ = false;
    bool startUpTimerDone_ = false;
    QDateTime LastSessionSave;
    DroppedPicture dropped_;
    QPoint dragOrigin_;
    bool TitleDragging = false;

    PanelHotkeys hotkeys_;
    QTimer StartUpTimer;
    QTimer MinimizeRAMTimer;
    // Opens a dropped file once the drag has finished.
    QTimer dropTimer_;

    QWidget* Panel1 = nullptr;
    QLabel* TitleImage = nullptr;
    QToolButton* BntMinimize = nullptr;
    QToolButton* BntClose = nullptr;
    QToolBar* Toolbar = nullptr;
    QToolButton* OutputList = nullptr;
    QToolButton* BntSettings = nullptr;
    std::array<QAction*, kCaptureCommands.size()> captureActions_ = {};
    QAction* BntMagnifier = nullptr;
    QAction* BntPicker = nullptr;
    PanelMenus* menus_ = nullptr;
    std::unique_ptr<PanelTray> tray_;
};

} // namespace kvc
