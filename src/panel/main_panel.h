#pragma once
// The capture panel: the program's main window, a small floating strip with the capture
// commands, and the tray icon with the same commands. It owns the settings of the run, runs the
// start-up sequence when it is created, and drives the capture pipeline.

#include "base/capture_shape.h"
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "capture/capture_pipeline.h"
#include "effects/post_processing.h"
#include "platform/platform.h"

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

struct DeliveryOutcome;
struct ShapedCapture;
struct EditorContext;
class TMainWin;

struct StartOptions {
    QStringList arguments; // the command line after the program name
    QString configDirOverride;
    QString programFolder;  // folder of the executable
    QString userConfigHome; // per-user configuration folder
    bool headless = false;  // a one-command process: no tray, never shown
};

inline const QString kActivationText = QStringLiteral("Show Me");
constexpr int kPanelHeight = 52;

// A capture asked for from outside the panel (the command line of a later start).
struct CaptureRequest {
    std::optional<int> destination; // 0 editor .. 4 printer; none: the setting
    QString outputFile;             // write here instead of dispatching
    double delaySeconds = -1;
    std::function<void(const platform::InstanceReply&)> respond;
};

class TMainPanel : public QWidget {
    Q_OBJECT
public:
    TMainPanel(platform::Platform& platform, StartOptions options);
    ~TMainPanel() override;

    TProgramSettings& settings() { return settings_; }
    const SettingsFolders& folders() const { return folders_; }
    bool initialized() const { return Initialized; }
    bool busy() const { return Busy; }
    bool startedSilently() const { return silentStart_; }
    CaptureShapeState& shapeState() { return shape_; }
    TMainWin* captureEditor() const { return CaptureEditor.get(); }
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

    // ---- capture pipeline
    void RunCapture(CaptureMode mode, bool fromTray, CaptureRequest request = {});
    // Says what this desktop cannot capture before anything happens: a window capture where
    // no window geometry is known turns into a rectangle capture if the user wants it. False
    // when the capture does not take place (the request answered).
    bool AdaptToDesktop(CaptureMode& mode, CaptureRequest& request);
    // A picture captured but not delivered (its file could not be written): the reason is
    // shown and the picture opens in an editor, modally, as after any failed delivery.
    void ShowUndeliveredCapture(const QImage& picture, const QString& reason);

    // ---- screen tools over the frozen desktop. `respond` answers a command that asked.
    void MagnifierMenuClick(platform::InstanceChannel::Responder respond = nullptr);
    // `showResult` opens the result dialog after the pick; without it the colour only goes to
    // `respond` (the command line prints it).
    void PickColorMenuClick(bool showResult = true,
                            platform::InstanceChannel::Responder respond = nullptr);
    // The picker in pick-only mode, for the canvas dialog; no value when nothing was picked.
    std::optional<QRgb> PickScreenColour();
    // Told whether a file was read as a picture, as soon as that is known and before its window
    // waits for the user.
    using LoadedAnswer = std::function<void(bool loaded)>;
    // The full-screen viewer for a picture file; false when it is no picture (the user was told).
    bool ViewFile(const QString& path, const LoadedAnswer& loaded = nullptr);
    bool ShowDroppedFullScreen(const QString& path, const QByteArray& data,
                               const LoadedAnswer& loaded = nullptr);
    // The help window and the about box.
    void MenuHelpClick();
    void AboutMenuClick();
    // Opens a picture file in an editor shown modally. False when it cannot be read.
    bool OpenFileInEditor(const QString& path, const QByteArray& data = QByteArray(),
                          const LoadedAnswer& loaded = nullptr);
    // A file dropped on the panel: its bytes are kept when it was written moments ago, and it
    // opens in the editor once the drag has finished.
    void DropFile(const QString& path);
    // A dropped file waits to be opened.
    bool dropPending() const { return FullPreviewTimer.isActive() || !DroppedFile.isEmpty(); }

    // ---- post-processing shared with the overlays and the editor. Each does its work only when
    // its setting is on or `force` is set; the caption dialog and the renderers join them with
    // the caption and edge-effect parts of the program.
    // `overlay`: the capture overlay the question is asked over, if any.
    void AskCaptionText(bool ownTaskbarButton, bool force, QWidget* overlay = nullptr);
    // Asks for a caption and stamps it on the picture; false when the user cancelled.
    bool StampCaption(QImage& picture);
    // The caption settings dialog of the panel's menus.
    void CaptionMenuClick();
    // The edge effects settings of the panel's menus.
    void EffectsMenuClick();
    // The editor's edge command: the settings in editor mode, then the effects on `picture`.
    // False when nothing is to be applied.
    bool EdgeEffectsForEditor(QImage& picture);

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

    // Pipeline steps.
    void HidePanelForCapture();
    // A command pressed while the editor holds a capture: the editor comes to the front with
    // the busy message (once; a second press while it is open does nothing).
    void ShowBusyEditor();
    // A window of the panel's menus: busy while it is up, with a taskbar button of its own
    // when the panel was idle.
    void RunOwnWindow(const std::function<void(QWidget* owner)>& run);
    void CentreLikeTheDialogs(QWidget& dialog);
    // The folder of e-mail attachments; its old files are purged at start and at exit.
    QString EmailFolder() const;
    // The frame of a screen tool: busy, the panel hidden, the desktop frozen, `tool` run on the
    // frozen picture, and back. False when it could not run (busy, unreadable screen), which
    // `respond` is told.
    bool RunScreenTool(const platform::InstanceChannel::Responder& respond,
                       const std::function<void(const QImage& frozen)>& tool);
    void WaitCaptureDelay(double seconds);
    void FinishCapture(CaptureRequest& request);
    void EditorTimerTimer(CaptureRequest& request);
    DeliveryOutcome Deliver(CaptureRequest& request);
    void DeliverFailed(const QString& error);
    void ShowEditorModal();
    void RestorePreviousForeground();
    void TakeForeground();
    std::optional<QImage> RunOverlay(CaptureMode mode);
    // Records a closed overlay without a result as the user's cancel.
    std::optional<QImage> Overlaid(std::optional<QImage> result);
    // The monitor that shows the panel.
    QRect PanelMonitor() const;
    // Records a shaped capture's outline for the editor and returns its picture.
    std::optional<QImage> AdoptShape(const std::optional<ShapedCapture>& capture);
    void PlayCaptureSound();
    EditorContext& editorContext();
    std::unique_ptr<TMainWin> NewEditor();

    platform::Platform& platform_;
    StartOptions options_;
    SettingsFolders folders_;
    TProgramSettings settings_;
    std::unique_ptr<EditorContext> editorContext_;
    int WindowsVersion = -1;
    int PanelWidth = 213;
    bool Initialized = false;
    bool Busy = false;
    bool PanelWasVisible = false;
    bool ForegroundTakeover = false;
    bool OutputFolderOpened = false;
    bool BusyMessageShown = false;
    bool dispatching_ = false;
    // What became of the last grab: a picture, the user's cancel, or an unreadable screen.
    // Refused: the capture could not be made, for the reason in captureProblem_.
    enum class ShotStatus { Taken, Cancelled, ScreenUnreadable, Refused };
    ShotStatus shotStatus_ = ShotStatus::Taken;
    QString captureNotice_; // shown in the editor's status bar with the capture
    // Why a capture is incomplete or missing; the command that asked for it fails with it.
    QString captureProblem_;
    platform::WindowId PreviousForeground = platform::kNoWindow;
    std::unique_ptr<TMainWin> CaptureEditor;
    CaptureShapeState shape_;
    // The edge effects and caption band every capture goes through.
    CapturePostProcessing postProcessing_{settings_, shape_, *platform_.shell};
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
    int HotkeyIds[8] = {};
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
    QAction* captureActions_[6] = {};
    QAction* BntMagnifier = nullptr;
    QAction* BntPicker = nullptr;
    QAction* destinationActions_[5] = {};
    QAction* destinationPopups_[5] = {};
    QActionGroup* destinationGroup_ = nullptr;
    QAction* IncludeMouseMenu = nullptr;
    QAction* IncludeMousePopup = nullptr;
    QAction* MagnifierMenu = nullptr;
    QAction* MenuHelp = nullptr;
    QAction* PickColorMenu = nullptr;
    QAction* skinActions_[4] = {};
    QMenu* TrayMenu = nullptr;
    QAction* MinimizeMenu = nullptr;
    QAction* trayCaptures_[6] = {};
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
