#pragma once
// The program's icons are SVG files in its resources (data/icons/), drawn at the size asked for.

#include <QIcon>
#include <QImage>
#include <QString>

namespace kvc {

// The picture of the SVG resource `path` at `size` x `size` pixels; a null image when the
// resource is missing or no SVG.
QImage RenderSvgIcon(const QString& path, int size);
// An icon with sharp pixmaps at the sizes toolbars, menus and the tray ask for; made once per
// file (on the user-interface thread, where icons are made).
QIcon SvgIcon(const QString& path);

} // namespace kvc
