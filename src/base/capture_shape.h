#pragma once
// The shape state of the current capture: set by every capture mode, read by the editor's
// edge, caption and background-transparency commands.

#include "colour.h"

#include <QRect>
#include <QRegion>
#include <QString>

namespace kvc {

// Shape of the current capture, shared with the editor's edge, caption and selection commands.
struct CaptureShapeState {
    TColor CaptureKeyColor = clWhite;
    QRegion CaptureRegion;
    bool HasCaptureRegion = false;
    QRect CaptureRegionBounds;
    QString CaptionText; // "~" stands for an accepted empty caption
};

} // namespace kvc
