#include "scroll_engine.h"

#include <QPainter>

#include <algorithm>
#include <memory>

namespace kvc {
namespace scroll {
namespace {

// The first pattern of sample columns: how many samples and how far apart the columns are.
struct Columns {
    int n = -1; // index of the last sample
    int x0 = 0;
    int e = 1;
};

Columns ColumnLayout(VerticalPattern pattern, int w) {
    Columns c;
    c.e = (w - 50) / 100;
    if (c.e > 0) {
        c.n = 4999;
        c.x0 = 20;
    } else {
        c.e = 1;
        c.n = std::min(100, w - 15) * 50 - 1;
        c.x0 = 10;
    }
    if (pattern == VerticalPattern::C) {
        c.x0 = 5;
        c.e = 1;
    }
    return c;
}

bool Inside(const QPoint& p, int w, int h) {
    return p.x() >= 0 && p.y() >= 0 && p.x() <= w && p.y() <= h;
}

// Samples outside the grab (a window too small for the pattern) make the pattern unusable.
std::vector<QPoint> UsableOrNone(std::vector<QPoint> samples, int w, int h) {
    for (const QPoint& p : samples)
        if (!Inside(p, w, h))
            return {};
    return samples;
}

std::vector<QRgb> ValuesAt(const QImage& image, const std::vector<QPoint>& samples) {
    std::vector<QRgb> values;
    values.reserve(samples.size());
    for (const QPoint& p : samples)
        values.push_back(reinterpret_cast<const QRgb*>(image.constScanLine(p.y()))[p.x()]);
    return values;
}

// The first shift in first..limit at which every sample of `before`, moved by shift * step,
// equals `after`; the comparison of one shift ends at its first differing sample.
int FirstMatchingShift(const QImage& before, const QImage& after,
                       const std::vector<QPoint>& samples, QPoint step, int first, int limit) {
    if (samples.empty() || before.isNull() || after.isNull())
        return -1;
    const std::vector<QRgb> values = ValuesAt(before, samples);
    const int w = after.width(), h = after.height();
    for (int s = first; s <= limit; ++s) {
        const int dx = step.x() * s, dy = step.y() * s;
        bool all = true;
        for (size_t k = 0; k < samples.size() && all; ++k) {
            const int x = samples[k].x() - dx, y = samples[k].y() - dy;
            all = x >= 0 && y >= 0 && x < w && y < h &&
                  reinterpret_cast<const QRgb*>(after.constScanLine(y))[x] == values[k];
        }
        if (all)
            return s > 0 && s < limit ? s : -1;
    }
    return -1;
}

} // namespace

std::vector<QPoint> VerticalSamples(VerticalPattern pattern, int w, int h) {
    Columns c = ColumnLayout(pattern, w);
    int g = 50, y0 = 0;
    const int r = pattern == VerticalPattern::B ? 2 : 1;
    if (h >= 150) {
        y0 = pattern == VerticalPattern::A   ? std::max(h / 2, 120)
             : pattern == VerticalPattern::B ? h - 25
                                             : h - 10;
    } else if (h >= 100) {
        g = 25;
        y0 = pattern == VerticalPattern::B ? h - 25 : h - 10;
        c.n /= 2;
    } else {
        g = 15;
        y0 = pattern == VerticalPattern::A   ? h - 10
             : pattern == VerticalPattern::B ? h - 15
                                             : h - 5;
        c.n /= 4;
    }
    std::vector<QPoint> samples;
    for (int k = 0; k <= c.n; ++k)
        samples.emplace_back(c.x0 + c.e * (k / g), y0 - r * (k % g));
    return UsableOrNone(std::move(samples), w, h);
}

std::vector<QPoint> HorizontalSamples(HorizontalPattern pattern, int w, int h) {
    std::vector<QPoint> samples;
    if (pattern == HorizontalPattern::One) {
        const int c = std::max(30, (w / 4) * 3 - 10);
        const int count = std::min(4999, 15 * c) + 1;
        for (int k = 0; k < count; ++k)
            samples.emplace_back(w / 4 + k % c, 5 + k / c);
    } else if (pattern == HorizontalPattern::Two) {
        int rs = (h - 100) / 100, n = 9998;
        if (rs <= 0) {
            rs = 1;
            n = std::min(100, h - 15) * 50 - 1;
        }
        const bool wide = w > 250;
        const int x0 = w / 2 + (wide ? 100 : 50), step = wide ? 2 : 1;
        for (int k = 0; k <= n; ++k)
            samples.emplace_back(x0 - step * (k % 100), 5 + rs * (k / 100));
    } else {
        const int b = std::max(10, h - 50);
        const int count = std::min(4999, 15 * b) + 1;
        for (int k = 0; k < count; ++k)
            samples.emplace_back(50 + k / b, 40 + k % b);
    }
    return UsableOrNone(std::move(samples), w, h);
}

int FindVerticalShift(const QImage& before, const QImage& after, const std::vector<QPoint>& samples,
                      int first, int limit) {
    return FirstMatchingShift(before, after, samples, QPoint(0, 1), first, limit);
}

int FindHorizontalShift(const QImage& before, const QImage& after,
                        const std::vector<QPoint>& samples, int limit) {
    return FirstMatchingShift(before, after, samples, QPoint(1, 0), 0, limit);
}

} // namespace scroll

namespace {

using scroll::HorizontalPattern;
using scroll::VerticalPattern;

// The picture being stitched: its rows grow step by step, so room is kept ahead of them and
// the picture is cut to its size at the end.
class GrowingPicture {
public:
    GrowingPicture(int width, int height, const ScrollLimits& limits)
        : limits_(limits), width_(width), height_(height) {
        reserve(width, height);
    }
    int width() const { return width_; }
    int height() const { return height_; }
    bool capped() const { return capped_; }
    // Grows by `rows`; false (and nothing grows) beyond the limits.
    bool growRows(int rows) { return resize(width_, height_ + rows); }
    bool growColumns(int columns) { return resize(width_ + columns, height_); }
    // Copies `source` (a block of `from`) to `at`, clipped to the picture.
    void put(const QImage& source, const QRect& from, const QPoint& at) {
        if (source.isNull())
            return;
        QRect target(at, from.size());
        target &= QRect(0, 0, width_, height_);
        if (target.isEmpty())
            return;
        QPainter p(&store_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target.topLeft(), source,
                    QRect(from.topLeft() + (target.topLeft() - at), target.size()));
    }
    QImage result() const {
        return store_.size() == QSize(width_, height_) ? store_
                                                       : store_.copy(0, 0, width_, height_);
    }

private:
    bool fits(int w, int h) const {
        return h <= limits_.maxHeight && w <= limits_.maxHeight &&
               qint64(w) * h * 4 <= limits_.maxBytes;
    }
    bool resize(int w, int h) {
        if (!fits(w, h)) {
            capped_ = true;
            return false;
        }
        if (w > store_.width() || h > store_.height())
            reserve(w > store_.width() ? w : store_.width(),
                    h > store_.height() ? std::max(h, std::min(store_.height() * 2, cap(w))) : h);
        width_ = w;
        height_ = h;
        return true;
    }
    // The tallest picture of width `w` the limits allow.
    int cap(int w) const {
        return int(std::min<qint64>(limits_.maxHeight, limits_.maxBytes / (qint64(w) * 4)));
    }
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

    ScrollLimits limits_;
    QImage store_;
    int width_ = 0;
    int height_ = 0;
    bool capped_ = false;
};

// The distance by three patterns, cheapest first. While `early` all three are measured; later
// the second only when the first fell short of the largest distance seen, and the third only
// when the second did (a pattern left out counts -1). The largest result wins.
int CheapestFirst(const std::function<int()>& first, const std::function<int()>& second,
                  const std::function<int()>& third, bool early, int largest) {
    const int a = first();
    const int b = early || a < largest ? second() : -1;
    const int c = early || b < largest ? third() : -1;
    return std::max({a, b, c});
}

class Engine {
public:
    Engine(ScrollTarget& target, QRect bounds, const ScrollLimits& limits)
        : t_(target), limits_(limits) {
        // The area measured and copied leaves the scroll bars out.
        const int right = bounds.right() - (t_.hasVerticalBar() ? t_.barThickness() : 0);
        const int bottom = bounds.bottom() - (t_.hasHorizontalBar() ? t_.barThickness() : 0);
        L = bounds.left();
        T = bounds.top();
        W = right - L;
        H = bottom - T;
    }

    ScrollCapture run();

private:
    QRect area() const { return QRect(L, T, W + 1, H + 1); }
    QImage grabArea() { return t_.grab(area()); }
    void stepDown();
    int horizontalStep();
    // Copies window rows from..end-1 (column `skip` on) of `screen`, or of the live screen
    // when it is null, to the picture at (column + skip, row + from). When the column's rows
    // filled so far end below `row + from`, the strip starts higher so that no row is left
    // out; `covered` is moved to the strip's end.
    void copyStrip(const QImage* screen, int from, int end, int row, int skip, int& covered);
    bool horizontalOnly() const { return t_.hasHorizontalBar() && !t_.hasVerticalBar(); }

    ScrollTarget& t_;
    ScrollLimits limits_;
    int L = 0, T = 0, W = 0, H = 0;
    bool useWheel_ = false;
    int lastVStep_ = 0;
    int lastHStep_ = 0;
    std::unique_ptr<GrowingPicture> picture_;
    int column_ = 0;
};

void Engine::stepDown() {
    if (horizontalOnly())
        return;
    if (useWheel_)
        t_.wheelDown(QRect(QPoint(L + 1, T + 1), QPoint(L + W - 1, T + H - 1)));
    else
        t_.lineDown();
}

void Engine::copyStrip(const QImage* screen, int from, int end, int row, int skip, int& covered) {
    const int start = std::clamp(covered - row, 0, from);
    if (end <= start)
        return;
    const QRect rows(skip, start, picture_->width() - column_ - skip, end - start);
    const QPoint at(column_ + skip, row + start);
    if (screen)
        picture_->put(*screen, rows, at);
    else
        picture_->put(t_.grab(rows.translated(L, T)), QRect(QPoint(0, 0), rows.size()), at);
    covered = std::max(covered, row + end);
}

int Engine::horizontalStep() {
    if (!t_.mayScrollHorizontally())
        return 0;
    int sum = 0, target = 0, largest = 0, successes = 0, failures = 0, d = 0;
    do {
        const QImage before = grabArea();
        const int hBefore = t_.horizontalPosition();
        t_.lineRight();
        t_.settle();
        const QImage after = grabArea();
        const int hAfter = t_.horizontalPosition();
        auto find = [&](HorizontalPattern p) {
            return scroll::FindHorizontalShift(before, after, scroll::HorizontalSamples(p, W, H),
                                               W / 2);
        };
        d = CheapestFirst([&] { return find(HorizontalPattern::One); },
                          [&] { return find(HorizontalPattern::Two); },
                          [&] { return find(HorizontalPattern::Three); }, successes <= 2, largest);
        if (d <= 0 && hAfter > hBefore && lastHStep_ > 0)
            d = lastHStep_;
        if (d > 0) {
            ++successes;
            lastHStep_ = d;
            largest = std::max(largest, d);
            if (target == 0)
                target = std::max(W / 2, W - 3 * d);
            sum += d;
            if (sum >= target)
                return sum;
        } else {
            ++failures;
        }
        if (t_.cancelled())
            return 0;
    } while (!(failures >= 3 && d <= 0));
    return sum;
}

ScrollCapture Engine::run() {
    ScrollCapture out;
    if (W < 2 || H < 2)
        return out;
    std::vector<int> steps;
    bool distanceFound = false;
    useWheel_ = t_.wheelOnly();
    t_.scrollToStart(t_.hasHorizontalBar());
    t_.settle();

    // The first screen, whole.
    picture_ = std::make_unique<GrowingPicture>(W + 1, H + 1, limits_);
    column_ = 0;
    int row = 0, skip = 0;
    int covered = H + 1; // rows of the column filled from the top
    picture_->put(grabArea(), QRect(0, 0, W + 1, H + 1), QPoint(0, 0));

    size_t index = 0;
    int largest = -1, noProgress = 0;
    bool heightCapped = false;
    for (;;) {
        const bool firstColumn = column_ == 0;
        QImage before;
        int vBefore = -1;
        if (firstColumn) {
            before = grabArea();
            vBefore = t_.verticalPosition();
        }
        if (t_.cancelled()) {
            out.cancelled = true;
            break;
        }
        stepDown();
        t_.settle();

        int c = -1;
        QImage after;
        if (firstColumn) {
            const int vAfter = t_.verticalPosition();
            after = grabArea();
            const int first = vAfter > vBefore && lastVStep_ == 0 ? 1 : 0;
            auto find = [&](VerticalPattern p) {
                return scroll::FindVerticalShift(before, after, scroll::VerticalSamples(p, W, H),
                                                 first, H / 2);
            };
            c = CheapestFirst([&] { return find(VerticalPattern::A); },
                              [&] { return find(VerticalPattern::B); },
                              [&] { return find(VerticalPattern::C); }, index <= 2, largest);
            if (c <= 0 && vAfter > vBefore && lastVStep_ > 0)
                c = lastVStep_;
            if (c > 0) {
                if (heightCapped || !picture_->growRows(c)) {
                    // The picture holds no more rows: the window has moved on, and this
                    // column ends here with what still fits.
                    heightCapped = true;
                    row += c;
                    c = -1;
                    noProgress = 5;
                } else {
                    steps.push_back(c);
                    ++index;
                    distanceFound = true;
                    lastVStep_ = c;
                    largest = std::max(largest, c);
                }
            }
        } else {
            c = index < steps.size() ? steps[index] : -1;
            ++index;
        }

        if (c > 0) {
            noProgress = 0;
            row += c;
            const bool tall = H >= 150;
            const int from = tall ? 50 : 30, height = tall ? c : c + 20;
            // The strip reaches at least the window's middle: a later step, always shorter
            // than half the window, then cannot carry rows past the top before they are copied.
            copyStrip(firstColumn ? &after : nullptr, from, std::max(from + height, (H + 1) / 2),
                      row, skip, covered);
        } else if (noProgress < 5) {
            ++noProgress;
        }
        if (!distanceFound && noProgress >= 3 && !t_.hasVerticalBar())
            useWheel_ = true;
        if (firstColumn && steps.size() >= size_t(limits_.maxSteps))
            noProgress = 5; // no room to record more distances: the column ends

        if (noProgress >= 5) {
            copyStrip(nullptr, 50, H + 1, row, skip, covered);
            const int s = horizontalStep();
            if (s > 0 && picture_->growColumns(s)) {
                noProgress = 0;
                column_ += s;
                skip = 3;
                if (!horizontalOnly()) {
                    t_.scrollToStart(false);
                    t_.settle();
                }
                row = 0;
                index = 0;
                covered = 0;
                copyStrip(nullptr, 0, H + 1, row, 3, covered);
            }
        }
        if (noProgress >= 5)
            break;
        if (t_.cancelled()) {
            out.cancelled = true;
            break;
        }
    }
    out.capped = picture_->capped() || heightCapped;
    out.picture = picture_->result();
    return out;
}

} // namespace

ScrollCapture CaptureScrolling(ScrollTarget& target, QRect bounds, const ScrollLimits& limits) {
    return Engine(target, bounds, limits).run();
}

} // namespace kvc
