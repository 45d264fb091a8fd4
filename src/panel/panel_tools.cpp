// The capture panel's screen tools: the magnifier and the colour picker over the frozen
// desktop, from the toolbar, the menus, the tray, their hotkeys and the command line.
#include "main_panel.h"

#include "capture/color_picker.h"
#include "capture/screen_magnifier.h"

#include "base/custom_cursors.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"

#include <QMessageBox>
#include <QThread>

namespace kvc {

bool TMainPanel::RunScreenTool(const platform::InstanceChannel::Responder& respond,
                               const std::function<void(const QImage& frozen)>& tool) {
    if (Busy) {
        if (respond)
            respond({2, texts::BusyMessage()});
        else
            ShowBusyEditor(); // the magnifier's or the picker's hotkey, as a capture's
        return false;
    }
    Busy = true;
    PanelWasVisible = isVisible();
    bool ran = false;
    try {
        HidePanelForCapture();
        const QImage frozen = GrabDesktop(platform_, false);
        if (frozen.isNull()) {
            if (respond)
                respond({2, texts::ScreenUnreadable()});
            else if (!options_.headless)
                QMessageBox::critical(nullptr, texts::ProgramTitle(), texts::ScreenUnreadable());
        } else {
            FlushMouseMessages();
            tool(frozen);
            ran = true;
        }
    } catch (...) {
    }
    if (PanelWasVisible)
        ShowPanel();
    Busy = false;
    RestorePreviousForeground();
    ScheduleMemoryTrim();
    return ran;
}

void TMainPanel::MagnifierMenuClick(platform::InstanceChannel::Responder respond) {
    const bool ran = RunScreenTool(respond, [this](const QImage& frozen) {
        const MagnifierOptions options{settings_.MagnifierSize, settings_.MagnifierShape,
                                       settings_.MagnifierRatio, settings_.SmoothMagnifier};
        // The lens follows the pointer smoothly while the enlargement is made on its own
        // thread.
        RaiseThreadPriority();
        TScreenMagnifier magnifier(platform_, frozen, options);
        magnifier.Run();
        RestoreThreadPriority();
    });
    LoadCustomCursors();
    if (ran && respond)
        respond({0, QString()});
}

void TMainPanel::PickColorMenuClick(bool showResult, platform::InstanceChannel::Responder respond) {
    std::optional<QRgb> picked;
    const bool ran = RunScreenTool(respond, [&](const QImage& frozen) {
        TColorPicker picker(platform_, frozen, PanelMonitor(), showResult,
                            [this] { PlayCaptureSound(); });
        picked = picker.Run();
    });
    if (!ran || !respond)
        return;
    if (picked)
        respond({0, PickedColourLine(*picked)});
    else
        respond({1, QStringLiteral("cancelled")});
}

std::optional<QRgb> TMainPanel::PickScreenColour() {
    const QImage frozen = GrabDesktop(platform_, false);
    if (frozen.isNull())
        return std::nullopt;
    TColorPicker picker(platform_, frozen, PanelMonitor(), false);
    return picker.Run();
}

} // namespace kvc
