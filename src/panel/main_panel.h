#pragma once
// The capture panel: the program's main window, a small floating strip with the capture
// commands, and the tray icon with the same commands. It owns the settings of the run, runs the
// start-up sequence when it is created, and hands its commands to the capture session.

#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "capture/capture_commands.h"
#include "hotkey_rules.h"
#include "output/dispatch.h"
#include "platform/platform.h"
#include "session/capture_session.h"
#include "session/panel_side.h"
#include "session/prompts.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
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
    QMenu* trayMenu() const { return TrayMenu; }

    // A request from a second start. Only "Show Me" does anything, and only once the panel
    // has finished starting and is out of sight: hidden to the tray, or minimised where the
    // desktop has no tray.
    void HandleActivation(const QString& text);

    void TrayToggle();
    void ShowPanel();

    // Records the panel position into the settings and writes the settings file.
    bool SaveSettings();
    // The session is ending: save now; the close that follows does not save again.
    void SessionEndSave();

    // ---- captures, run by the session
    void RunCapture(CaptureMode mode, bool fromTray, CaptureRequest request = {});
    // A picture captured but not delivered (its file could not be written): the reason is
    // shown and the picture opens in an editor, modally, as after any failed delivery.
    void ShowUndeliveredCapture(const QImage& picture, const QString& reason) {
        session_.ShowUndeliveredCapture(picture, reason);
    }

    // ---- screen tools over the frozen desktop, run by the session. `respond` answers a
    // command that asked.
    void MagnifierMenuClick(platform::InstanceChannel::Responder respond = nullptr) {
        session_.Magnifier(std::move(respond));
    }
    // `showResult` opens the result dialog after the pick; without it the colour only goes to
    // `respond` (the command line prints it).
    void PickColorMenuClick(bool showResult = true,
                            platform::InstanceChannel::Responder respond = nullptr) {
        session_.PickColour(showResult, std::move(respond));
    }
    using LoadedAnswer = CaptureSession::LoadedAnswer;
    // The full-screen viewer for a picture file; false when it is no picture (the user was told).
    bool ViewFile(const QString& path, const LoadedAnswer& loaded = nullptr) {
        return session_.ViewFile(path, loaded);
    }
    // The help window and the about box.
    void MenuHelpClick();
    void AboutMenuClick();
    // Opens a picture file in an editor shown modally. False when it cannot be read.
    bool OpenFileInEditor(const QString& path, const QByteArray& data = QByteArray(),
                          const LoadedAnswer& loaded = nullptr) {
        return session_.OpenFileInEditor(path, data, loaded);
    }
    // A file dropped on the panel: its bytes are kept when it was written moments ago, and it
    // opens in the editor once the drag has finished.
    void DropFile(const QString& path);
    // A dropped file waits to be opened.
    bool dropPending() const { return FullPreviewTimer.isActive() || !DroppedFile.isEmpty(); }

    // The caption settings dialog of the panel's menus.
    void CaptionMenuClick();
    // The edge effects settings of the panel's menus.
    void EffectsMenuClick();

    // ---- hotkeys
    // Registers all eight hotkeys from the settings; with `reportConflicts` the ones another
    // program holds are listed in one message.
    void RegisterHotkeys(bool reportConflicts);
    void UnregisterHotkeys();
    bool hotkeyRegistered(int n) const { return HotkeyIds[n - 1] != 0; }
    int pendingHotkey() const { return PendingHotkey; }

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
    void BuildTray();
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
    void LetMenuVanish();
    void TrayCommand(const std::function<void()>& run);
    void OpenFileMenuClick();
    void ToAutoSaveMenuClick();
    void FullPreviewTimerTimer();
    void OpenDroppedInEditor();
    // Shows one of the panel's modal dialogs, the panel busy meanwhile.
    void RunPanelDialog(const std::function<void(QWidget* owner)>& run);
    void HotkeyPressed(int id);
    void HotkeyLost(int id);
    void CaptureTimerTimer();
    void RunHotkeyCommand(int n);
    void ShowHotkeysInHintsAndTray();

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
    void CentreLikeTheDialogs(QWidget& dialog);
    // The folder of e-mail attachments; its old files are purged at start and at exit.
    QString EmailFolder() const;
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
    QString DroppedFile;
    QByteArray DroppedFileData;
    qint64 DroppedFileSize = 0;
    QDateTime DroppedFileTime;
    QPoint dragOrigin_;
    bool TitleDragging = false;

    // Hotkey n is registered under the platform id n while HotkeyIds[n - 1] is non-zero.
    std::array<int, kHotkeyCount> HotkeyIds = {};
    int PendingHotkey = 0;
    bool captureTimerRunning_ = false;
    QTimer CaptureTimer;
    QTimer StartUpTimer;
    QTimer MinimizeRAMTimer;
    QTimer FullPreviewTimer;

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
    std::array<QAction*, kDestinations.size()> destinationActions_ = {};
    std::array<QAction*, kDestinations.size()> destinationPopups_ = {};
    QActionGroup* destinationGroup_ = nullptr;
    QAction* IncludeMouseMenu = nullptr;
    QAction* IncludeMousePopup = nullptr;
    QAction* MagnifierMenu = nullptr;
    QAction* MenuHelp = nullptr;
    QAction* PickColorMenu = nullptr;
    QAction* skinActions_[4] = {};
    QMenu* TrayMenu = nullptr;
    QAction* MinimizeMenu = nullptr;
    std::array<QAction*, kCaptureCommands.size()> trayCaptures_ = {};
    QAction* OpenFile1 = nullptr;
    QAction* ScreenMagnifier1 = nullptr;
    QAction* PickScreenColor1 = nullptr;
    QAction* Settings1 = nullptr;
    QAction* CaptionMenu = nullptr;
    QAction* EffectsMenu = nullptr;
    QAction* EffectsPopup = nullptr;
    QAction* CaptionPopup = nullptr;
    QAction* SettingsMenu = nullptr;
    QMenu* OutputDestination1 = nullptr;
    std::unique_ptr<QSystemTrayIcon> CoolTrayIcon1;
};

} // namespace kvc
