/*
 * Maps the panel's icon names to SVG resources and turns them into icons or square images, and
 * builds the style sheet for each of the four skins. Both forms of the icon functions, by enum and
 * by file name, go through the same ":/icons/panel/" path.
 */
#include "panel_art.h"

#include "base/svg_icons.h"

#include <iterator>

namespace kvc {
namespace {

// The icons' files in the resources, in the order of PanelIcon.
constexpr const char* kPanelIconFiles[] = {
    "magnifier",  "picker",   "to-editor", "to-clipboard", "to-save-as", "to-auto-save",
    "to-printer", "settings", "minimize",  "close",        "program"};
// Only the count is checked; the order of the names must still follow PanelIcon by hand, because
// the enum value is used as an index.
static_assert(std::size(kPanelIconFiles) == size_t(PanelIcon::Program) + 1);

QString PanelIconPath(const char* file) {
    // For example "settings" becomes ":/icons/panel/settings.svg".
    return QStringLiteral(":/icons/panel/%1.svg").arg(QLatin1String(file));
}

QString PanelIconPath(PanelIcon which) {
    return PanelIconPath(kPanelIconFiles[int(which)]);
}

} // namespace

QImage RenderPanelIcon(PanelIcon which, int size) {
    return RenderSvgIcon(PanelIconPath(which), size);
}

QImage RenderPanelIcon(const char* file, int size) {
    return RenderSvgIcon(PanelIconPath(file), size);
}

QIcon MakePanelIcon(PanelIcon which) {
    return SvgIcon(PanelIconPath(which));
}

QIcon MakePanelIcon(const char* file) {
    return SvgIcon(PanelIconPath(file));
}

QString SkinStyleSheet(int skin) {
    struct Colours {
        const char* face;
        const char* title;
        const char* hover;
        const char* text;
    };
    static const Colours skins[4] = {
        {"#ece4d6", "#b59a6d", "#f7efe0", "#2b2118"}, // 雅典
        {"#dbe6f4", "#4f7fbf", "#eef4fc", "#10243f"}, // 藍色
        {"#e3e4e8", "#8b8f99", "#f4f5f7", "#1d1f24"}, // 銀色
        {"#f6ecc2", "#d2a92c", "#fdf6dc", "#33280a"}, // 黃色
    };
    // Out-of-range skins use skin 4; for example skin 0 or 9 picks index 3, while skin 2 picks
    // index 1.
    const Colours& c = skins[(skin >= 1 && skin <= 4 ? skin : 4) - 1];
    // %2 colours both the panel's border and the title strip, so the two always match.
    return QStringLiteral(
               "QWidget#KorvelantScreenCapturePanel { background: %1; border: 1px solid %2; }"
               "QWidget#Panel1 { background: %2; }"
               "QLabel#TitleImage { color: white; font-weight: bold; padding-left: 4px; }"
               "QToolBar { background: %1; border: none; spacing: 0px; }"
               "QToolButton { border: 1px solid transparent; border-radius: 2px; color: %4; }"
               "QToolButton:hover { background: %3; border-color: %2; }")
        .arg(QLatin1String(c.face), QLatin1String(c.title), QLatin1String(c.hover),
             QLatin1String(c.text));
}

} // namespace kvc
