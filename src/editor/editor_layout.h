#pragma once
// Where the editor window opens, and the texts of its status bar.

#include "base/settings/program_settings.h"

#include <QRect>
#include <QString>
#include <QVector>

namespace kvc {

struct EditorPlacement {
    QRect client; // the client area on the screen
    bool maximized = false;
    bool fromSaved = false; // the stored placement was used
};

// `panelMonitor` is the monitor showing the capture panel.
EditorPlacement ComputeEditorPlacement(const TProgramSettings& s, const QRect& desktop,
                                       const QVector<QRect>& monitors, const QRect& panelMonitor);
QSize DefaultEditorClientSize(const QSize& monitor);

// The button-bar buttons that a monitor of this width has room for.
struct EditorButtons {
    bool resize = true;
    bool caption = true;
};
EditorButtons EditorButtonsFor(int monitorWidth);

// Whether the closing window's normal rectangle may be stored.
bool ShouldStoreEditorGeometry(const QRect& normal, const QRect& desktop);

QString SizeStatusText(const QSize& image);
QString ZoomStatusText(double zoom);
QString SelectionStatusText(const QRect& selectionBox); // empty box: empty text

} // namespace kvc
