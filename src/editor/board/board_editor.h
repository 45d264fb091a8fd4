#pragma once
// The drawing board's objects and what the mouse and keys do to them, apart from any window:
// creating objects with the current tool, selecting the nearest object, moving it, resizing it
// by its grips, z-order and deleting. Points are in picture pixels; `zoom` (1 = 100 %) turns
// the board's screen tolerances into picture pixels.

#include "board_object.h"
#include "board_tools.h"

#include <optional>
#include <vector>

namespace kvc::board {

class BoardEditor {
public:
    std::vector<BoardObject> objects; // bottom first
    int selected = -1;
    Tool tool = Tool::Select;
    BoardObject templ; // the style of the next object

    void chooseTool(Tool t, const TTextBoardSettings& controls, const ShadowRecords& records);

    // Mouse with the left button. press() returns false when nothing on the board took the
    // press (the select tool on empty ground), so the view may pan instead.
    bool press(const QPointF& at, double zoom);
    void move(const QPointF& at);
    // True when a new object was made; it is then the selected one.
    bool release(const QPointF& at);
    bool dragging() const { return drag_ != Drag::None; }
    // The object being drawn, to show while the button is held.
    const std::optional<BoardObject>& preview() const { return preview_; }

    // The object nearest to `at` within 10 screen pixels, topmost on a tie; -1 when none.
    int hitTest(const QPointF& at, double zoom) const;
    // Grip centres of an object, in picture pixels: the two ends of a line, else the corners
    // and the middles of the sides.
    static std::vector<QPointF> Grips(const BoardObject& object);

    void deleteSelected();
    void bringToFront();
    void sendToBack();
    bool isTop() const { return selected == int(objects.size()) - 1; }
    bool isBottom() const { return selected == 0; }
    // Arrow keys: move by (dx, dy), or change the size by (dw, dh).
    void nudge(int dx, int dy);
    void grow(int dw, int dh);

    BoardObject* selection() {
        return selected >= 0 && selected < int(objects.size()) ? &objects[size_t(selected)]
                                                               : nullptr;
    }

private:
    enum class Drag { None, Create, Move, Resize };
    void finishCreate(const QPointF& at);

    Drag drag_ = Drag::None;
    QPointF origin_;
    BoardObject before_; // the selected object when the drag began
    int grip_ = -1;
    std::optional<BoardObject> preview_;
};

} // namespace kvc::board
