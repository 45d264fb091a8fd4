#include "board_history.h"

namespace kvc::board {

// One change: the board before and after it. The change is already made when the step is
// pushed, so its first redo does nothing.
class BoardHistory::Step : public QUndoCommand {
public:
    Step(BoardHistory& history, State before, State after, Change change)
        : history_(history), before_(std::move(before)), after_(std::move(after)), change_(change) {
    }

    void undo() override { history_.restore(before_); }
    void redo() override {
        if (pushed_)
            history_.restore(after_);
        pushed_ = true;
    }
    int id() const override { return change_ == Change::Other ? -1 : int(change_); }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const Step*>(other);
        // A run of one kind of change to one object; a text typed into a box just made joins
        // the step that made it.
        if (next->after_.selected != after_.selected || next->after_.selected < 0)
            return false;
        after_ = next->after_;
        return true;
    }

private:
    BoardHistory& history_;
    State before_, after_;
    Change change_;
    bool pushed_ = false;
};

BoardHistory::BoardHistory(BoardEditor& board) : board_(board) {
    committed_ = {board_.objects, board_.selected};
}

void BoardHistory::commit(Change change) {
    State now{board_.objects, board_.selected};
    if (now.objects == committed_.objects) {
        committed_.selected = now.selected; // a new selection alone is no step
        return;
    }
    State before = std::move(committed_);
    committed_ = now;
    stack_.push(new Step(*this, std::move(before), std::move(now), change));
}

void BoardHistory::restore(const State& state) {
    board_.objects = state.objects;
    board_.selected = state.selected;
    committed_ = state;
}

} // namespace kvc::board
