/*
 * Maps each EditorIcon to an SVG file in the resources and renders it, either as a QIcon or as an
 * image of a requested size, through the shared SVG helpers.
 */
#include "editor_art.h"

#include "base/svg_icons.h"

#include <iterator>

namespace kvc {
namespace {

// The icons' files in the resources, in the order of EditorIcon.
constexpr const char* kEditorIconFiles[] = {
    "open",  "save-as", "select-mode", "zoom-in",    "zoom-out",     "zoom-to",     "crop",
    "cut",   "copy",    "paste",       "draw",       "caption",      "edge",        "resize",
    "email", "print",   "close",       "align-left", "align-centre", "align-right", "justify"};
// The table is indexed by the enumerator's value, so a file name added or removed without its
// enumerator stops the build here.
static_assert(std::size(kEditorIconFiles) == size_t(EditorIcon::Justify) + 1);

// For example, ZoomIn gives ":/icons/editor/zoom-in.svg".
QString EditorIconPath(EditorIcon which) {
    return QStringLiteral(":/icons/editor/%1.svg").arg(QLatin1String(kEditorIconFiles[int(which)]));
}

} // namespace

QImage RenderEditorIcon(EditorIcon which, int size) {
    return RenderSvgIcon(EditorIconPath(which), size);
}

QIcon MakeEditorIcon(EditorIcon which) {
    return SvgIcon(EditorIconPath(which));
}

} // namespace kvc
