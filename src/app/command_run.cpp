/*
 * Runs one command without a panel. The constructor picks the settings folder and loads the
 * settings, clamps and checks the destination, normalises the stored hotkeys, loads the cursors
 * and clears old mail attachments. The destructor saves the settings and clears the attachments
 * again. session_ is built from settings_ and folders_ before the constructor body loads them.
 * Each dialog opened here marks the session busy while it is shown.
 */
#include "command_run.h"

#include "base/custom_cursors.h"
#include "base/log_categories.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "editor/main_win.h"
#include "output/dispatch.h"
#include "output/email_attachment.h"
#include "panel/forms/help_about.h"
#include "panel/forms/settings_win.h"
#include "panel/hotkey_rules.h"
#include "panel/main_panel.h"
#include "panel/panel_rules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStandardPaths>

namespace kvc {

CommandRun::CommandRun(platform::Platform& platform, const QString& configDirOverride)
    : platform_(platform), settings_(platform.desktop->screenDpi()),
      session_(platform, settings_, folders_, QCoreApplication::applicationDirPath(), true, *this,
               prompts_) {
    folders_ = ChooseSettingsFolder(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), configDirOverride);
    // Replaces the placeholder settings, built from the screen DPI alone, with the stored ones.
    settings_ = LoadSettings(folders_, platform_.desktop->screenDpi(), IsOldWindows());
    // The destination as the panel would show it: an automatic save without a usable folder
    // goes to the editor.
    if (settings_.CaptureDestination < 0 ||
        settings_.CaptureDestination >= int(kDestinations.size()))
        settings_.CaptureDestination = 0;
    // setDestination also swaps the automatic save (3) for the editor (0) when the output folder
    // cannot be used.
    setDestination(settings_.CaptureDestination);
    NormalizeStoredHotkeys(settings_);
    LoadCustomCursors();
    PurgeOldAttachments(AttachmentFolder(folders_.settingsFolder), QDateTime::currentDateTime());
}

// Nothing may escape a destructor, so any failure while saving is only logged.
CommandRun::~CommandRun() {
    try {
        saveSettings();
        PurgeOldAttachments(AttachmentFolder(folders_.settingsFolder),
                            QDateTime::currentDateTime());
    } catch (...) {
        LogLeftOut("saving at the end failed:");
    }
}

QRect CommandRun::panelRect() const {
    const QRect desk = platform_.desktop->virtualDesktop();
    // The panel's width depends on which tools it includes. It is placed against the first
    // monitor, or against the whole desktop when no monitor is listed.
    const int width = PanelWidthFor(settings_.IncludeMagnifier, settings_.IncludePicker);
    return QRect(PanelPlace(settings_, desk, platform_.desktop->monitors().value(0, desk), width),
                 QSize(width, kPanelHeight));
}

QRect CommandRun::monitor() const {
    // The monitor of the panel's middle, as for the panel itself.
    const QPoint centre = panelRect().center();
    return MonitorRectAt(platform_.desktop->monitors(), centre.x(), centre.y());
}

void CommandRun::setDestination(int destination) {
    settings_.CaptureDestination = destination;
    // Destination 3 needs a usable folder; without one it falls back to 0.
    if (settings_.CaptureDestination == 3 && !AutoOutputFolderUsable(settings_.AutoOutputFolder))
        settings_.CaptureDestination = 0;
}

bool CommandRun::saveSettings() {
    const QRect desk = platform_.desktop->virtualDesktop();
    // Records the desktop size and the panel's top-left corner, the way the panel itself would
    // record them.
    const QPoint place = panelRect().topLeft();
    settings_.LastDeskWidth = desk.width();
    settings_.LastDeskHeight = desk.height();
    settings_.LastMainX = place.x();
    settings_.LastMainY = place.y();
    return SaveSettings(settings_, folders_);
}

void CommandRun::openSettings(QWidget* over) {
    // A command holds no hotkeys and shows no panel: the window's hotkey and panel parts are
    // left unset and change nothing here beyond the settings.
    SettingsWinHost host(settings_, platform_);
    FillSessionParts(host, session_, monitor());
    host.switchDestinationToEditor = [this] { setDestination(0); };
    host.saveSettings = [this] { return saveSettings(); };
    // The guard marks the session busy for as long as the dialog is open.
    BusyGuard guard(session_.busyState());
    TSettingsWin dialog(host, false, over);
    // With no owner window, the dialog blocks the whole application instead.
    if (!over)
        dialog.setWindowModality(Qt::ApplicationModal);
    ExecModalDialog(dialog);
}

void CommandRun::openHelp() {
    BusyGuard guard(session_.busyState());
    // The help window is sized from the height of the monitor under the panel's middle.
    ShowHelpWindow(
        settings_, QCoreApplication::applicationDirPath(), monitor().height(),
        [this](const QString& path) { platform_.shell->openDocument(path); },
        session_.dialogMonitor(), nullptr);
}

void CommandRun::openAbout() {
    BusyGuard guard(session_.busyState());
    ShowAboutBox([this] { platform_.shell->openWebPage(texts::kHomePage); },
                 session_.dialogMonitor(), nullptr);
}

} // namespace kvc
