// The panel's side of the system-wide hotkeys: registration from the settings, the conflict
// report, the keys shown in hints and the tray, and a pressed hotkey turned into its command.

#include "base/texts.h"
#include "base/ui_helpers.h"
#include "hotkey_rules.h"
#include "main_panel.h"

#include "capture/capture_commands.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>

namespace kvc {

void TMainPanel::UnregisterHotkeys() {
    if (!platform_.hotkeys)
        return;
    for (int n = 1; n <= kHotkeyCount; ++n)
        if (HotkeyIds[n - 1] != 0) {
            platform_.hotkeys->unregisterHotkey(n);
            HotkeyIds[n - 1] = 0;
        }
}

void TMainPanel::RegisterHotkeys(bool reportConflicts) {
    UnregisterHotkeys();
    if (!platform_.hotkeys)
        return;
    platform_.hotkeys->setHandler([this](int id) { HotkeyPressed(id); });
    platform_.hotkeys->setLostHandler([this](int id) { HotkeyLost(id); });
    QString conflicts;
    for (int n = 1; n <= kHotkeyCount; ++n) {
        const Hotkey h = HotkeyOf(settings_, n);
        if (h.key <= 0)
            continue;
        platform_.hotkeys->setDescription(n, HotkeyCommandText(n));
        if (platform_.hotkeys->registerHotkey(n, quint32(h.mask), quint32(h.key)))
            HotkeyIds[n - 1] = n;
        else
            conflicts += HotkeyConflictLine(n, h);
    }
    ShowHotkeysInHintsAndTray();
    // The report belongs to whatever modal window is in front, so it opens above it.
    if (reportConflicts && !conflicts.isEmpty())
        QMessageBox::information(QApplication::activeModalWidget(), texts::ProgramTitle(),
                                 HotkeyConflictMessage(conflicts));
}

void TMainPanel::HotkeyLost(int id) {
    if (id < 1 || id > kHotkeyCount || HotkeyIds[id - 1] == 0)
        return;
    // Shown as it is: no longer registered, and said as a conflict at registration is.
    HotkeyIds[id - 1] = 0;
    ShowHotkeysInHintsAndTray();
    ShowMessageThatBlocksNothing(
        false, texts::ProgramTitle(),
        HotkeyConflictMessage(HotkeyConflictLine(id, HotkeyOf(settings_, id))));
}

void TMainPanel::ShowHotkeysInHintsAndTray() {
    // The capture commands' buttons and tray items, then the screen tools', in hotkey order.
    std::vector<QAction*> buttons(captureActions_.begin(), captureActions_.end());
    buttons.insert(buttons.end(), {BntMagnifier, BntPicker});
    std::vector<QAction*> trayItems(trayCaptures_.begin(), trayCaptures_.end());
    trayItems.insert(trayItems.end(), {ScreenMagnifier1, PickScreenColor1});
    for (int n = 1; n <= kHotkeyCount; ++n) {
        const Hotkey h = HotkeyOf(settings_, n);
        const bool registered = HotkeyIds[n - 1] != 0;
        const QString caption = buttons[n - 1]->text();
        buttons[n - 1]->setToolTip(registered ? caption + QStringLiteral(" <") +
                                                    HotkeyText(h.mask, h.key) + QStringLiteral(">")
                                              : caption);
        // The tray menu only shows the combination; the system-wide grab does the work.
        QString text = trayItems[n - 1]->text().section(QLatin1Char('\t'), 0, 0);
        const QKeySequence shortcut = HotkeyShortCut(h.mask, h.key);
        if (registered && !shortcut.isEmpty())
            text += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
        trayItems[n - 1]->setText(text);
    }
}

void TMainPanel::HotkeyPressed(int id) {
    // The combination pressed is the one registered under the id; the command is the first
    // hotkey stored with that combination.
    PendingHotkey = 0;
    if (id < 1 || id > kHotkeyCount || HotkeyIds[id - 1] == 0)
        return;
    const Hotkey pressed = HotkeyOf(settings_, id);
    PendingHotkey = MatchingHotkey(settings_, pressed.mask, pressed.key);
    if (PendingHotkey != 0)
        CaptureTimer.start();
}

void TMainPanel::CaptureTimerTimer() {
    CaptureTimer.stop();
    if (captureTimerRunning_)
        return;
    const int n = PendingHotkey;
    captureTimerRunning_ = true;
    try {
        RunHotkeyCommand(n);
    } catch (...) {
    }
    captureTimerRunning_ = false;
}

void TMainPanel::RunHotkeyCommand(int n) {
    // Hotkeys 1 to 6 are the capture commands in their table's order. A busy panel answers
    // through the capture command's own busy rule.
    if (n >= 1 && n <= int(kCaptureCommands.size()))
        RunCapture(kCaptureCommands[size_t(n - 1)].mode, false);
    else if (n == 7)
        MagnifierMenuClick();
    else if (n == 8)
        PickColorMenuClick();
}

} // namespace kvc
