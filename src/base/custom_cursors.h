#pragma once
// The program's own mouse pointers, drawn in code: hands for panning, the freehand and zoom
// pointers of the freehand overlay, the magnifier, the pipette of the colour picker, the pen
// of the drawing board.

#include <QCursor>

namespace kvc {

enum class CustomCursor {
    OpenHand,
    CloseHand,
    Magnifier,
    Spot, // has no picture of its own: the standard arrow
    Pen,
    HourGlass,
    FreeHand,
    Swallow, // the colour picker's pipette
    Cross,
    Zoom,
};

// Draws the pointers once; later calls return at once. Start-up calls it so that the first
// overlay does not wait for the drawing.
void LoadCustomCursors();
QCursor MakeCustomCursor(CustomCursor which);

} // namespace kvc
