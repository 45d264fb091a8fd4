#pragma once
// The drawing board's history while it is open: each change of its objects (adding, moving,
// resizing, restyling, deleting, arranging, editing a text) is one step on an undo stack, so
// that it can be undone and redone. A change is made on the board first and recorded here as
// the objects before and after it; changes of one kind to the same object in a row (a slider
// dragged, an arrow key held, the text typed into a box just made) make one step.

#include "board_editor.h"

#include <QUndoStack>

#include <vector>

namespace kvc::board {

class BoardHistory {
public:
    // What a change was, for joining a run of them into one step.
    enum class Change { Other, Created, Restyled, Nudged };

    explicit BoardHistory(BoardEditor& board);

    // Records the board's objects as they stand now as a step, when they differ from the last
    // step's; `change` and the selected object say whether it continues the last step.
    void commit(Change change = Change::Other);
    bool canUndo() const { return stack_.canUndo(); }
    bool canRedo() const { return stack_.canRedo(); }
    // Puts the objects and the selection back as they were before (after) the step.
    void undo() { stack_.undo(); }
    void redo() { stack_.redo(); }
    QUndoStack& stack() { return stack_; }

private:
    struct State {
        std::vector<BoardObject> objects;
        int selected = -1;
    };
    class Step;
    void restore(const State& state);

    BoardEditor& board_;
    State committed_; // the objects as the last step left them
    QUndoStack stack_;
};

} // namespace kvc::board
