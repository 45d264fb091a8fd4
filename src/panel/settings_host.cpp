/*
 * Fills the parts of a SettingsWinHost that come from the running session: the executable path,
 * the desktop's DPI, the rectangle to centre on, and a function that repaints the open editor's
 * background.
 */
#include "settings_host.h"

#include "base/colour.h"
#include "editor/main_win.h"
#include "session/capture_session.h"

#include <QCoreApplication>

namespace kvc {

void FillSessionParts(SettingsWinHost& host, CaptureSession& session, const QRect& panelMonitor) {
    host.programPath = QCoreApplication::applicationFilePath();
    host.screenDpi = host.platform.desktop->screenDpi();
    // Chosen once, when the host is filled.
    host.centreOn = session.editor() ? session.editor()->frameGeometry() : panelMonitor;
    // `session` and `settings` are captured by reference, so both must outlive the host. The
    // editor and the colour are read at each call, so the call does nothing once no editor is
    // open.
    host.applyEditorBackground = [&session, &settings = host.settings] {
        if (TMainWin* editor = session.editor())
            editor->ImageFrame()->ImageEn()->setBackground(
                ColorToQColor(settings.EditorBackgroundColor));
    };
}

} // namespace kvc
