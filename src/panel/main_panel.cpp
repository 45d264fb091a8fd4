#include "main_panel.h"

#include "capture/capture_commands.h"

#include "output/email_attachment.h"

#include "editor/editor_layout.h"
#include "forms/help_about.h"
#include "forms/settings_win.h"
#include "hotkey_rules.h"

#include "panel_art.h"
#include "panel_rules.h"

#include "base/custom_cursors.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "editor/main_win.h"
#include "output/dispatch.h"
#include "platform/file_access.h"
#include "platform/file_names.h"

#include "imaging/image_io.h"
#include "platform/process.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvc {

namespace {

// How long after the start the leftovers of saves ended half-way are swept.
constexpr int kLeftoverSweepDelayMs = 3000;

// The panel's pictures of the capture commands and the destinations, in their tables' order.
constexpr PanelIcon kCaptureIcons[kCaptureCommands.size()] = {
    PanelIcon::ActiveWindow, PanelIcon::WindowObject, PanelIcon::Rectangle,
    PanelIcon::Freehand,     PanelIcon::FullScreen,   PanelIcon::Scrolling};
constexpr PanelIcon kDestinationIcons[kDestinations.size()] = {
    PanelIcon::ToEditor, PanelIcon::ToClipboard, PanelIcon::ToSaveAs, PanelIcon::ToAutoSave,
    PanelIcon::ToPrinter};

const char* const kSkinNames[4] = {
    QT_TRANSLATE_NOOP("kvc::TMainPanel", "雅典"), QT_TRANSLATE_NOOP("kvc::TMainPanel", "藍色"),
    QT_TRANSLATE_NOOP("kvc::TMainPanel", "銀色"), QT_TRANSLATE_NOOP("kvc::TMainPanel", "黃色")};

} // namespace

// =================================================================== construction

TMainPanel::TMainPanel(platform::Platform& platform, StartOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      platform_(platform), options_(std::move(options)), settings_(platform.desktop->screenDpi()),
      session_(platform, settings_, folders_, options_.programFolder, false, *this, prompts_) {
    setObjectName(QStringLiteral("KorvelantScreenCapturePanel"));
    setWindowTitle(texts::ProgramTitle());
    setWindowIcon(MakePanelIcon(PanelIcon::Program));
    setAcceptDrops(true);
    QFont font(tr("細明體"));
    font.setPixelSize(12);
    setFont(font);
    for (QTimer* t : {&StartUpTimer, &MinimizeRAMTimer, &FullPreviewTimer, &CaptureTimer})
        t->setSingleShot(true);
    CaptureTimer.setInterval(30);
    connect(&CaptureTimer, &QTimer::timeout, this, &TMainPanel::CaptureTimerTimer);
    StartUpTimer.setInterval(30);
    MinimizeRAMTimer.setInterval(2000);
    FullPreviewTimer.setInterval(50);
    connect(&StartUpTimer, &QTimer::timeout, this, &TMainPanel::StartUpTimerTimer);
    connect(&MinimizeRAMTimer, &QTimer::timeout, this, [this] {
        if (!session_.busy())
            platform::TrimWorkingSet();
    });
    connect(&FullPreviewTimer, &QTimer::timeout, this, &TMainPanel::FullPreviewTimerTimer);
    if (options_.clock.nowMs && options_.clock.sleep)
        session_.setClock(options_.clock);
    BuildUi();
    BuildMenus();
    BuildTray();
    FormCreate();
}

TMainPanel::~TMainPanel() {
    FormDestroy();
    PurgeOldAttachments(EmailFolder(), QDateTime::currentDateTime());
}

QString TMainPanel::EmailFolder() const {
    // Where the e-mail dialog leaves attachments for the mail program (see TEmailWindow).
    return folders_.settingsFolder.isEmpty() ? QString()
                                             : folders_.settingsFolder + QStringLiteral("Email/");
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
        if (settings_.CloseButtonOnly)
            BntMinimizeClick();
        else
            close();
    });
    layout->addWidget(Panel1);

    Toolbar = new QToolBar(this);
    Toolbar->setIconSize(QSize(18, 18));
    Toolbar->setFixedHeight(26);
    for (size_t i = 0; i < kCaptureCommands.size(); ++i) {
        const CaptureCommandInfo& c = kCaptureCommands[i];
        captureActions_[i] =
            Toolbar->addAction(MakePanelIcon(kCaptureIcons[i]), CaptureCaption(c.mode));
        connect(captureActions_[i], &QAction::triggered, this,
                [this, mode = c.mode] { RunCapture(mode, false); });
    }
    BntMagnifier = Toolbar->addAction(MakePanelIcon(PanelIcon::Magnifier), tr("螢幕放大鏡"));
    BntPicker = Toolbar->addAction(MakePanelIcon(PanelIcon::Picker), tr("螢幕取色器"));
    connect(BntMagnifier, &QAction::triggered, this, [this] { MagnifierMenuClick(); });
    connect(BntPicker, &QAction::triggered, this, [this] { PickColorMenuClick(); });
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
    auto* output = new QMenu(OutputList);
    destinationGroup_ = new QActionGroup(this);
    for (int i = 0; i < int(kDestinations.size()); ++i) {
        destinationActions_[size_t(i)] =
            output->addAction(MakePanelIcon(kDestinationIcons[i]), DestinationCaption(i));
        destinationActions_[size_t(i)]->setCheckable(true);
        destinationGroup_->addAction(destinationActions_[size_t(i)]);
        connect(destinationActions_[size_t(i)], &QAction::triggered, this, [this, i] {
            if (i == 3)
                ToAutoSaveMenuClick();
            else
                SetDestination(i);
        });
    }
    output->addSeparator();
    EffectsMenu = output->addAction(tr("邊緣 / 水印"));
    EffectsMenu->setCheckable(true);
    connect(EffectsMenu, &QAction::triggered, this, [this] { EffectsMenuClick(); });
    CaptionMenu = output->addAction(tr("題注"));
    CaptionMenu->setCheckable(true);
    connect(CaptionMenu, &QAction::triggered, this, [this] { CaptionMenuClick(); });
    IncludeMouseMenu = output->addAction(tr("內含滑鼠"));
    IncludeMouseMenu->setCheckable(true);
    connect(IncludeMouseMenu, &QAction::triggered, this,
            [this](bool on) { settings_.DisplayMouseCursor = on; });
    connect(output, &QMenu::aboutToShow, this, &TMainPanel::RefreshMenuStates);
    OutputList->setMenu(output);

    auto* settingsMenu = new QMenu(BntSettings);
    SettingsMenu = settingsMenu->addAction(tr("設定"));
    QFont bold = SettingsMenu->font();
    bold.setBold(true);
    SettingsMenu->setFont(bold);
    connect(SettingsMenu, &QAction::triggered, this, [this] { OpenSettings(false); });
    settingsMenu->addSeparator();
    MenuHelp = settingsMenu->addAction(tr("幫助"));
    connect(MenuHelp, &QAction::triggered, this, [this] { MenuHelpClick(); });
    settingsMenu->addSeparator();
    connect(settingsMenu->addAction(tr("在編輯器中開啟檔案")), &QAction::triggered, this,
            &TMainPanel::OpenFileMenuClick);
    MagnifierMenu = settingsMenu->addAction(tr("螢幕放大鏡"));
    PickColorMenu = settingsMenu->addAction(tr("螢幕取色器"));
    connect(MagnifierMenu, &QAction::triggered, this, [this] { MagnifierMenuClick(); });
    connect(PickColorMenu, &QAction::triggered, this, [this] { PickColorMenuClick(); });
    settingsMenu->addSeparator();
    QMenu* skins = settingsMenu->addMenu(tr("面版"));
    auto* skinGroup = new QActionGroup(this);
    for (int i = 0; i < 4; ++i) {
        skinActions_[i] = skins->addAction(tr(kSkinNames[i]));
        skinActions_[i]->setCheckable(true);
        skinGroup->addAction(skinActions_[i]);
        connect(skinActions_[i], &QAction::triggered, this, [this, i] {
            settings_.SkinNO = i + 1;
            ApplySkin();
            SaveSettings();
        });
    }
    settingsMenu->addSeparator();
    connect(settingsMenu->addAction(tr("關於")), &QAction::triggered, this,
            [this] { AboutMenuClick(); });
    settingsMenu->addSeparator();
    connect(settingsMenu->addAction(tr("離開")), &QAction::triggered, this, &QWidget::close);
    BntSettings->setMenu(settingsMenu);
}

void TMainPanel::BuildTray() {
    TrayMenu = new QMenu(this);
    MinimizeMenu = TrayMenu->addAction(tr("最小化"));
    connect(MinimizeMenu, &QAction::triggered, this, &TMainPanel::TrayToggle);
    TrayMenu->addSeparator();
    for (size_t i = 0; i < kCaptureCommands.size(); ++i) {
        const CaptureCommandInfo& c = kCaptureCommands[i];
        trayCaptures_[i] =
            TrayMenu->addAction(MakePanelIcon(kCaptureIcons[i]), CaptureCaption(c.mode));
        connect(trayCaptures_[i], &QAction::triggered, this,
                [this, mode = c.mode] { RunCapture(mode, true); });
    }
    TrayMenu->addSeparator();
    OutputDestination1 = TrayMenu->addMenu(tr("輸出"));
    for (size_t i = 0; i < kDestinations.size(); ++i) {
        destinationPopups_[i] = OutputDestination1->addAction(DestinationCaption(int(i)));
        destinationPopups_[i]->setCheckable(true);
        connect(destinationPopups_[i], &QAction::triggered, destinationActions_[i],
                &QAction::trigger);
    }
    TrayMenu->addSeparator();
    EffectsPopup = TrayMenu->addAction(tr("邊緣 / 水印"));
    EffectsPopup->setCheckable(true);
    connect(EffectsPopup, &QAction::triggered, this,
            [this] { TrayCommand([this] { EffectsMenuClick(); }); });
    CaptionPopup = TrayMenu->addAction(tr("題注"));
    CaptionPopup->setCheckable(true);
    connect(CaptionPopup, &QAction::triggered, this,
            [this] { TrayCommand([this] { CaptionMenuClick(); }); });
    IncludeMousePopup = TrayMenu->addAction(tr("內含滑鼠"));
    IncludeMousePopup->setCheckable(true);
    connect(IncludeMousePopup, &QAction::triggered, IncludeMouseMenu, &QAction::trigger);
    TrayMenu->addSeparator();
    OpenFile1 = TrayMenu->addAction(tr("在編輯器中開啟檔案"));
    connect(OpenFile1, &QAction::triggered, this,
            [this] { TrayCommand([this] { OpenFileMenuClick(); }); });
    ScreenMagnifier1 = TrayMenu->addAction(tr("螢幕放大鏡"));
    PickScreenColor1 = TrayMenu->addAction(tr("螢幕取色器"));
    connect(ScreenMagnifier1, &QAction::triggered, this,
            [this] { TrayCommand([this] { MagnifierMenuClick(); }); });
    connect(PickScreenColor1, &QAction::triggered, this,
            [this] { TrayCommand([this] { PickColorMenuClick(); }); });
    TrayMenu->addSeparator();
    Settings1 = TrayMenu->addAction(tr("設定"));
    connect(Settings1, &QAction::triggered, this,
            [this] { TrayCommand([this] { OpenSettings(false); }); });
    connect(TrayMenu->addAction(tr("關於")), &QAction::triggered, this,
            [this] { TrayCommand([this] { AboutMenuClick(); }); });
    TrayMenu->addSeparator();
    connect(TrayMenu->addAction(tr("離開")), &QAction::triggered, this, [this] {
        session_.CloseEditor();
        close();
    });
    connect(TrayMenu, &QMenu::aboutToShow, this, &TMainPanel::RefreshMenuStates);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        CoolTrayIcon1 = std::make_unique<QSystemTrayIcon>(MakePanelIcon(PanelIcon::Program));
        CoolTrayIcon1->setToolTip(texts::ProgramTitle());
        CoolTrayIcon1->setContextMenu(TrayMenu);
        connect(CoolTrayIcon1.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    if (r == QSystemTrayIcon::Trigger)
                        TrayToggle();
                });
        CoolTrayIcon1->show();
    }
}

// =================================================================== start-up

void TMainPanel::FormCreate() {
    // Every step runs even when one before it failed; the panel must always come up.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    Initialized = false;
    step([&] { WindowsVersion = GetWindowsVersionCode(); });
    step([&] {
        folders_ = ChooseSettingsFolder(options_.programFolder, options_.userConfigHome,
                                        options_.configDirOverride);
        settings_ =
            LoadSettings(folders_, platform_.desktop->screenDpi(), IsOldWindows(WindowsVersion));
    });
    step([&] {
        ApplySkin();
        UpdateDestinationUI();
    });
    step([&] { LayoutPanelButtons(); });
    step([&] {
        if (settings_.CaptureDestination < 0 ||
            settings_.CaptureDestination >= int(kDestinations.size()))
            settings_.CaptureDestination = 0;
        UpdateDestinationUI();
    });
    step([&] { PlacePanel(); });
    step([&] {
        NormalizeStoredHotkeys(settings_);
        RegisterHotkeys(true);
    });
    step([&] {
        if (settings_.MinimizeAtStartUp || IsSilentStartArgument(options_.arguments))
            StartSilently();
    });
    step([&] {
        LoadCustomCursors();
        ApplyCloseButtonRole();
    });
    step([&] { PurgeOldAttachments(EmailFolder(), QDateTime::currentDateTime()); });
    step([&] {
        // Saves ended half-way by a killed program leave their unfinished files where it saves;
        // swept once the panel is up, off the way of the start.
        QTimer::singleShot(kLeftoverSweepDelayMs, this, [this] {
            for (const QString& folder :
                 {folders_.settingsFolder, settings_.AutoOutputFolder, settings_.lastSaveAsPath})
                if (!folder.isEmpty())
                    platform::RemoveUnfinishedSaves(QFile::encodeName(folder).toStdString());
            platform::RemoveOldAliases();
        });
    });
    step([&] {
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SessionEndSave(); });
    });
    Initialized = true;
}

void TMainPanel::LayoutPanelButtons() {
    BntMagnifier->setVisible(settings_.IncludeMagnifier);
    BntPicker->setVisible(settings_.IncludePicker);
    MagnifierMenu->setVisible(!settings_.IncludeMagnifier);
    PickColorMenu->setVisible(!settings_.IncludePicker);
    PanelWidth = PanelWidthFor(settings_.IncludeMagnifier, settings_.IncludePicker);
    setFixedSize(PanelWidth, kPanelHeight);
}

void TMainPanel::ApplySkin() {
    setStyleSheet(SkinStyleSheet(settings_.SkinNO));
    for (int i = 0; i < 4; ++i)
        skinActions_[i]->setChecked(settings_.SkinNO == i + 1);
}

void TMainPanel::PlacePanel() {
    const QRect desk = platform_.desktop->virtualDesktop();
    move(PanelPlace(settings_, desk, platform_.desktop->monitors().value(0, desk), PanelWidth));
}

void TMainPanel::ApplyCloseButtonRole() {
    BntMinimize->setVisible(!settings_.CloseButtonOnly);
    BntClose->setToolTip(settings_.CloseButtonOnly ? tr("最小化") : tr("離開"));
}

void TMainPanel::StartSilently() {
    // Shown zero wide and fully transparent, then hidden to the tray 30 ms later.
    silentStart_ = true;
    setWindowOpacity(0.0);
    setFixedWidth(1);
    show();
    StartUpTimer.start();
}

void TMainPanel::StartUpTimerTimer() {
    if (startUpTimerDone_)
        return;
    startUpTimerDone_ = true;
    StartUpTimer.stop();
    setWindowOpacity(1.0);
    setFixedWidth(PanelWidth);
    if (CoolTrayIcon1) {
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
    const QString request = nul < 0 ? text : text.left(nul);
    // A silent start that has not yet hidden its zero-wide, transparent panel is out of sight too.
    const bool inSight = isVisible() && !isMinimized() && startUpTimerDone_;
    if (request != kActivationText || inSight)
        return;
    if (session_.busy())
        TrayToggle(); // brings the open editor forward instead
    else
        ShowPanel();
}

void TMainPanel::TrayToggle() {
    if (session_.busy()) {
        if (TMainWin* editor = session_.editor(); editor && editor->isVisible()) {
            editor->showNormal();
            editor->raise();
            editor->activateWindow();
        }
        return;
    }
    if (isVisible()) {
        // Without a tray to hide into, the panel minimises instead of vanishing.
        if (CoolTrayIcon1)
            hide();
        else
            showMinimized();
        ScheduleMemoryTrim();
    } else {
        ShowPanel();
    }
}

void TMainPanel::ShowPanel() {
    StartUpTimer.stop();
    startUpTimerDone_ = true;
    setWindowOpacity(1.0);
    setFixedWidth(PanelWidth);
    showNormal();
    if (CoolTrayIcon1)
        platform_.windows->keepOffTaskbar(platform::WindowId(winId()));
    raise();
    activateWindow();
    ScheduleMemoryTrim();
}

void TMainPanel::BntMinimizeClick() {
    TrayToggle();
    if (!settings_.ShowMinizeTip && CoolTrayIcon1) {
        settings_.ShowMinizeTip = true;
        CoolTrayIcon1->showMessage(
            tr("Korvelant Capture 已最小化。"),
            tr("要再次顯示擷取面板，在此圖示上點擊。\n要終止程式，在此圖示上右擊並選取 "
               "\"離開\"。"),
            QSystemTrayIcon::NoIcon, 15000);
    }
}

void TMainPanel::RefreshMenuStates() {
    IncludeMouseMenu->setChecked(settings_.DisplayMouseCursor);
    IncludeMousePopup->setChecked(settings_.DisplayMouseCursor);
    CaptionMenu->setChecked(settings_.UseCaption);
    const bool effects = settings_.UseEffects && (settings_.UseDropShadow ||
                                                  settings_.UseTornEdge || settings_.UseWatermark);
    EffectsMenu->setChecked(effects);
    EffectsPopup->setChecked(effects);
    CaptionPopup->setChecked(settings_.UseCaption);
    MinimizeMenu->setText(isVisible() ? tr("最小化") : tr("還原"));
    const bool busy = session_.busy();
    MinimizeMenu->setVisible(!busy);
    for (QAction* capture : trayCaptures_)
        capture->setEnabled(!busy);
    OpenFile1->setEnabled(!busy);
    ScreenMagnifier1->setEnabled(!busy);
    PickScreenColor1->setEnabled(!busy);
    OutputDestination1->setEnabled(!busy);
}

void TMainPanel::ScheduleMemoryTrim() {
    platform::TrimWorkingSet();
    MinimizeRAMTimer.start();
}

void TMainPanel::LetMenuVanish() {
    // Let the tray menu vanish from the screen before anything is grabbed.
    PumpMessages(1);
    QThread::msleep(150);
    PumpMessages(2);
}

void TMainPanel::TrayCommand(const std::function<void()>& run) {
    LetMenuVanish();
    run();
}

// =================================================================== destination

void TMainPanel::SetDestination(int destination) {
    settings_.CaptureDestination = destination;
    UpdateDestinationUI();
}

void TMainPanel::UpdateDestinationUI() {
    if (settings_.CaptureDestination == 3 && !AutoOutputFolderUsable(settings_.AutoOutputFolder))
        settings_.CaptureDestination = 0;
    const int d = std::clamp(settings_.CaptureDestination, 0, int(kDestinations.size()) - 1);
    for (size_t i = 0; i < kDestinations.size(); ++i) {
        destinationActions_[i]->setChecked(int(i) == d);
        destinationPopups_[i]->setChecked(int(i) == d);
    }
    OutputList->setIcon(MakePanelIcon(kDestinationIcons[d]));
    OutputList->setToolTip(tr("輸出 -> ") + DestinationCaption(d));
    if (Initialized)
        SaveSettings();
}

void TMainPanel::ToAutoSaveMenuClick() {
    if (!AutoOutputFolderUsable(settings_.AutoOutputFolder)) {
        QMessageBox::information(this, texts::ProgramTitle(),
                                 tr("用於“自動儲存”的輸出資料夾未指定或無效。\n\n請首先在“設定”中指"
                                    "定一個有效的輸出資料夾。"));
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
        run(guard.wasBusy() ? this : nullptr);
    } catch (...) {
    }
}

void TMainPanel::CentreLikeTheDialogs(QWidget& dialog) {
    // On the editor's monitor while an editor is open, else on the panel's.
    CentreOnMonitor(&dialog, session_.dialogMonitor());
}

void TMainPanel::MenuHelpClick() {
    RunOwnWindow([this](QWidget* owner) {
        TTipOfDay help(
            settings_, options_.programFolder, PanelMonitor().height(),
            [this](const QString& path) { platform_.shell->openDocument(path); }, owner);
        CentreLikeTheDialogs(help);
        help.show();
        help.LoadPage();
        help.exec();
    });
}

void TMainPanel::AboutMenuClick() {
    RunOwnWindow([this](QWidget* owner) {
        TAboutWindow about([this] { platform_.shell->openWebPage(texts::kHomePage); }, owner);
        CentreLikeTheDialogs(about);
        about.exec();
    });
}

void TMainPanel::RunPanelDialog(const std::function<void(QWidget* owner)>& run) {
    // The panel counts as busy while the dialog is up. Opened from an idle panel the dialog
    // belongs to it; over a running command (the editor) it stands on its own.
    BusyGuard guard(session_.busyState());
    try {
        run(guard.wasBusy() ? nullptr : this);
    } catch (...) {
        // A dialog's own failure ends it; the panel stays usable.
    }
}

void TMainPanel::OpenSettings(bool focusOutputFolder, QWidget* over) {
    SettingsWinHost host(settings_, platform_);
    host.programPath = QCoreApplication::applicationFilePath();
    host.screenDpi = platform_.desktop->screenDpi();
    host.centreOn = session_.editor() ? session_.editor()->frameGeometry() : PanelMonitor();
    host.unregisterHotkeys = [this] { UnregisterHotkeys(); };
    host.registerHotkeys = [this](bool report) { RegisterHotkeys(report); };
    host.layoutPanelButtons = [this] { LayoutPanelButtons(); };
    host.applyCloseButtonRole = [this] { ApplyCloseButtonRole(); };
    host.switchDestinationToEditor = [this] { SetDestination(0); };
    host.applyEditorBackground = [this] {
        if (TMainWin* editor = session_.editor())
            editor->ImageFrame()->ImageEn()->setBackground(
                ColorToQColor(settings_.EditorBackgroundColor));
    };
    host.saveSettings = [this] { return SaveSettings(); };
    RunPanelDialog([&](QWidget* owner) {
        // Over a window that stays on top (the viewer) the dialog belongs to it, or it would open
        // beneath it.
        TSettingsWin dialog(host, focusOutputFolder, over ? over : owner);
        if (!owner && !over)
            dialog.setWindowModality(Qt::ApplicationModal);
        ExecModalDialog(dialog);
    });
}

void TMainPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        OpenSettings(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

// =================================================================== files

void TMainPanel::OpenFileMenuClick() {
    session_.OpenFileByDialog();
}

namespace {

// The first file of a drag, when it is an existing file (a folder is not one).
QString FirstDraggedFile(const QMimeData* data) {
    if (!data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile())
        return QString();
    const QUrl url = data->urls().first();
    QString path = url.toLocalFile();
    if (path.contains(QChar(0xFFFD)) && !QFileInfo::exists(path)) {
        // A name that is not UTF-8: its bytes stand percent-encoded in the address, and the file
        // is reached through the program's own link.
        const QByteArray raw =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const std::string alias = platform::ReadableAliasFor(raw.toStdString());
        if (!alias.empty())
            path = QString::fromStdString(alias);
    }
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

void TMainPanel::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstDraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (!FirstDraggedFile(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainPanel::dropEvent(QDropEvent* event) {
    const QString path = FirstDraggedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFile(path);
}

void TMainPanel::DropFile(const QString& path) {
    if (session_.busy() || !QFileInfo(path).isFile())
        return;
    DroppedFile = path;
    DroppedFileData.clear();
    DroppedFileSize = 0;
    DroppedFileTime = QDateTime();
    // A file written moments ago may be a browser's download, removed once the drag ends:
    // keep its bytes now.
    if (IsRecentFile(path)) {
        WaitFileUnlocked(path);
        DroppedFileData = imaging::ReadPictureFile(path);
        if (!DroppedFileData.isEmpty()) {
            DroppedFileSize = DroppedFileData.size();
            DroppedFileTime = QFileInfo(path).lastModified();
        } else {
            DroppedFileData.clear();
        }
    }
    FullPreviewTimer.start(); // the drag finishes first
}

void TMainPanel::FullPreviewTimerTimer() {
    FullPreviewTimer.stop();
    if (session_.busy())
        return;
    BusyGuard guard(session_.busyState());
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    QThread::msleep(100);
    try {
        if (QFileInfo(DroppedFile).isFile() || !DroppedFileData.isEmpty()) {
            if (settings_.DropToFullScreenViewer)
                session_.ShowInViewer(DroppedFile, DroppedFileData, DroppedFileSize,
                                      DroppedFileTime);
            else
                OpenDroppedInEditor();
        }
    } catch (...) {
    }
    DroppedFile.clear();
    DroppedFileData.clear();
    DroppedFileSize = 0;
    DroppedFileTime = QDateTime();
    if (wasVisible)
        ShowPanel();
    ScheduleMemoryTrim();
}

void TMainPanel::OpenDroppedInEditor() {
    if (!session_.ShowFileInEditor(DroppedFile, DroppedFileData)) {
        activateWindow();
        QMessageBox::information(nullptr, texts::ProgramTitle(), texts::UnrecognisedFormat());
    }
}

// =================================================================== input

bool TMainPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TitleImage) {
        if (event->type() == QEvent::MouseButtonPress) {
            TitleDragging = true;
            dragOrigin_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && TitleDragging) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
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
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QRect desk = platform_.desktop->virtualDesktop();
    settings_.LastDeskWidth = desk.width();
    settings_.LastDeskHeight = desk.height();
    settings_.LastMainX = normal.left();
    settings_.LastMainY = normal.top();
    return kvc::SaveSettings(settings_, folders_);
}

void TMainPanel::SessionEndSave() {
    SaveSettings();
    LastSessionSave = QDateTime::currentDateTime();
}

void TMainPanel::closeEvent(QCloseEvent* event) {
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
        UnregisterHotkeys();
    } catch (...) {
    }
}

} // namespace kvc
