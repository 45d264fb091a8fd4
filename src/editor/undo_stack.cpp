/*
 * Keeps two bounded deques of snapshots. Save pushes onto undo and drops redo; Undo and Redo move
 * the shown picture across.
 */
#include "undo_stack.h"

namespace kvc {

void UndoStack::Push(std::deque<QImage>& stack, const QImage& image) {
    // Tiny snapshots are skipped. The oldest ones drop once more than kLimit are held.
    if (image.width() < 2 || image.height() < 2)
        return;
    stack.push_back(image);
    while (int(stack.size()) > kLimit)
        stack.pop_front();
}

void UndoStack::Save(const QImage& current) {
    Push(undo_, current);
    redo_.clear();
}

QImage UndoStack::Undo(const QImage& current) {
    // With nothing to undo, the shown picture is returned and redo is left as it is.
    if (undo_.empty())
        return current;
    Push(redo_, current);
    QImage out = undo_.back();
    undo_.pop_back();
    return out;
}

QImage UndoStack::Redo(const QImage& current) {
    if (redo_.empty())
        return current;
    Push(undo_, current);
    QImage out = redo_.back();
    redo_.pop_back();
    return out;
}

void UndoStack::Clear() {
    undo_.clear();
    redo_.clear();
}

} // namespace kvc
