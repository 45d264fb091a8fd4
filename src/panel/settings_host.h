#pragma once
// The settings window's link to the program around it: what the window changes outside itself,
// and the parts every running program fills the same way.

#include "base/settings/program_settings.h"
#include "platform/platform.h"

#include <QRect>
#include <QString>

#include <functional>

namespace kvc {

class CaptureSession;

// What the window changes outside itself.
struct SettingsWinHost {
    SettingsWinHost(TProgramSettings& s, platform::Platform& p) : settings(s), platform(p) {}
    TProgramSettings& settings;
    platform::Platform& platform;
    QString programPath; // the executable the autostart entry starts
    int screenDpi = 96;
    QRect centreOn; // the editor's or the panel monitor's rectangle
    std::function<void()> unregisterHotkeys;
    std::function<void(bool reportConflicts)> registerHotkeys;
    std::function<void()> layoutPanelButtons; // the tool buttons and the panel's width
    std::function<void()> applyCloseButtonRole;
    std::function<void()> switchDestinationToEditor;
    std::function<void()> applyEditorBackground; // an open editor repaints its background
    std::function<bool()> saveSettings;
};

// Fills what every settings window of a running program shares: the executable, the screen's
// DPI, where it opens (over the editor while one is open, else on `panelMonitor`) and the open
// editor's background repainted.
void FillSessionParts(SettingsWinHost& host, CaptureSession& session, const QRect& panelMonitor);

} // namespace kvc
