#pragma once
// The shape of the capture an editor shows, which its edge-effect and background-transparency
// commands follow.

#include "colour.h"

#include <QRect>
#include <QRegion>

namespace kvc {

struct CaptureShapeState {
    TColor CaptureKeyColor = clWhite; // fills the picture outside the shape
    QRegion CaptureRegion;            // the shape, in the picture's coordinates
    bool HasCaptureRegion = false;
    QRect CaptureRegionBounds; // the picture's rectangle when the shape was taken
};

} // namespace kvc
