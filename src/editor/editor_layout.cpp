/*
 * Decides where the editor window opens, which button-bar buttons fit, whether the closing
 * geometry may be stored, and the status-bar texts. ComputeEditorPlacement reuses the stored
 * rectangle only when the desktop has the size it had when the rectangle was saved and the saved
 * corner lands on the monitor that shows the capture panel. Otherwise it centres a default size on
 * that monitor, picked by DefaultEditorClientSize from the monitor's dimensions.
 */
#include "editor_layout.h"

#include "base/system_helpers.h"

#include <QCoreApplication>

#include <cmath>

namespace kvc {

// Width and height are chosen separately from the monitor's size. A 1366 x 768 monitor gets 1000 x
// 500, and a 1024-wide one gets 905.
QSize DefaultEditorClientSize(const QSize& m) {
    const int w = m.width() >= 1600   ? 1200
                  : m.width() >= 1280 ? 1000
                  : m.width() >= 1024 ? 905
                                      : 750;
    const int h = m.height() >= 1200 ? 800 : m.height() >= 768 ? 500 : 480;
    return {w, h};
}

EditorPlacement ComputeEditorPlacement(const TProgramSettings& s, const QRect& desk,
                                       const QVector<QRect>& monitors, const QRect& panelMonitor) {
    EditorPlacement p;
    const QSize def = DefaultEditorClientSize(panelMonitor.size());
    // The saved corner may start up to 100 px left of or above the desktop, but at least 100 px
    // before its right and bottom edges. With a desktop at left 0 and 1920 wide, lastX must lie in
    // -100..1819.
    const bool savedUsable =
        desk.width() == s.lastScreenWidth && desk.height() == s.lastScreenHeight &&
        desk.left() - 100 <= s.lastX && s.lastX < desk.left() + desk.width() - 100 &&
        desk.top() - 100 <= s.lastY && s.lastY < desk.top() + desk.height() - 100;
    if (savedUsable) {
        // The size is at least 400 and at most the desktop's. When the desktop is narrower than
        // 400, the desktop width wins.
        const int w = std::min(std::max(s.lastWidth, 400), desk.width());
        const int h = std::min(std::max(s.lastHeight, 400), desk.height());
        p.client = QRect(s.lastX, s.lastY, w, h);
        const QRect onMonitor = MonitorRectAt(monitors, p.client.left(), p.client.top());
        // A saved rectangle whose corner lies on another monitor is dropped, and the default
        // centred placement below is used instead.
        p.fromSaved = onMonitor == panelMonitor;
    }
    if (!p.fromSaved)
        p.client = QRect(CentreOn(panelMonitor, def), def);
    // A small screen is a small monitor: several monitors side by side make a wide desktop
    // without giving the window any more room.
    p.maximized = panelMonitor.width() < 1024 || s.Maximized;
    return p;
}

EditorButtons EditorButtonsFor(int monitorWidth) {
    // The fields are filled in struct order: resize needs 1280 px and caption needs 1024. A
    // 1100-wide monitor shows caption but not resize.
    return {monitorWidth >= 1280, monitorWidth >= 1024};
}

bool ShouldStoreEditorGeometry(const QRect& normal, const QRect& desk) {
    // This is the same 100 px allowance left and above as in ComputeEditorPlacement. It also
    // rejects rectangles 100 px or smaller in either side.
    return normal.left() >= desk.left() - 100 && normal.top() >= desk.top() - 100 &&
           normal.width() > 100 && normal.height() > 100;
}

QString SizeStatusText(const QSize& image) {
    return QCoreApplication::translate("kvc::TimgFrame", "大小: %1 x %2")
        .arg(image.width())
        .arg(image.height());
}

QString ZoomStatusText(double zoom) {
    // The zoom is rounded to a whole percent, so 99.6 shows as 100%.
    return QCoreApplication::translate("kvc::TimgFrame", "縮放: %1%").arg(std::lround(zoom));
}

QString SelectionStatusText(const QRect& box) {
    if (box.isEmpty())
        return QString();
    return QCoreApplication::translate("kvc::TimgFrame", "選取: %1 x %2")
        .arg(box.width())
        .arg(box.height());
}

} // namespace kvc
