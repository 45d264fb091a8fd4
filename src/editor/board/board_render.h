#pragma once
// How the drawing board's objects look, on screen and when they are drawn into the picture.
// Every rule is a plain function on pictures, so tests check the pixels without a window.

#include "board_object.h"
#include "kinds/object_kind.h"

#include <QImage>
#include <QPolygonF>

#include <vector>

namespace kvc::board {

// Replaces each pixel inside `rect` by the bitwise AND of its red, green and blue with `colour`.
void HighlightRect(QImage& image, const QRect& rect, QRgb colour);

// Draws `object` onto `surface`, a picture of its own or the view's, where one picture pixel
// is `scale` surface pixels and the surface's top left shows the point `origin` of the scaled
// picture. With `antialias` the edges are smoothed; `supersample` 2 draws at twice the size and
// reduces.
void DrawObject(QImage& surface, const BoardObject& object, double scale, const QPointF& origin,
                bool antialias, int supersample = 1);

// Draws every object into a copy of `picture`, bottom first. With `antialias` each object is
// drawn at twice the size and reduced, so edges are smooth and widths stay exact.
QImage FlattenObjects(const QImage& picture, const std::vector<BoardObject>& objects,
                      bool antialias);

// A text box's font for a surface of `scale`: point sizes are read at 96 dots per inch, so the
// text is the same on every screen.
QFont FontAtScale(const QFont& font, double scale);

// The rectangle, in picture pixels, that drawing `object` may change (pen, arrow head and
// shadow included).
QRect PaintedRect(const BoardObject& object);

} // namespace kvc::board
