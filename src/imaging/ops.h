#pragma once
// Operations of the editor's commands on pictures: plain functions on QImage. A `mask` is a
// Format_Grayscale8 picture of the same size, non-zero where the selection is; a null mask
// means the whole picture.

#include <QImage>
#include <QPainterPath>
#include <QRegion>

namespace kvc::imaging {

// The mask of a selection outline over a picture of `size`; null for an empty outline.
QImage SelectionMask(const QPainterPath& outline, const QSize& size);

QImage RotateLeft(const QImage& image);  // 90 degrees counter-clockwise
QImage RotateRight(const QImage& image); // 90 degrees clockwise
QImage FlipHorizontally(const QImage& image);
QImage FlipVertically(const QImage& image);

// grey = (21 R + 71 G + 8 B) / 100 on the masked pixels.
void GreyScale(QImage& image, const QImage& mask);
// Every colour channel inverted on the masked pixels.
void Negative(QImage& image, const QImage& mask);
// The sepia tone of one colour, and applied to every pixel of `area` (all when empty).
QRgb SepiaOf(QRgb colour);
void ApplySepia(QImage& image, const QRect& area);

// The selection's bounding box of the picture; pixels of the box outside the mask are white.
QImage CopySelection(const QImage& image, const QRect& box, const QImage& mask);
// The masked pixels made transparent white when the picture has an alpha channel, else white.
void ClearSelection(QImage& image, const QImage& mask);
// The picture laid on white: what a format without transparency stores of it.
QImage FlattenOnWhite(const QImage& image);

// The picture with every pixel outside `region` fully transparent: the picture is drawn
// through the region onto a canvas of `key`, and every pixel of exactly that colour loses its
// alpha, those inside the region of that very colour too.
QImage BackgroundTransparency(const QImage& image, const QRegion& region, QRgb key);

} // namespace kvc::imaging
