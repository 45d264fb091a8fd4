#pragma once
// The editor's icons: its button bar's and the drawing board's text-style window's, SVG files
// in the resources (data/icons/editor/), drawn at the size asked for.

#include <QIcon>
#include <QImage>

namespace kvc {

enum class EditorIcon {
    Open,
    SaveAs,
    SelectMode,
    ZoomIn,
    ZoomOut,
    ZoomTo,
    Crop,
    Cut,
    Copy,
    Paste,
    Draw,
    Caption,
    Edge,
    Resize,
    Email,
    Print,
    Close,
    AlignLeft,
    AlignCentre,
    AlignRight,
    Justify
};

QIcon MakeEditorIcon(EditorIcon which);
QImage RenderEditorIcon(EditorIcon which, int size);

} // namespace kvc
