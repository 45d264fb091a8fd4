#pragma once
// The windows a window-or-object capture can point at, from one snapshot of the window tree:
// candidates found on a 10-pixel grid and a hit map of 4 x 4-pixel cells. Pointing costs one
// array access and one look-up; the window system is never asked again.

#include "window_shape.h"

#include "platform/platform.h"

#include <QHash>
#include <QRegion>
#include <QVector>

namespace kvc {

// One capture candidate: the window, its bounds and outline in overlay coordinates.
struct TMyWinObject {
    platform::WindowId Handle = platform::kNoWindow;
    QRect Bounds;
    QRegion Region;
};

class CandidateMap {
public:
    // `desktop` in screen coordinates; `roundedCorners` as for window shapes.
    void BuildCandidates(const QVector<platform::WindowInfo>& snapshot, const QRect& desktop,
                         bool roundedCorners);
    // The candidate under an overlay point, or none.
    const TMyWinObject* CandidateAt(int x, int y) const;
    // The deepest viewable window at a screen point, as the window system would report it.
    platform::WindowId WindowAt(const QPoint& screen) const;

    int Count() const { return int(candidates_.size()); }
    QSize HitMapSize() const { return {cellsX_, cellsY_}; }
    const TMyWinObject* Find(platform::WindowId id) const;

private:
    // Whether the subtree of node `n` holds the window `id`.
    bool Contains(int n, platform::WindowId id) const;
    // Whether `child` of node `n` is searched: every child, except inside a window manager's
    // frame, where only the one that holds the application's window.
    bool LeadsToClient(int n, int child) const;
    // Fills `grid` (nx x ny samples at origin + step * i + offset) with window indices + 1.
    void Rasterise(QVector<int>& grid, int nx, int ny, int step, int offset) const;

    struct Node {
        platform::WindowInfo info;
        QVector<int> children; // bottom to top
    };
    QVector<Node> nodes_;
    QVector<int> roots_; // bottom to top
    QRect desktop_;
    bool rounded_ = false;
    QHash<platform::WindowId, TMyWinObject> candidates_;
    QVector<platform::WindowId> hitMap_;
    int cellsX_ = 0;
    int cellsY_ = 0;
};

TMyWinObject MakeCandidate(const platform::WindowInfo& window, const QRect& desktop,
                           bool roundedCorners);

} // namespace kvc
