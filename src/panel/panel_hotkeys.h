#pragma once
// The system-wide hotkeys of a running panel: registered from the settings (the ones another
// program holds are reported), a pressed hotkey turned into the number of its command and run
// once the key's own event is over, and the keys shown on the buttons and tray items.

#include "base/settings/program_settings.h"
#include "hotkey_rules.h"
#include "platform/platform.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

class QAction;

namespace kvc {

class PanelHotkeys : public QObject {
public:
    // `runCommand` runs hotkey n's command; `registrationChanged` follows every change of what
    // is registered (to show the keys).
    PanelHotkeys(platform::Platform& platform, const TProgramSettings& settings,
                 std::function<void(int n)> runCommand, std::function<void()> registrationChanged);

    // Registers all hotkeys from the settings; with `reportConflicts` the ones another program
    // holds are listed in one message.
    void registerAll(bool reportConflicts);
    void unregisterAll();
    bool registered(int n) const { return ids_[size_t(n - 1)] != 0; }
    // The command of the hotkey pressed last, waiting to run; 0 when none.
    int pending() const { return pending_; }

private:
    void pressed(int id);
    void lost(int id);
    void runPending();

    platform::Platform& platform_;
    const TProgramSettings& settings_;
    std::function<void(int)> runCommand_;
    std::function<void()> registrationChanged_;
    // Hotkey n is registered under the platform id n while ids_[n - 1] is non-zero.
    std::array<int, kHotkeyCount> ids_ = {};
    int pending_ = 0;
    bool running_ = false;
    QTimer runTimer_;
};

// Shows each registered hotkey in the tooltip of its button and beside its tray item (both in
// hotkey order).
void ShowHotkeys(const std::vector<QAction*>& buttons, const std::vector<QAction*>& trayItems,
                 const TProgramSettings& settings, const PanelHotkeys& hotkeys);

} // namespace kvc
