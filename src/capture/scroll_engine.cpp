#include "scroll_engine.h"

#include "scroll_pane.h"

#include "base/log_categories.h"
#include "base/texts.h"

#include <QPainter>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace kvc {

QString ScrollProblemText(ScrollProblem problem) {
    switch (problem) {
    case ScrollProblem::None:
        return QString();
    case ScrollProblem::NothingScrolled:
        return QCoreApplication::translate("kvc::texts",
                                           "這個視窗沒有捲動：請指向可以捲動的內容。");
    case ScrollProblem::NoPane:
        return QCoreApplication::translate("kvc::texts",
                                           "找不到視窗中捲動的部分，沒有擷取任何內容。");
    case ScrollProblem::LostTrack:
        return QCoreApplication::translate(
            "kvc::texts", "捲動時視窗內容的變化無法對齊，只保留了確實擷取的部分。");
    case ScrollProblem::NotBackAtStart:
        return QCoreApplication::translate("kvc::texts",
                                           "視窗沒有回到內容的開頭，只保留了已擷取的欄。");
    }
    return QString();
}

namespace {

// The pane's content as it is stitched: rows grow step by step and columns by column, so room
// is kept ahead of them and the picture is cut to its size at the end.
class GrowingPicture {
public:
    GrowingPicture(int width, int height, int maxHeight, qint64 maxBytes)
        : maxHeight_(maxHeight), maxBytes_(maxBytes), width_(width), height_(height) {
        reserve(width, height);
    }
    int width() const { return width_; }
    int height() const { return height_; }
    bool fits(int w, int h) const {
        return h <= maxHeight_ && w <= maxHeight_ && qint64(w) * h * 4 <= maxBytes_;
    }
    // Grows to (at least) `w` x `h`; false (and nothing grows) beyond the limits.
    bool growTo(int w, int h) {
        w = std::max(w, width_);
        h = std::max(h, height_);
        if (!fits(w, h))
            return false;
        if (w > store_.width() || h > store_.height())
            reserve(std::max(w, store_.width()),
                    h > store_.height() ? std::max(h, std::min(store_.height() * 2, cap(w)))
                                        : store_.height());
        width_ = w;
        height_ = h;
        return true;
    }
    void put(const QImage& source, const QRect& from, const QPoint& at) {
        QPainter p(&store_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at, source, from);
    }
    QImage result() const { return store_.copy(0, 0, width_, height_); }

private:
    int cap(int w) const { return int(std::min<qint64>(maxHeight_, maxBytes_ / (qint64(w) * 4))); }
    void reserve(int w, int h) {
        QImage grown(w, h, QImage::Format_RGB32);
        grown.fill(Qt::white);
        if (!store_.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, store_);
        }
        store_ = grown;
    }

    int maxHeight_;
    qint64 maxBytes_;
    QImage store_;
    int width_ = 0;
    int height_ = 0;
};

// Steps leave at least this share of the pane, and this many rows, in both grabs: enough to
// measure the distance without doubt.
constexpr double kOverlapShare = 0.25;
constexpr int kMinOverlap = 24;
// Wheel notches sent at once when going back to the beginning.
constexpr int kReturnNotches = 15;
constexpr int kMaxReturnRounds = 200;
// The first step, which finds the pane, moves the content at least this far, in so many
// notches at most.
constexpr int kFirstShiftAtLeast = 8;
constexpr int kFirstNotchesAtMost = 4;
// Settles looked at before a step counts as at rest.
constexpr int kRestLooks = 50;

class Engine {
public:
    Engine(ScrollTarget& target, QRect bounds, const ScrollLimits& limits)
        : t_(target), area_(bounds), limits_(limits) {}

    ScrollCapture run();

private:
    QRect paneOnScreen() const { return pane_.translated(area_.topLeft()); }
    // Where the pointer rests while the pane is scrolled.
    QPoint paneCentre() const { return paneOnScreen().center(); }
    // The window back at its beginning: the key, then the wheel up (and left) until nothing
    // moves any more. `watch` is what to look at, `at` where the pointer is.
    void backToStart(const QRect& watch, const QPoint& at, bool left);
    // What `watch` shows once a step from `from` has come to rest: settled, and then nothing
    // changing for as long as a step may take to begin (an animated scroll may pause between
    // its frames longer than a repaint takes).
    QImage restedAfter(const QRect& watch, const QImage& from);
    int minOverlap(int length) const { return std::max(kMinOverlap, int(length * kOverlapShare)); }
    // Notches for one step down: as many as leave the overlap, one at least.
    int notchesPerStep() const;
    // Scrolls the current column to its end from `row` (the content's row at the pane's top),
    // appending what comes into view; `pane` is what the pane shows, and is left showing where
    // the column ended. The first column records its steps; later columns repeat them and must
    // find the same distances. Returns the content's height reached.
    struct Step {
        int notches = 0;
        int distance = 0;
    };
    int scrollColumn(QImage& pane, int row, std::vector<Step>* record,
                     const std::vector<Step>* replay);
    // Moves one pane width (less the overlap) to the right; the distance, or 0 at the right end.
    int stepAcross(QImage& pane);
    void fail(ScrollProblem problem) {
        if (out_.problem == ScrollProblem::None)
            out_.problem = problem;
    }
    bool stop();

    ScrollTarget& t_;
    QRect area_;
    ScrollLimits limits_;
    QRect pane_; // in the area's coordinates
    int perNotch_ = 0;
    int column_ = 0;
    int complete_ = 0; // columns of the picture whose every row is the content's
    std::unique_ptr<GrowingPicture> content_;
    ScrollCapture out_;
};

bool Engine::stop() {
    if (out_.cancelled || t_.cancelled()) {
        out_.cancelled = true;
        return true;
    }
    return out_.problem != ScrollProblem::None || out_.capped;
}

void Engine::backToStart(const QRect& watch, const QPoint& at, bool left) {
    QImage seen = t_.grab(watch);
    t_.keyToStart(at);
    seen = t_.settle(watch, seen);
    for (int across = 0; across < (left ? 2 : 1); ++across)
        for (int round = 0; round < kMaxReturnRounds && !t_.cancelled(); ++round) {
            if (across == 0)
                t_.wheel(at, -kReturnNotches);
            else
                t_.wheelAcross(at, -kReturnNotches);
            const QImage now = t_.settle(watch, seen);
            if (!scroll::Moved(seen, now))
                break;
            seen = now;
        }
}

QImage Engine::restedAfter(const QRect& watch, const QImage& from) {
    QImage now = t_.settle(watch, from);
    for (int look = 0; look < kRestLooks && now != from && !stop(); ++look) {
        QImage later = t_.settle(watch, now);
        if (later == now)
            break;
        now = std::move(later);
    }
    return now;
}

int Engine::notchesPerStep() const {
    const int reach = pane_.height() - minOverlap(pane_.height());
    return std::clamp(reach / std::max(1, perNotch_), 1, 50);
}

int Engine::scrollColumn(QImage& pane, int row, std::vector<Step>* record,
                         const std::vector<Step>* replay) {
    const QPoint at = paneCentre();
    const int h = pane_.height();
    scroll::LinePrints before = scroll::RowPrints(pane);
    int maxNotches = 50;
    for (size_t index = replay ? 0 : record->size(); !stop(); ++index) {
        if (replay && index >= replay->size())
            break; // as far down as the first column went
        if (!replay && int(record->size()) >= limits_.maxSteps) {
            out_.capped = true;
            break;
        }
        const int notches =
            replay ? (*replay)[index].notches : std::min(maxNotches, notchesPerStep());
        t_.wheel(at, notches);
        ++out_.steps;
        QImage now = t_.settle(paneOnScreen(), pane);
        scroll::LinePrints after = scroll::RowPrints(now);
        int d = now == pane
                    ? 0
                    : scroll::MeasureShift(before, after, notches * perNotch_, minOverlap(h));
        if (d < 0 && !replay && notches > 1) {
            // Too far to be placed on the step before: back up, and smaller steps from now on.
            maxNotches = notches / 2;
            t_.wheel(at, -notches);
            now = t_.settle(paneOnScreen(), now);
            after = scroll::RowPrints(now);
            const int below = scroll::MeasureShift(before, after, 0, minOverlap(h));
            const int above =
                below < 0 ? scroll::MeasureShift(after, before, 0, minOverlap(h)) : -1;
            if (below == 0 || (above > 0 && above <= row)) {
                // Where it was, or above it: those rows are in the picture already.
                row -= std::max(0, above);
                pane = now;
                before = after;
                continue;
            }
            d = below; // further down than before: a step like any other
        }
        qCDebug(lcScroll, "step %d notches %d moved %d", int(index), notches, d);
        if (d == 0 && !replay)
            break; // nothing moved, or only something blinked: the end
        if (d <= 0 || (replay && d != (*replay)[index].distance)) {
            fail(ScrollProblem::LostTrack);
            break;
        }
        if (!replay) {
            if (!content_->growTo(content_->width(), row + h + d)) {
                out_.capped = true;
                break;
            }
            record->push_back({notches, d});
            // A step cut short by the end of the content says nothing of the notch.
            if (d >= notches * perNotch_)
                perNotch_ = std::max(perNotch_, d / notches);
        }
        content_->put(now, QRect(0, h - d, pane_.width(), d), QPoint(column_, row + h));
        row += d;
        pane = now;
        before = after;
    }
    return row + h;
}

int Engine::stepAcross(QImage& pane) {
    const QPoint at = paneCentre();
    const int w = pane_.width();
    const int target = w - minOverlap(w);
    int moved = 0, perNotch = 0;
    scroll::LinePrints before = scroll::ColumnPrints(pane);
    while (moved < target && !stop()) {
        const int notches = perNotch > 0 ? std::max(1, (target - moved) / perNotch) : 1;
        t_.wheelAcross(at, notches);
        const QImage now = t_.settle(paneOnScreen(), pane);
        if (now == pane)
            break;
        const scroll::LinePrints after = scroll::ColumnPrints(now);
        // Turned a quarter, a column is a row: the content moving left is rows moving up.
        const int d = scroll::MeasureShift(before, after, notches * perNotch, minOverlap(w));
        if (d <= 0) {
            if (d < 0)
                fail(ScrollProblem::LostTrack);
            break;
        }
        if (moved + d > target) {
            // Too far for the overlap with the column before: back to where it was.
            t_.wheelAcross(at, -notches);
            t_.settle(paneOnScreen(), now);
            break;
        }
        perNotch = std::max(perNotch, d / notches);
        moved += d;
        pane = now;
        before = after;
    }
    return moved;
}

ScrollCapture Engine::run() {
    if (area_.width() < 16 || area_.height() < 16)
        return out_;
    backToStart(area_, area_.center(), true);
    const QImage first = t_.grab(area_);
    if (first.isNull() || stop())
        return out_;

    // One notch down shows which part of the window scrolls; where nothing moves down, one
    // notch to the right (a page that scrolls only sideways). Some toolkits turn the wheel
    // sideways themselves where their content scrolls only that way: the content moved left.
    const QPoint centre = area_.center();
    bool wheelDown = true; // which wheel moved the content in this first step
    const auto notch = [&](const QImage& from, int count) {
        if (wheelDown)
            t_.wheel(centre, count);
        else
            t_.wheelAcross(centre, count);
        ++out_.steps;
        return restedAfter(area_, from);
    };
    QImage second = notch(first, 1);
    if (!scroll::Moved(first, second)) {
        wheelDown = false;
        second = notch(first, 1);
        if (!scroll::Moved(first, second)) {
            fail(ScrollProblem::NothingScrolled);
            return out_;
        }
    }
    bool downwards = wheelDown;
    std::optional<scroll::PaneMovement> found =
        wheelDown ? scroll::FindPane(first, second) : scroll::FindPaneAcross(first, second);
    if (wheelDown && !found) {
        // Neither way leaves it to the check below, as a pane not found.
        found = scroll::FindPaneAcross(first, second);
        downwards = !found;
    }
    const auto findPane = [&](const QImage& moved) {
        return downwards ? scroll::FindPane(first, moved) : scroll::FindPaneAcross(first, moved);
    };
    // A first notch that moves the content a few pixels only (a toolkit may take the first
    // wheel event of a device for a tiny one) tells little of the pane: more notches, each
    // measured from the first picture.
    int notches = 1;
    while (found &&
           (found->shift < kFirstShiftAtLeast || found->pane.width() < area_.width() / 4) &&
           notches < kFirstNotchesAtMost && !stop()) {
        const QImage next = notch(second, 1);
        if (next == second)
            break;
        second = next;
        ++notches;
        found = findPane(second);
    }
    // A pane narrower than a quarter of the window is no pane the user pointed at: a part of
    // it repainted on its own, or a column that happened to match.
    if (!found || found->pane.width() < area_.width() / 4) {
        fail(ScrollProblem::NoPane);
        return out_;
    }
    pane_ = found->pane;
    out_.pane = pane_;
    qCDebug(lcScroll, "pane %d,%d %dx%d shift %d %s", pane_.x(), pane_.y(), pane_.width(),
            pane_.height(), found->shift, downwards ? "down" : "across");
    const int fixedAbove = pane_.top(), fixedBelow = area_.height() - pane_.bottom() - 1;
    const int h = pane_.height();
    perNotch_ = downwards ? std::max(1, found->shift / notches) : 0;
    const int firstShift = found->shift;
    content_ = std::make_unique<GrowingPicture>(
        pane_.width(), h, limits_.maxHeight - fixedAbove - fixedBelow, limits_.maxBytes);
    content_->put(first, pane_, QPoint(0, 0));
    QImage pane;
    if (!downwards) {
        // Back to the left edge: the columns start from the first picture.
        const QImage back = notch(second, -notches);
        pane = back.copy(pane_);
        if (pane != first.copy(pane_)) {
            fail(ScrollProblem::NotBackAtStart);
            return out_;
        }
    } else {
        pane = second.copy(pane_);
        if (!content_->growTo(pane_.width(), h + firstShift))
            out_.capped = true;
        else
            content_->put(pane, QRect(0, h - firstShift, pane_.width(), firstShift), QPoint(0, h));
    }

    // The first column measures its steps; the others repeat them and must find the same.
    std::vector<Step> steps;
    if (downwards)
        steps.push_back({notches, firstShift});
    const int height = downwards ? scrollColumn(pane, firstShift, &steps, nullptr) : h;
    complete_ = pane_.width();
    const QImage last = t_.grab(area_);
    QImage top = first.copy(pane_);
    while (!stop()) {
        const int across = stepAcross(pane);
        if (across <= 0 || stop() || !content_->growTo(column_ + pane_.width() + across, height))
            break;
        // Back to the top of the new column: it must show the top of the one before, moved.
        // Content that scrolls only sideways has no top to go back to (and a toolkit may turn
        // the wheel up into a step left).
        if (downwards)
            backToStart(paneOnScreen(), paneCentre(), false);
        const QImage newTop = t_.grab(paneOnScreen());
        if (newTop.copy(0, 0, pane_.width() - across, h) !=
            top.copy(across, 0, pane_.width() - across, h)) {
            fail(ScrollProblem::NotBackAtStart);
            break;
        }
        column_ += across;
        content_->put(newTop, QRect(0, 0, pane_.width(), h), QPoint(column_, 0));
        top = newTop;
        pane = newTop;
        scrollColumn(pane, 0, nullptr, &steps);
        if (out_.problem == ScrollProblem::None && !out_.capped)
            complete_ = column_ + pane_.width();
    }
    t_.finish();

    // The fixed parts above and below the pane, once, over the first column.
    const QImage below = last.isNull() ? first : last;
    // A column that went wrong half-way leaves only the columns before it.
    QImage picture(complete_, fixedAbove + height + fixedBelow, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), first, QRect(pane_.left(), 0, pane_.width(), fixedAbove));
    p.drawImage(QPoint(0, fixedAbove), content_->result(), QRect(0, 0, complete_, height));
    p.drawImage(QPoint(0, fixedAbove + height), below,
                QRect(pane_.left(), pane_.bottom() + 1, pane_.width(), fixedBelow));
    p.end();
    out_.picture = picture;
    return out_;
}

} // namespace

ScrollCapture CaptureScrolling(ScrollTarget& target, QRect bounds, const ScrollLimits& limits) {
    return Engine(target, bounds, limits).run();
}

} // namespace kvc
