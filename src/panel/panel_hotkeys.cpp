#include "panel_hotkeys.h"

#include "base/log_categories.h"
#include "base/texts.h"
#include "base/ui_helpers.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>

namespace kvc {

PanelHotkeys::PanelHotkeys(platform::Platform& platform, const TProgramSettings& settings,
                           std::function<void(int n)> runCommand,
                           std::function<void()> registrationChanged)
    : platform_(platform), settings_(settings), runCommand_(std::move(runCommand)),
      registrationChanged_(std::move(registrationChanged)) {
    runTimer_.setSingleShot(true);
    runTimer_.setInterval(30);
    connect(&runTimer_, &QTimer::timeout, this, &PanelHotkeys::runPending);
}

void PanelHotkeys::unregisterAll() {
    if (!platform_.hotkeys)
        return;
    for (int n = 1; n <= kHotkeyCount; ++n)
        if (ids_[size_t(n - 1)] != 0) {
            platform_.hotkeys->unregisterHotkey(n);
            ids_[size_t(n - 1)] = 0;
        }
}

void PanelHotkeys::registerAll(bool reportConflicts) {
    unregisterAll();
    if (!platform_.hotkeys)
        return;
    platform_.hotkeys->setHandler([this](int id) { pressed(id); });
    platform_.hotkeys->setLostHandler([this](int id) { lost(id); });
    QString conflicts;
    for (int n = 1; n <= kHotkeyCount; ++n) {
        const Hotkey h = HotkeyOf(settings_, n);
        if (h.key <= 0)
            continue;
        platform_.hotkeys->setDescription(n, HotkeyCommandText(n));
        if (platform_.hotkeys->registerHotkey(n, quint32(h.mask), quint32(h.key)))
            ids_[size_t(n - 1)] = n;
        else
            conflicts += HotkeyConflictLine(n, h);
    }
    registrationChanged_();
    // The report belongs to whatever modal window is in front, so it opens above it.
    if (reportConflicts && !conflicts.isEmpty())
        QMessageBox::information(QApplication::activeModalWidget(), texts::ProgramTitle(),
                                 HotkeyConflictMessage(conflicts));
}

void PanelHotkeys::lost(int id) {
    if (id < 1 || id > kHotkeyCount || !registered(id))
        return;
    // Shown as it is: no longer registered, and said as a conflict at registration is.
    ids_[size_t(id - 1)] = 0;
    registrationChanged_();
    ShowMessageThatBlocksNothing(
        false, texts::ProgramTitle(),
        HotkeyConflictMessage(HotkeyConflictLine(id, HotkeyOf(settings_, id))));
}

void PanelHotkeys::pressed(int id) {
    // The combination pressed is the one registered under the id; the command is the first
    // hotkey stored with that combination.
    pending_ = 0;
    if (id < 1 || id > kHotkeyCount || !registered(id))
        return;
    const Hotkey combination = HotkeyOf(settings_, id);
    pending_ = MatchingHotkey(settings_, combination.mask, combination.key);
    if (pending_ != 0)
        runTimer_.start();
}

void PanelHotkeys::runPending() {
    // A command runs its own event loops (overlays, the editor): a hotkey pressed meanwhile
    // does not start a second one inside it.
    if (running_)
        return;
    running_ = true;
    try {
        runCommand_(pending_);
    } catch (...) {
        LogLeftOut("a hotkey's command failed:");
    }
    running_ = false;
}

void ShowHotkeys(const std::vector<QAction*>& buttons, const std::vector<QAction*>& trayItems,
                 const TProgramSettings& settings, const PanelHotkeys& hotkeys) {
    for (int n = 1; n <= kHotkeyCount; ++n) {
        const Hotkey h = HotkeyOf(settings, n);
        const bool registered = hotkeys.registered(n);
        QAction* button = buttons[size_t(n - 1)];
        const QString caption = button->text();
        button->setToolTip(registered ? caption + QStringLiteral(" <") + HotkeyText(h.mask, h.key) +
                                            QStringLiteral(">")
                                      : caption);
        // The tray menu only shows the combination; the system-wide grab does the work.
        QAction* item = trayItems[size_t(n - 1)];
        QString text = item->text().section(QLatin1Char('\t'), 0, 0);
        const QKeySequence shortcut = HotkeyShortCut(h.mask, h.key);
        if (registered && !shortcut.isEmpty())
            text += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
        item->setText(text);
    }
}

} // namespace kvc
