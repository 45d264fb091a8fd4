/*
 * Builds and runs the capture panel, the small frameless, always-on-top strip that is the
 * program's main window. The constructor builds the widgets, menus and tray, then FormCreate loads
 * the settings, places the panel, registers the hotkeys and may start silently. The panel hands
 * captures, the screen tools and dropped files to the capture session, which calls back through
 * PanelSide to hide, show or save. Settings live in settings_ and are written by SaveSettings: on
 * destination changes once Initialized, when the session ends, and in FormDestroy unless a
 * session-end save happened within 30 seconds.
 */
#include "main_panel.h"

#include "capture/capture_commands.h"

#include "output/email_attachment.h"

#include "forms/help_about.h"
#include "forms/settings_win.h"
#include "hotkey_rules.h"

#include "panel_art.h"
#include "panel_menus.h"
#include "panel_rules.h"

#include "base/custom_cursors.h"
#include "base/log_categories.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "editor/main_win.h"
#include "output/dispatch.h"
#include "platform/file_access.h"
#include "platform/file_names.h"

#include "platform/process.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvc {

namespace {

// How long after the start the leftovers of saves ended half-way are swept.
constexpr int kLeftoverSweepDelayMs = 3000;

} // namespace

// =================================================================== construction

TMainPanel::TMainPanel(platform::Platform& platform, StartOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      platform_(platform), options_(std::move(options)), settings_(platform.desktop->screenDpi()),
      session_(platform, settings_, folders_, options_.programFolder, false, *this, prompts_),
      hotkeys_(
          platform, settings_, [this](int n) { RunHotkeyCommand(n); }, [this] { ShowHotkeys(); }) {
    // Style sheet selectors in SkinStyleSheet match this name and the names of Panel1 and
    // TitleImage, so renaming any of them drops its skin colours.
    setObjectName(QStringLiteral("KorvelantScreenCapturePanel"));
    setWindowTitle(texts::ProgramTitle());
    setWindowIcon(MakePanelIcon(PanelIcon::Program));
    setAcceptDrops(true);
    QFont font(tr("細明體"));
    font.setPixelSize(12);
    setFont(font);
    // All three timers fire once per start(); restarting one before it fires only pushes its
    // moment back.
    for (QTimer* t : {&StartUpTimer, &MinimizeRAMTimer, &dropTimer_})
        t->setSingleShot(true);
    StartUpTimer.setInterval(30);
    MinimizeRAMTimer.setInterval(2000);
    dropTimer_.setInterval(50); // the drag finishes first
    connect(&StartUpTimer, &QTimer::timeout, this, &TMainPanel::StartUpTimerTimer);
    // The trim two seconds after a command or a change of visibility is skipped while the session
    // is busy, so a running capture is not trimmed.
    connect(&MinimizeRAMTimer, &QTimer::timeout, this, [this] {
        if (!session_.busy())
            platform::TrimWorkingSet();
    });
    connect(&dropTimer_, &QTimer::timeout, this, [this] {
        session_.OpenDropped(dropped_);
        dropped_ = {};
    });
    // The clock replaces the session's own only when both of its functions are given; a
    // half-filled clock is ignored.
    if (options_.clock.nowMs && options_.clock.sleep)
        session_.setClock(options_.clock);
    BuildUi();
    BuildMenus();
    // Closing from the tray shuts the editor first, so the panel's close never leaves an editor
    // behind.
    tray_ = std::make_unique<PanelTray>(
        *this, menus_->trayRepeats(captureActions_), [this] { TrayToggle(); },
        [this] {
            session_.CloseEditor();
            close();
        });
    connect(tray_->menu(), &QMenu::aboutToShow, this, &TMainPanel::RefreshMenuStates);
    FormCreate();
}

TMainPanel::~TMainPanel() {
    // FormDestroy is guarded by destroyed_, so calling it here as well as elsewhere saves and
    // unregisters at most once.
    FormDestroy();
    PurgeOldAttachments(AttachmentFolder(folders_.settingsFolder), QDateTime::currentDateTime());
}

void TMainPanel::BuildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(22);
    Panel1->setAttribute(Qt::WA_StyledBackground);
    auto* title = new QHBoxLayout(Panel1);
    title->setContentsMargins(0, 2, 2, 2);
    title->setSpacing(0);
    TitleImage = new QLabel(texts::ProgramTitle(), Panel1);
    TitleImage->setObjectName(QStringLiteral("TitleImage"));
    // Mouse presses, moves and releases on the title label go to eventFilter, which drags the
    // frameless panel.
    TitleImage->installEventFilter(this);
    title->addWidget(TitleImage, 1);
    auto titleButton = [this](PanelIcon icon, const QString& hint) {
        auto* b = new QToolButton(Panel1);
        b->setIcon(MakePanelIcon(icon));
        b->setFixedSize(18, 18);
        b->setAutoRaise(true);
        b->setToolTip(hint);
        return b;
    };
    BntMinimize = titleButton(PanelIcon::Minimize, tr("最小化"));
    BntClose = titleButton(PanelIcon::Close, tr("離開"));
    title->addWidget(BntMinimize);
    title->addWidget(BntClose);
    connect(BntMinimize, &QToolButton::clicked, this, &TMainPanel::BntMinimizeClick);
    connect(BntClose, &QToolButton::clicked, this, [this] {
        // With CloseButtonOnly the close button minimises, and ApplyCloseButtonRole hides the
        // minimise button and retitles this one.
        if (settings_.CloseButtonOnly)
            BntMinimizeClick();
        else
            close();
    });
    layout->addWidget(Panel1);

    Toolbar = new QToolBar(this);
    Toolbar->setIconSize(QSize(18, 18));
    Toolbar->setFixedHeight(26);
    // captureActions_[i] belongs to kCaptureCommands[i]; ShowHotkeys and the tray's repeats read
    // the actions in this order.
    for (size_t i = 0; i < kCaptureCommands.size(); ++i) {
        const CaptureCommandInfo& c = kCaptureCommands[i];
        captureActions_[i] = Toolbar->addAction(MakePanelIcon(c.icon), CaptureCaption(c.mode));
        connect(captureActions_[i], &QAction::triggered, this,
                [this, mode = c.mode] { RunCapture(mode); });
    }
    BntMagnifier = Toolbar->addAction(MakePanelIcon(PanelIcon::Magnifier), tr("螢幕放大鏡"));
    BntPicker = Toolbar->addAction(MakePanelIcon(PanelIcon::Picker), tr("螢幕取色器"));
    connect(BntMagnifier, &QAction::triggered, this, [this] { session_.Magnifier(); });
    connect(BntPicker, &QAction::triggered, this, [this] { session_.PickColour(); });
    Toolbar->addSeparator();
    OutputList = new QToolButton(Toolbar);
    OutputList->setPopupMode(QToolButton::InstantPopup);
    Toolbar->addWidget(OutputList);
    Toolbar->addSeparator();
    BntSettings = new QToolButton(Toolbar);
    BntSettings->setIcon(MakePanelIcon(PanelIcon::Settings));
    BntSettings->setToolTip(tr("設定"));
    BntSettings->setPopupMode(QToolButton::InstantPopup);
    Toolbar->addWidget(BntSettings);
    layout->addWidget(Toolbar);
}

void TMainPanel::BuildMenus() {
    PanelMenus::Commands c;
    c.destination = [this](int d) {
        // Destination 3 is automatic saving, which needs a usable output folder and so goes
        // through its own check; every other index is set at once.
        if (d == 3)
            ToAutoSaveMenuClick();
        else
            SetDestination(d);
    };
    c.effects = [this] { EffectsMenuClick(); };
    c.caption = [this] { CaptionMenuClick(); };
    c.includeMouse = [this](bool on) { settings_.DisplayMouseCursor = on; };
    c.beforeShow = [this] { RefreshMenuStates(); };
    c.settings = [this] { OpenSettings(false); };
    c.help = [this] { MenuHelpClick(); };
    c.openFile = [this] { session_.OpenFileByDialog(); };
    c.magnifier = [this] { session_.Magnifier(); };
    c.picker = [this] { session_.PickColour(); };
    // A new skin is applied and written at once instead of waiting for the next save.
    c.skin = [this](int skin) {
        settings_.SkinNO = skin;
        ApplySkin();
        SaveSettings();
    };
    c.about = [this] { AboutMenuClick(); };
    c.exit = [this] { close(); };
    menus_ = new PanelMenus(*OutputList, *BntSettings, std::move(c));
}

// =================================================================== start-up

void TMainPanel::FormCreate() {
    // Every step runs even when one before it failed; the panel must always come up.
    auto step = [](auto&& f) {
        // A failing step is logged and the next step still runs, so a broken settings file or
        // hotkey does not stop the panel from appearing.
        try {
            f();
        } catch (...) {
            LogLeftOut("a step of the start failed:");
        }
    };
    // While Initialized is false, UpdateDestinationUI and the session's saveSettings do not write
    // the settings file, so nothing is saved before the settings are loaded.
    Initialized = false;
    step([&] { WindowsVersion = GetWindowsVersionCode(); });
    step([&] {
        folders_ = ChooseSettingsFolder(options_.programFolder, options_.userConfigHome,
                                        options_.configDirOverride);
        // The settings folder is chosen before loading, because every later save and the
        // attachment purge use folders_.
        settings_ =
            LoadSettings(folders_, platform_.desktop->screenDpi(), IsOldWindows(WindowsVersion));
    });
    step([&] {
        ApplySkin();
        UpdateDestinationUI();
    });
    // This sets PanelWidth, which PlacePanel and the end of a silent start rely on, so it comes
    // before both.
    step([&] { LayoutPanelButtons(); });
    step([&] {
        // A stored destination outside the table falls back to 0 before the menus show it.
        if (settings_.CaptureDestination < 0 ||
            settings_.CaptureDestination >= int(kDestinations.size()))
            settings_.CaptureDestination = 0;
        UpdateDestinationUI();
    });
    step([&] { PlacePanel(); });
    step([&] {
        NormalizeStoredHotkeys(settings_);
        // Stored hotkeys are normalised first, so registration sees them in one form; true makes
        // registration report failures.
        hotkeys_.registerAll(true);
    });
    step([&] {
        if (settings_.MinimizeAtStartUp || IsSilentStartArgument(options_.arguments))
            StartSilently();
    });
    step([&] {
        LoadCustomCursors();
        ApplyCloseButtonRole();
    });
    step([&] {
        PurgeOldAttachments(AttachmentFolder(folders_.settingsFolder),
                            QDateTime::currentDateTime());
    });
    step([&] {
        // Saves ended half-way by a killed program leave their unfinished files where it saves;
        // swept once the panel is up, off the way of the start.
        QTimer::singleShot(kLeftoverSweepDelayMs, this, [this] {
            // Folders never set are skipped; the others are swept once, three seconds after the
            // start.
            for (const QString& folder :
                 {folders_.settingsFolder, settings_.AutoOutputFolder, settings_.lastSaveAsPath})
                if (!folder.isEmpty())
                    platform::RemoveUnfinishedSaves(QFile::encodeName(folder).toStdString());
            platform::RemoveOldAliases();
        });
    });
    step([&] {
        // When the desktop session ends, the settings are saved here and the time recorded, so
        // FormDestroy does not save a second time.
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SessionEndSave(); });
    });
    Initialized = true;
}

void TMainPanel::LayoutPanelButtons() {
    BntMagnifier->setVisible(settings_.IncludeMagnifier);
    BntPicker->setVisible(settings_.IncludePicker);
    menus_->showToolsOutOfToolbar(!settings_.IncludeMagnifier, !settings_.IncludePicker);
    // The width depends on which screen tools stay on the toolbar; the height is fixed.
    PanelWidth = PanelWidthFor(settings_.IncludeMagnifier, settings_.IncludePicker);
    setFixedSize(PanelWidth, kPanelHeight);
}

void TMainPanel::ApplySkin() {
    setStyleSheet(SkinStyleSheet(settings_.SkinNO));
    menus_->showStates(settings_);
}

void TMainPanel::PlacePanel() {
    const QRect desk = platform_.desktop->virtualDesktop();
    // The first monitor is used, or the whole virtual desktop when the list of monitors is empty.
    move(PanelPlace(settings_, desk, platform_.desktop->monitors().value(0, desk), PanelWidth));
}

void TMainPanel::ApplyCloseButtonRole() {
    BntMinimize->setVisible(!settings_.CloseButtonOnly);
    BntClose->setToolTip(settings_.CloseButtonOnly ? tr("最小化") : tr("離開"));
}

void TMainPanel::StartSilently() {
    // Shown zero wide and fully transparent, then hidden to the tray 30 ms later.
    silentStart_ = true;
    // Opacity 0 and width 1 keep the window out of sight while show() still creates it;
    // StartUpTimerTimer restores both.
    setWindowOpacity(0.0);
    setFixedWidth(1);
    show();
    StartUpTimer.start();
}

void TMainPanel::FinishStart() {
    // Runs the end of the silent start at once instead of waiting for the timer; when no silent
    // start is pending it does nothing.
    if (StartUpTimer.isActive())
        StartUpTimerTimer();
}

void TMainPanel::StartUpTimerTimer() {
    // startUpTimerDone_ makes this run once, whether reached from the timer, from FinishStart or
    // after ShowPanel has already set it.
    if (startUpTimerDone_)
        return;
    startUpTimerDone_ = true;
    StartUpTimer.stop();
    setWindowOpacity(1.0);
    setFixedWidth(PanelWidth);
    if (tray_->hasIcon()) {
        if (isVisible())
            hide();
    } else {
        // No tray to start in (a desktop without one): the panel starts minimised, so that the
        // program is never running out of the user's sight and reach.
        showMinimized();
    }
    ScheduleMemoryTrim();
}

// =================================================================== visibility

void TMainPanel::HandleActivation(const QString& text) {
    if (!Initialized)
        return;
    // The text ends at its first NUL, as a C string would.
    const qsizetype nul = text.indexOf(QChar(0));
    // For example "Show Me" followed by a NUL and further characters is read as "Show Me".
    const QString request = nul < 0 ? text : text.left(nul);
    // A silent start that has not yet hidden its zero-wide, transparent panel is out of sight too.
    const bool inSight = isVisible() && !isMinimized() && startUpTimerDone_;
    if (request != kActivationText || inSight)
        return;
    // While a command runs, a second start brings the editor forward and leaves the panel as it
    // is.
    if (session_.busy())
        TrayToggle(); // brings the open editor forward instead
    else
        ShowPanel();
}

void TMainPanel::TrayToggle() {
    if (session_.busy()) {
        // Busy with no visible editor, the toggle does nothing at all.
        if (TMainWin* editor = session_.editor(); editor && editor->isVisible()) {
            editor->showNormal();
            editor->raise();
            editor->activateWindow();
        }
        return;
    }
    if (isVisible()) {
        // Without a tray to hide into, the panel minimises instead of vanishing.
        if (tray_->hasIcon())
            hide();
        else
            showMinimized();
        ScheduleMemoryTrim();
    } else {
        ShowPanel();
    }
}

void TMainPanel::ShowPanel() {
    // Showing ends any silent start still pending, so its timer cannot hide the panel again
    // afterwards.
    StartUpTimer.stop();
    startUpTimerDone_ = true;
    setWindowOpacity(1.0);
    setFixedWidth(PanelWidth);
    showNormal();
    if (tray_->hasIcon())
        platform_.windows->keepOffTaskbar(platform::WindowId(winId()));
    raise();
    activateWindow();
    ScheduleMemoryTrim();
}

void TMainPanel::BntMinimizeClick() {
    TrayToggle();
    // The tip is shown once: the flag is set here and written with the next save.
    if (!settings_.ShowMinizeTip && tray_->hasIcon()) {
        settings_.ShowMinizeTip = true;
        tray_->showMinimisedTip();
    }
}

void TMainPanel::RefreshMenuStates() {
    menus_->showStates(settings_);
    // Menus are refreshed just before they show, so their check marks follow settings changed
    // elsewhere, such as by hotkeys or the settings window.
    tray_->refresh(isVisible(), session_.busy());
}

void TMainPanel::ScheduleMemoryTrim() {
    // Memory is trimmed now and again two seconds later, after the hide or show has settled.
    platform::TrimWorkingSet();
    MinimizeRAMTimer.start();
}

// =================================================================== destination

void TMainPanel::SetDestination(int destination) {
    settings_.CaptureDestination = destination;
    UpdateDestinationUI();
}

void TMainPanel::UpdateDestinationUI() {
    // Automatic saving without a usable output folder falls back to destination 0, and that
    // fallback is what gets shown and saved.
    if (settings_.CaptureDestination == 3 && !AutoOutputFolderUsable(settings_.AutoOutputFolder))
        settings_.CaptureDestination = 0;
    // The clamp only protects the menu, icon and caption lookups; the stored value is left as it
    // is.
    const int d = std::clamp(settings_.CaptureDestination, 0, int(kDestinations.size()) - 1);
    menus_->showDestination(d);
    OutputList->setIcon(MakePanelIcon(DestinationIcon(d)));
    OutputList->setToolTip(tr("輸出 -> ") + DestinationCaption(d));
    if (Initialized)
        SaveSettings();
}

void TMainPanel::ToAutoSaveMenuClick() {
    if (!AutoOutputFolderUsable(settings_.AutoOutputFolder)) {
        prompts_.tell(Prompts::Kind::Information, this,
                      tr("用於“自動儲存”的輸出資料夾未指定或無效。\n\n請首先在“設定”中指定一個有"
                         "效的輸出資料夾。"));
        // The settings window opens with the focus on the output folder; the folder is then
        // checked again, because the user may close it without fixing it.
        OpenSettings(true);
        if (!AutoOutputFolderUsable(settings_.AutoOutputFolder)) {
            UpdateDestinationUI(); // the check mark stays where it was
            return;
        }
    }
    SetDestination(3);
}

// =================================================================== settings window

void TMainPanel::RunOwnWindow(const std::function<void(QWidget* owner)>& run) {
    // Busy while it is up; opened from an idle panel it gets a taskbar button of its own.
    BusyGuard guard(session_.busyState());
    try {
        // The owner is chosen from whether the panel was busy before the guard marked it busy:
        // idle gives no owner, busy gives the panel.
        run(guard.wasBusy() ? this : nullptr);
    } catch (...) {
        LogLeftOut("a window of the panel's menus failed:");
    }
}

void TMainPanel::MenuHelpClick() {
    // On the editor's monitor while an editor is open, else on the panel's.
    RunOwnWindow([this](QWidget* owner) {
        // The panel monitor's height is passed along to size the help window; links in it open
        // through the platform shell.
        ShowHelpWindow(
            settings_, options_.programFolder, PanelMonitor().height(),
            [this](const QString& path) { platform_.shell->openDocument(path); },
            session_.dialogMonitor(), owner);
    });
}

void TMainPanel::AboutMenuClick() {
    RunOwnWindow([this](QWidget* owner) {
        ShowAboutBox([this] { platform_.shell->openWebPage(texts::kHomePage); },
                     session_.dialogMonitor(), owner);
    });
}

void TMainPanel::RunPanelDialog(const std::function<void(QWidget* owner)>& run) {
    // The panel counts as busy while the dialog is up. Opened from an idle panel the dialog
    // belongs to it; over a running command (the editor) it stands on its own.
    BusyGuard guard(session_.busyState());
    try {
        // Here the rule is the reverse of RunOwnWindow: idle gives the panel as owner, busy gives
        // none.
        run(guard.wasBusy() ? nullptr : this);
    } catch (...) {
        // A dialog's own failure ends it; the panel stays usable.
        LogLeftOut("a dialog of the panel failed:");
    }
}

void TMainPanel::OpenSettings(bool focusOutputFolder, QWidget* over) {
    // The host lends the settings window the panel's settings and callbacks; it can drop and
    // re-register the hotkeys, rebuild the toolbar, retitle the close button, switch to the editor
    // destination and save.
    SettingsWinHost host(settings_, platform_);
    FillSessionParts(host, session_, PanelMonitor());
    host.unregisterHotkeys = [this] { hotkeys_.unregisterAll(); };
    host.registerHotkeys = [this](bool report) { hotkeys_.registerAll(report); };
    host.layoutPanelButtons = [this] { LayoutPanelButtons(); };
    host.applyCloseButtonRole = [this] { ApplyCloseButtonRole(); };
    host.switchDestinationToEditor = [this] { SetDestination(0); };
    host.saveSettings = [this] { return SaveSettings(); };
    RunPanelDialog([&](QWidget* owner) {
        // Over a window that stays on top (the viewer) the dialog belongs to it, or it would open
        // beneath it.
        TSettingsWin dialog(host, focusOutputFolder, over ? over : owner);
        // Only an ownerless dialog is made application modal, so it still blocks the panel and the
        // editor.
        if (!owner && !over)
            dialog.setWindowModality(Qt::ApplicationModal);
        ExecModalDialog(dialog);
    });
}

void TMainPanel::keyPressEvent(QKeyEvent* event) {
    // Only a bare F12 opens the settings; F12 with any modifier goes on to QWidget.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        OpenSettings(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

// =================================================================== files

void TMainPanel::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that DraggedFile turns into a path are accepted; everything else is refused while
    // the drag enters.
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (!DraggedFile(event->mimeData()).isEmpty()) {
        // The drop is always taken as a copy; the dragged file is never moved.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainPanel::dropEvent(QDropEvent* event) {
    const QString path = DraggedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFile(path);
}

void TMainPanel::DropFile(const QString& path) {
    // Drops are ignored while a command runs and for anything that is not a regular file, such as
    // a folder.
    if (session_.busy() || !QFileInfo(path).isFile())
        return;
    // A second drop within 50 ms replaces the first one and restarts the timer, so only the last
    // file opens.
    dropped_ = KeepDroppedPicture(path);
    dropTimer_.start();
}

// =================================================================== input

bool TMainPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TitleImage) {
        // Any mouse button starts the drag, and the press is consumed so the label does nothing
        // else with it.
        if (event->type() == QEvent::MouseButtonPress) {
            TitleDragging = true;
            dragOrigin_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && TitleDragging) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // The panel moves by the pointer's change since the last event; for example moving
            // from (100,50) to (104,48) shifts it by (4,-2).
            move(pos() + now - dragOrigin_);
            dragOrigin_ = now;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            TitleDragging = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// =================================================================== settings and closing

bool TMainPanel::SaveSettings() {
    // The normal geometry keeps the position of a minimised or hidden panel; geometry() is the
    // fallback when that is not valid.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QRect desk = platform_.desktop->virtualDesktop();
    settings_.LastDeskWidth = desk.width();
    settings_.LastDeskHeight = desk.height();
    settings_.LastMainX = normal.left();
    settings_.LastMainY = normal.top();
    // The result is the store's own success, which the settings window's host and the session's
    // saveSettings pass on.
    return kvc::SaveSettings(settings_, folders_);
}

void TMainPanel::SessionEndSave() {
    SaveSettings();
    LastSessionSave = QDateTime::currentDateTime();
}

void TMainPanel::closeEvent(QCloseEvent* event) {
    // Closing only hides the panel and tells listeners through closed(); saving and unregistering
    // the hotkeys wait for FormDestroy.
    hide();
    event->accept();
    Q_EMIT closed();
}

void TMainPanel::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    try {
        const bool savedRecently =
            LastSessionSave.isValid() &&
            std::abs(LastSessionSave.secsTo(QDateTime::currentDateTime())) <= 30;
        if (!savedRecently)
            SaveSettings();
        // Hotkeys are unregistered after the save, and still inside the try, so a failed save
        // skips the unregistering and only logs.
        hotkeys_.unregisterAll();
    } catch (...) {
        LogLeftOut("saving at the end failed:");
    }
}

} // namespace kvc
