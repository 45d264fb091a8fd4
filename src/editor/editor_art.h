#pragma once
// The editor's own artwork, drawn in code: the icons of its button bar and of the drawing
// board's text-style window. Every icon is drawn on a 32 x 32 grid, so it is sharp at any size.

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
