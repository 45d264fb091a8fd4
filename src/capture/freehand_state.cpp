/*
 * Keeps the freehand path and turns each pointer, button and key event into Continue, Complete or
 * Cancel. Press adds a vertex on a left press, and MouseMove either moves the rubber-band end or,
 * while dragging, appends every point as a vertex. Release, DoubleClick, KeyEnter and KeySpace
 * close the path through Finish, which reports Complete only once. After that, Active is false and
 * each handler returns Continue or does nothing. AdjustedPath then gives the polygon the region is
 * cut from.
 */
#include "freehand_state.h"

#include <cstdlib>

namespace kvc {

bool FreehandCaptureState::CloseCheck() const {
    // Four or more vertices are needed. E.g. (10,10),(50,10),(50,50),(12,11): d = (2,1), both
    // within 3, so the path closes.
    if (Path.size() <= 3)
        return false;
    const QPoint d = Path.last() - Path.first();
    return std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3;
}

bool FreehandCaptureState::NearStart(const QPoint& p) const {
    // One vertex fewer than CloseCheck, because a click here adds the fourth vertex that
    // CloseCheck then needs.
    if (Path.size() <= 2)
        return false;
    const QPoint d = p - Path.first();
    return std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3;
}

void FreehandCaptureState::MouseMove(const QPoint& p) {
    if (!Active())
        return;
    // Cleared first, so an empty path never shows a band.
    SegmentEnd.reset();
    if (!Path.isEmpty())
        SegmentEnd = p;
    // While dragging, each move becomes a vertex, so no band is left dangling.
    if (Dragging) {
        Path << p; // the band just drawn stays as an edge
        SegmentEnd.reset();
    }
}

void FreehandCaptureState::Press(Button b, const QPoint& p) {
    if (!Active() || b != Button::Left)
        return;
    Dragging = true;
    // A press on the last vertex adds no zero-length edge.
    if (Path.isEmpty() || Path.last() != p) {
        Path << p;
        SegmentEnd.reset();
    }
}

FreehandCaptureState::Result FreehandCaptureState::Release(Button b, const QPoint&) {
    if (!Active())
        return Result::Continue;
    // Any button but the left cancels the whole capture.
    if (b != Button::Left)
        return Result::Cancel;
    Dragging = false;
    return CloseCheck() ? Finish() : Result::Continue;
}

FreehandCaptureState::Result FreehandCaptureState::DoubleClick() {
    // Fewer than three vertices enclose nothing, so tracing goes on.
    if (!Active() || Path.size() < 3)
        return Result::Continue;
    // Repeating the first vertex makes the closing edge part of the path, so AdjustedPath adjusts
    // it too.
    Path << Path.first();
    return Finish();
}

FreehandCaptureState::Result FreehandCaptureState::KeySpace(const QPoint& pointer) {
    if (Finishing)
        return Result::Continue;
    // Space places a vertex like a left press but must neither start nor end a drag, so Dragging
    // is restored.
    const bool wasDragging = Dragging;
    Press(Button::Left, pointer);
    Dragging = wasDragging;
    return Active() && CloseCheck() ? Finish() : Result::Continue;
}

FreehandCaptureState::Result FreehandCaptureState::KeyEscape() {
    return Finishing ? Result::Continue : Result::Cancel;
}

FreehandCaptureState::Result FreehandCaptureState::Finish() {
    if (Finishing)
        return Result::Continue;
    Finishing = true;
    return Result::Complete;
}

QPolygon FreehandCaptureState::AdjustedPath() const {
    // A polygon region leaves out its right and bottom edges; each vertex that lies right of
    // (or below) the one before it moves out by a pixel so the traced pixels are included.
    QPolygon out = Path;
    // Each vertex is compared with the previous vertex after that one's own shift. E.g.
    // (10,10),(20,10),(20,20) becomes (10,10),(21,10),(20,21).
    for (int i = 1; i < out.size(); ++i) {
        if (out[i - 1].x() < out[i].x())
            out[i].rx() += 1;
        if (out[i - 1].y() < out[i].y())
            out[i].ry() += 1;
    }
    return out;
}

QRegion FreehandRegion(const QPolygon& adjusted) {
    // Winding fill keeps areas where the path crosses itself inside, rather than alternating them
    // out as odd-even filling would.
    return QRegion(adjusted, Qt::WindingFill);
}

} // namespace kvc
