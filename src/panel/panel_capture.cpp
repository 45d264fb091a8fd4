// The panel's side of a capture: its commands handed to the capture session, and the caption
// and edge-effect settings of its menus.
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

void TMainPanel::RunCapture(CaptureMode mode, bool fromTray, CaptureRequest request) {
    if (!session_.busy()) {
        if (StartUpTimer.isActive())
            StartUpTimerTimer(); // finish a silent start first: the panel stays hidden afterwards
        if (fromTray)
            LetMenuVanish();
    }
    session_.Run(mode, std::move(request));
}

void TMainPanel::EffectsMenuClick() {
    RunPanelDialog([this](QWidget* owner) {
        TEdgeSettings dialog(settings_, options_.programFolder, false, owner);
        CentreLikeTheDialogs(dialog);
        ExecModalDialog(dialog);
    });
}

void TMainPanel::CaptionMenuClick() {
    RunPanelDialog([this](QWidget* owner) {
        TCommentSettings dialog(settings_, platform_.shell->computerName(),
                                platform_.shell->userName(), false, owner);
        CentreLikeTheDialogs(dialog);
        ExecModalDialog(dialog);
    });
}

} // namespace kvc
