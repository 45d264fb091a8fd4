#pragma once
// The rules of the resize, canvas and selection-size dialogs, apart from their windows.

#include "imaging/resize.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace kvc {

// The standard sizes of the drop-down lists, the prompt first.
QStringList StandardSizeItems();
// An item "1024 x 768" (a " (Last Use)" mark is dropped); 800 or 600 where a number is missing.
QSize ParseStandardSize(QString item);

// (width, height) made to fit inside the box with the picture's aspect (each side of the
// picture counted as at least 2). No side is below 1: a very long picture would otherwise
// round its short side to nothing.
QSize FitInsideKeepingAspect(QSize box, QSize picture);
// The resize dialog's fields after a standard size is chosen: the fit, each at least 5.
QSize StandardSizeFields(QSize chosen, QSize picture);
// The other side that keeps the aspect of `picture` when one side is typed.
int CoupledHeight(int width, QSize picture);
int CoupledWidth(int height, QSize picture);

// The selection of exactly `wanted` the selection-size dialog makes: from the current
// selection's top-left, kept inside the picture, or centred without a selection.
QRect SelectionOfSize(QSize wanted, QSize picture, std::optional<QPoint> currentTopLeft);

// The placement of the old picture for anchor 1..9 (3 x 3, read like text); others: centre.
std::pair<imaging::Place, imaging::Place> AnchorPlacement(int anchor);

} // namespace kvc
