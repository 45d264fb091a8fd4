#pragma once
// The freehand capture's path and its closing rules, apart from any window. Points are overlay
// coordinates in physical screen pixels.

#include <QPoint>
#include <QPolygon>
#include <QRegion>

#include <optional>

namespace kvc {

class FreehandCaptureState {
public:
    enum class Result { Continue, Complete, Cancel };
    enum class Button { Left, Right, Middle };

    bool Armed = false;
    bool Dragging = false;
    bool Finishing = false;
    QPolygon Path;
    std::optional<QPoint> SegmentEnd; // rubber band from the last vertex to here

    void Arm() { Armed = true; }
    bool Active() const { return Armed && !Finishing; }

    // The path has more than 3 vertices and the last lies within 3 pixels of the first.
    bool CloseCheck() const;
    // The path has more than 2 vertices and `p` lies within 3 pixels of the first.
    bool NearStart(const QPoint& p) const;

    void MouseMove(const QPoint& p);
    void Press(Button b, const QPoint& p);
    Result Release(Button b, const QPoint& p);
    Result DoubleClick();
    Result KeyEnter() { return DoubleClick(); }
    Result KeySpace(const QPoint& pointer);
    Result KeyEscape();

    // The polygon to cut, with the vertices adjusted for the region fill.
    QPolygon AdjustedPath() const;

private:
    Result Finish();
};

// The region a closed path encloses (winding rule), and its bounding box.
QRegion FreehandRegion(const QPolygon& adjusted);

} // namespace kvc
