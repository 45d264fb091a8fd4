// The panel's side of a capture: its commands and hotkeys handed to the capture session, and
// the caption and edge-effect settings of its menus.
#include "main_panel.h"

#include "base/system_helpers.h"
#include "base/ui_helpers.h"
#include "editor/main_win.h"
#include "effects/forms/comment_settings.h"
#include "effects/forms/edge_settings.h"

namespace kvc {

QRect TMainPanel::PanelMonitor() const {
    const QPoint c = geometry().center();
    return MonitorRectAt(platform_.desktop->monitors(), c.x(), c.y());
}

void TMainPanel::RunCapture(CaptureMode mode, CaptureRequest request) {
    if (!session_.busy())
        FinishStart(); // the panel stays where a silent start puts it
    session_.Run(mode, std::move(request));
}

void TMainPanel::RunHotkeyCommand(int n) {
    // Hotkeys 1 to 6 are the capture commands in their table's order, then the screen tools.
    // A busy panel answers through the capture command's own busy rule.
    if (n >= 1 && n <= int(kCaptureCommands.size()))
        RunCapture(kCaptureCommands[size_t(n - 1)].mode);
    else if (n == kMagnifierHotkey)
        session_.Magnifier();
    else if (n == kPickerHotkey)
        session_.PickColour();
}

void TMainPanel::ShowHotkeys() {
    std::vector<QAction*> buttons(captureActions_.begin(), captureActions_.end());
    buttons.insert(buttons.end(), {BntMagnifier, BntPicker});
    kvc::ShowHotkeys(buttons, tray_->hotkeyItems(), settings_, hotkeys_);
}

void TMainPanel::EffectsMenuClick() {
    RunPanelDialog([this](QWidget* owner) {
        TEdgeSettings dialog(settings_, options_.programFolder, false, owner);
        CentreOnMonitor(&dialog, session_.dialogMonitor());
        ExecModalDialog(dialog);
    });
}

void TMainPanel::CaptionMenuClick() {
    RunPanelDialog([this](QWidget* owner) {
        TCommentSettings dialog(settings_, platform_.shell->computerName(),
                                platform_.shell->userName(), false, owner);
        CentreOnMonitor(&dialog, session_.dialogMonitor());
        ExecModalDialog(dialog);
    });
}

} // namespace kvc
