/*
 * Turns left-button presses, drags and releases into edits of the board's object list, whose order
 * is the z-order with the last object on top. press() starts one of three drags: drawing a new
 * object from the tool's template, moving the object under the pointer, or resizing the selection
 * by a grip. move() rebuilds the drag from its saved start each time, and release() ends it. All
 * shape rules come from OpsOf(kind), so this code keeps only the drag state and the selection
 * index.
 */
#include "board_editor.h"

#include "kinds/object_kind.h"

#include <QLineF>

#include <cmath>
#include <limits>

namespace kvc::board {
namespace {

constexpr double kHitTolerance = 10; // screen pixels
constexpr double kGripReach = 5;     // screen pixels around a grip's centre

// Floors rather than truncates: -0.5 maps to pixel -1, where int() would give 0.
QPoint Pixel(const QPointF& p) {
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

} // namespace

void BoardEditor::chooseTool(Tool t, const TTextBoardSettings& controls,
                             const ShadowRecords& records) {
    tool = t;
    selected = -1;
    templ = TemplateFor(t, controls, records);
}

std::vector<QPointF> BoardEditor::Grips(const BoardObject& o) {
    return OpsOf(o.kind).grips(o);
}

int BoardEditor::hitTest(const QPointF& at, double zoom) const {
    // Zoom is held at 0.01 or more so a zero zoom cannot divide by zero.
    const double tolerance = kHitTolerance / std::max(zoom, 0.01);
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < int(objects.size()); ++i) {
        const BoardObject& o = objects[size_t(i)];
        const double d = OpsOf(o.kind).distance(o, at);
        // The loop runs from bottom to top, so with <= a later object wins a tie.
        if (d <= tolerance && d <= bestDistance) { // later objects lie on top
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool BoardEditor::press(const QPointF& at, double zoom) {
    origin_ = at;
    if (tool != Tool::Select) {
        BoardObject o = templ;
        const QPoint p = Pixel(at);
        o.left = o.right = p.x();
        o.top = o.bottom = p.y();
        OpsOf(o.kind).extend(o, p);
        preview_ = o;
        drag_ = Drag::Create;
        return true;
    }
    // The grips of the current selection are tried before the hit test, so a grip lying over
    // another object still resizes the selection.
    if (const BoardObject* s = selection()) {
        const std::vector<QPointF> grips = Grips(*s);
        for (int g = 0; g < int(grips.size()); ++g)
            if (QLineF(grips[size_t(g)], at).length() <= kGripReach / std::max(zoom, 0.01)) {
                drag_ = Drag::Resize;
                grip_ = g;
                before_ = *s;
                return true;
            }
    }
    selected = hitTest(at, zoom);
    if (selected < 0)
        return false;
    drag_ = Drag::Move;
    before_ = objects[size_t(selected)];
    return true;
}

void BoardEditor::move(const QPointF& at) {
    const QPoint p = Pixel(at);
    switch (drag_) {
    case Drag::None:
        return;
    case Drag::Create:
        OpsOf(preview_->kind).extend(*preview_, p);
        return;
    case Drag::Move: {
        // The offset is measured from the press and applied to before_, so a press at (10,10) and
        // a move to (15,12) shift the original by (5,2), however many moves came between.
        const QPoint by = p - Pixel(origin_);
        BoardObject& o = objects[size_t(selected)];
        o = before_;
        o.left += by.x(), o.right += by.x(), o.top += by.y(), o.bottom += by.y();
        o.points.translate(by);
        return;
    }
    case Drag::Resize: {
        BoardObject& o = objects[size_t(selected)];
        o = before_;
        OpsOf(o.kind).resize(o, grip_, p);
        return;
    }
    }
}

bool BoardEditor::release(const QPointF& at) {
    // The release point counts as a last move, so it takes effect even without a move event there.
    move(at);
    const Drag was = drag_;
    drag_ = Drag::None;
    grip_ = -1;
    if (was != Drag::Create)
        return false;
    finishCreate(at);
    return selected >= 0;
}

void BoardEditor::finishCreate(const QPointF& at) {
    BoardObject o = *preview_;
    preview_.reset();
    // The flag tells finish() that the button came up on the press pixel; a false return drops the
    // object.
    if (!OpsOf(o.kind).finish(o, Pixel(at) == Pixel(origin_)))
        return;
    objects.push_back(o);
    selected = int(objects.size()) - 1;
    if (tool != Tool::Pen)
        tool = Tool::Select; // the pen stays for the next stroke
}

void BoardEditor::deleteSelected() {
    if (selection())
        objects.erase(objects.begin() + selected);
    selected = -1;
}

void BoardEditor::bringToFront() {
    if (!selection() || isTop())
        return;
    BoardObject o = objects[size_t(selected)];
    // The copy above is needed because erase would leave a reference to the object pointing at
    // another element.
    objects.erase(objects.begin() + selected);
    objects.push_back(o);
    selected = int(objects.size()) - 1;
}

void BoardEditor::sendToBack() {
    if (!selection() || isBottom())
        return;
    BoardObject o = objects[size_t(selected)];
    objects.erase(objects.begin() + selected);
    objects.insert(objects.begin(), o);
    selected = 0;
}

void BoardEditor::nudge(int dx, int dy) {
    if (BoardObject* o = selection()) {
        o->left += dx, o->right += dx, o->top += dy, o->bottom += dy;
        // The stroke points move with the rectangle so the two stay in step.
        o->points.translate(dx, dy);
    }
}

void BoardEditor::grow(int dw, int dh) {
    if (BoardObject* o = selection())
        OpsOf(o->kind).grow(*o, dw, dh);
}

} // namespace kvc::board
