#pragma once
// Undo and redo of whole-picture snapshots, at most 15 kept on each side.

#include <QImage>

#include <deque>

namespace kvc {

class UndoStack {
public:
    static constexpr int kLimit = 15;

    // Saves the picture before a change. Pictures narrower or lower than 2 pixels are not kept.
    void Save(const QImage& current);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Returns the picture to show; `current` goes onto the other stack.
    QImage Undo(const QImage& current);
    QImage Redo(const QImage& current);
    void Clear();
    int UndoCount() const { return int(undo_.size()); }
    // The picture counts as modified while an undo snapshot exists.
    bool Modified() const { return CanUndo(); }

private:
    static void Push(std::deque<QImage>& stack, const QImage& image);
    std::deque<QImage> undo_;
    std::deque<QImage> redo_;
};

} // namespace kvc
