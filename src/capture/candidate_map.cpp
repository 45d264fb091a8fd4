#include "candidate_map.h"

#include <QHash>

#include <algorithm>

namespace kvc {

TMyWinObject MakeCandidate(const platform::WindowInfo& window, const QRect& desktop,
                           bool roundedCorners) {
    const WindowShape shape = MakeWindowShape(window, desktop, roundedCorners);
    return TMyWinObject{window.id, shape.bounds, shape.outline};
}

void CandidateMap::BuildCandidates(const QVector<platform::WindowInfo>& snapshot,
                                   const QRect& desktop, bool roundedCorners) {
    nodes_.clear();
    roots_.clear();
    candidates_.clear();
    desktop_ = desktop;
    rounded_ = roundedCorners;
    // The tree: the snapshot lists parents before children and siblings from the top down.
    QHash<platform::WindowId, int> index;
    for (const platform::WindowInfo& w : snapshot) {
        index.insert(w.id, int(nodes_.size()));
        nodes_.append(Node{w, {}});
    }
    for (int i = 0; i < nodes_.size(); ++i) {
        const auto parent = index.find(nodes_[i].info.parent);
        if (parent == index.end())
            roots_.prepend(i);
        else
            nodes_[*parent].children.prepend(i);
    }

    // Coarse scan on the 10-pixel grid: the candidates, in the order the scan meets them.
    const int W = desktop.width(), H = desktop.height();
    const int nx = W / 10 + 1, ny = H / 10 + 1;
    QVector<int> coarse;
    Rasterise(coarse, nx, ny, 10, 0);
    int last = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const int hit = coarse[j * nx + i];
            if (hit == 0 || hit == last)
                continue;
            const platform::WindowInfo& w = nodes_[hit - 1].info;
            if (!candidates_.contains(w.id)) {
                candidates_.insert(w.id, MakeCandidate(w, desktop, roundedCorners));
                last = hit;
            }
        }

    // Fine map: one sample at the centre of every 4 x 4 cell.
    cellsX_ = W / 4;
    cellsY_ = H / 4;
    QVector<int> fine;
    Rasterise(fine, cellsX_, cellsY_, 4, 2);
    hitMap_.resize(fine.size());
    for (qsizetype k = 0; k < fine.size(); ++k)
        hitMap_[k] = fine[k] == 0 ? platform::kNoWindow : nodes_[fine[k] - 1].info.id;
}

void CandidateMap::Rasterise(QVector<int>& grid, int nx, int ny, int step, int offset) const {
    grid.fill(0, qsizetype(nx) * ny);
    // Samples covered by a screen rectangle: index range of x0 <= step * i + offset < x1.
    auto range = [&](int lo, int hi, int count) {
        auto first = [&](int v) {
            const int t = v - offset;
            return t <= 0 ? 0 : (t + step - 1) / step;
        };
        return std::make_pair(std::clamp(first(lo), 0, count), std::clamp(first(hi), 0, count));
    };
    // Windows painted bottom to top, each clipped to its parent, so the deepest topmost wins.
    std::function<void(int, const QRegion&)> paint = [&](int n, const QRegion& clip) {
        const platform::WindowInfo& w = nodes_[n].info;
        if (!w.viewable)
            return;
        QRegion area = w.shape.isEmpty() ? QRegion(w.rect) : w.shape.translated(w.rect.topLeft());
        area = area.intersected(clip).translated(-desktop_.topLeft());
        for (const QRect& r : area) {
            const auto [x0, x1] = range(r.left(), r.left() + r.width(), nx);
            const auto [y0, y1] = range(r.top(), r.top() + r.height(), ny);
            for (int j = y0; j < y1; ++j)
                std::fill(grid.begin() + qsizetype(j) * nx + x0,
                          grid.begin() + qsizetype(j) * nx + x1, n + 1);
        }
        const QRegion inside = area.translated(desktop_.topLeft());
        for (int child : nodes_[n].children)
            if (LeadsToClient(n, child))
                paint(child, inside);
    };
    for (int root : roots_)
        paint(root, QRegion(desktop_));
}

bool CandidateMap::Contains(int n, platform::WindowId id) const {
    if (nodes_[n].info.id == id)
        return true;
    for (int child : nodes_[n].children)
        if (Contains(child, id))
            return true;
    return false;
}

bool CandidateMap::LeadsToClient(int n, int child) const {
    // Inside a window manager's frame only the way to the application's window counts: the
    // title bar, borders and buttons are the frame's own, so pointing at them picks the whole
    // framed window, as the window system reports a top-level window for its non-client area.
    const platform::WindowId client = nodes_[n].info.client;
    return client == platform::kNoWindow || Contains(child, client);
}

const TMyWinObject* CandidateMap::CandidateAt(int x, int y) const {
    if (hitMap_.isEmpty())
        return nullptr;
    qsizetype index = qsizetype(x / 4) + qsizetype(cellsX_) * (y / 4);
    index = std::clamp<qsizetype>(index, 0, hitMap_.size() - 1);
    return Find(hitMap_[index]);
}

const TMyWinObject* CandidateMap::Find(platform::WindowId id) const {
    const auto it = candidates_.find(id);
    return it == candidates_.end() ? nullptr : &*it;
}

platform::WindowId CandidateMap::WindowAt(const QPoint& screen) const {
    platform::WindowId found = platform::kNoWindow;
    std::function<bool(int)> search = [&](int n) {
        const platform::WindowInfo& w = nodes_[n].info;
        const QRegion area =
            w.shape.isEmpty() ? QRegion(w.rect) : w.shape.translated(w.rect.topLeft());
        if (!w.viewable || !area.contains(screen))
            return false;
        found = w.id;
        for (auto it = nodes_[n].children.rbegin(); it != nodes_[n].children.rend(); ++it)
            if (LeadsToClient(n, *it) && search(*it))
                return true;
        return true;
    };
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if (search(*it))
            break;
    return found;
}

} // namespace kvc
