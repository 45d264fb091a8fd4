#include "scroll_pane.h"

#include <QTransform>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace kvc::scroll {
namespace {

QImage As32(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
               ? picture
               : picture.convertToFormat(QImage::Format_RGB32);
}

const QRgb* Row(const QImage& picture, int y) {
    return reinterpret_cast<const QRgb*>(picture.constScanLine(y));
}

// Colours alone are compared: the fourth byte of a pixel grabbed from the screen means nothing.
bool SameColour(QRgb a, QRgb b) {
    return ((a ^ b) & 0xffffff) == 0;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * 0x100000001b3ULL;
}

// Lines that occur only a few times (content that repeats gives a few shifts to choose from)
// and are not of one colour, by their hash.
constexpr int kFewTimes = 16;
std::unordered_multimap<std::uint64_t, int> DistinctLines(const LinePrints& prints) {
    std::unordered_map<std::uint64_t, int> count;
    for (int i = 0; i < prints.lines(); ++i)
        ++count[prints.whole[size_t(i)]];
    std::unordered_multimap<std::uint64_t, int> at;
    for (int i = 0; i < prints.lines(); ++i)
        if (!prints.uniform[size_t(i)] && count[prints.whole[size_t(i)]] <= kFewTimes)
            at.emplace(prints.whole[size_t(i)], i);
    return at;
}

// Shifts 0..maxShift voted for by the distinct lines of `after` found again in `before`.
std::map<int, int> VoteShifts(const LinePrints& before, const LinePrints& after, int maxShift) {
    const auto inBefore = DistinctLines(before);
    std::unordered_map<std::uint64_t, int> countAfter;
    for (int i = 0; i < after.lines(); ++i)
        ++countAfter[after.whole[size_t(i)]];
    std::map<int, int> votes;
    for (int y = 0; y < after.lines(); ++y) {
        const std::uint64_t h = after.whole[size_t(y)];
        if (after.uniform[size_t(y)] || countAfter[h] > kFewTimes)
            continue;
        const auto [from, to] = inBefore.equal_range(h);
        for (auto it = from; it != to; ++it) {
            const int d = it->second - y;
            if (d >= 0 && d <= maxShift)
                ++votes[d];
        }
    }
    return votes;
}

// Whether line `a` of `before` and line `b` of `after` agree in all their bands but a few.
bool LinesAgree(const LinePrints& before, int a, const LinePrints& after, int b) {
    if (before.whole[size_t(a)] == after.whole[size_t(b)])
        return true;
    const int allowed = before.bands / 8;
    int differ = 0;
    for (int k = 0; k < before.bands && differ <= allowed; ++k)
        differ += before.hash[size_t(a) * size_t(before.bands) + size_t(k)] !=
                  after.hash[size_t(b) * size_t(after.bands) + size_t(k)];
    return differ <= allowed;
}

// The share of the overlapping lines that agree when `after` is `before` moved by `d`.
double Agreement(const LinePrints& before, const LinePrints& after, int d) {
    const int overlap = after.lines() - d;
    if (overlap <= 0)
        return 0;
    int agree = 0;
    for (int y = 0; y < overlap; ++y)
        agree += LinesAgree(before, y + d, after, y);
    return double(agree) / overlap;
}

// Pixels of row y of `after` within columns [x0, x1) that differ from row y + d of `before`.
int RowMismatches(const QImage& before, const QImage& after, int y, int d, int x0, int x1) {
    const QRgb* a = Row(after, y);
    const QRgb* b = Row(before, y + d);
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += !SameColour(a[x], b[x]);
    return n;
}

// The longest run of consecutive true entries: [first, end).
std::pair<int, int> LongestRun(const std::vector<bool>& ok) {
    int best = 0, bestStart = 0;
    for (int i = 0; i < int(ok.size());) {
        if (!ok[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < int(ok.size()) && ok[size_t(j)])
            ++j;
        if (j - i > best) {
            best = j - i;
            bestStart = i;
        }
        i = j;
    }
    return {bestStart, bestStart + best};
}

// Rows [0, H - d) whose pixels in columns [x0, x1) are the rows d lower of `before`, but for
// `allowed` of them (a caret, a highlight under the pointer, a scroll bar not yet told apart).
std::vector<bool> MovedRows(const QImage& before, const QImage& after, int d, int x0, int x1,
                            int allowed) {
    std::vector<bool> moved(size_t(after.height() - d));
    for (int y = 0; y < after.height() - d; ++y)
        moved[size_t(y)] = RowMismatches(before, after, y, d, x0, x1) <= allowed;
    return moved;
}

// Columns whose pixels in rows [y0, y1) moved up by d with the pane. A run of a few columns
// that did not (a caret) inside columns that did is taken into the pane; a wider one (a scroll
// bar) or one at the pane's edge is not.
std::pair<int, int> PaneColumns(const QImage& before, const QImage& after, int d, int y0, int y1,
                                int x0Hint, int x1Hint) {
    const int w = after.width();
    const int allowed = std::max(2, (y1 - y0) / 100);
    std::vector<int> mismatches(size_t(w), 0);
    for (int y = y0; y < y1; ++y) {
        const QRgb* a = Row(after, y);
        const QRgb* b = Row(before, y + d);
        for (int x = 0; x < w; ++x)
            mismatches[size_t(x)] += !SameColour(a[x], b[x]);
    }
    std::vector<bool> good(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        good[size_t(x)] = mismatches[size_t(x)] <= allowed;
    constexpr int kCaretWidth = 3, kBeyond = 30;
    auto goodRun = [&](int from, int step) {
        int n = 0;
        for (int x = from; x >= 0 && x < w && good[size_t(x)]; x += step)
            ++n;
        return n;
    };
    for (int x = 0; x < w;) {
        if (good[size_t(x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < w && !good[size_t(end)])
            ++end;
        if (end - x <= kCaretWidth && goodRun(x - 1, -1) >= kBeyond && goodRun(end, 1) >= kBeyond)
            std::fill(good.begin() + x, good.begin() + end, true);
        x = end;
    }
    // Of the runs of good columns, the one that covers most of the columns that voted for the
    // shift: a blank side panel elsewhere is good too.
    int bestStart = 0, bestEnd = 0, bestCover = -1;
    for (int x = 0; x < w;) {
        if (!good[size_t(x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < w && good[size_t(end)])
            ++end;
        const int cover = std::max(0, std::min(end, x1Hint) - std::max(x, x0Hint));
        if (cover > bestCover || (cover == bestCover && end - x > bestEnd - bestStart)) {
            bestCover = cover;
            bestStart = x;
            bestEnd = end;
        }
        x = end;
    }
    // A scroll bar's track beside its thumb, or a window's border, is of one colour from top to
    // bottom, so it seems to move with the pane: strips of a few such columns at the pane's
    // edge, each of a colour the next column inwards nowhere has, are not the pane's.
    auto columnColour = [&](int x) -> std::optional<QRgb> {
        const QRgb c = Row(after, y0)[x] & 0xffffff;
        for (int y = y0 + 1; y < y1; ++y)
            if (!SameColour(Row(after, y)[x], c))
                return std::nullopt;
        return c;
    };
    auto barStrip = [&](int edge, int inward) {
        const std::optional<QRgb> colour = columnColour(edge);
        if (!colour)
            return 0;
        constexpr int kTrackBeside = 4;
        int n = 1;
        while (n <= kTrackBeside && columnColour(edge + inward * n) == colour)
            ++n;
        const int inner = edge + inward * n;
        // A margin of the pane's own background is the pane's: its colour is found again
        // between the content's marks.
        auto inColumn = [&](int x, QRgb c) {
            for (int y = y0; y < y1; ++y)
                if (SameColour(Row(after, y)[x], c))
                    return true;
            return false;
        };
        const bool distinct = inner >= 0 && inner < w && !inColumn(inner, *colour);
        return n <= kTrackBeside && distinct ? n : 0;
    };
    // A frame may have two such strips (an outer line and an inner border).
    constexpr int kEdgeAtMost = 6;
    for (int cut = 0, n = 0; bestEnd - bestStart > 16 && cut < kEdgeAtMost; cut += n) {
        if ((n = barStrip(bestEnd - 1, -1)) == 0 || cut + n > kEdgeAtMost)
            break;
        bestEnd -= n;
    }
    for (int cut = 0, n = 0; bestEnd - bestStart > 16 && cut < kEdgeAtMost; cut += n) {
        if ((n = barStrip(bestStart, 1)) == 0 || cut + n > kEdgeAtMost)
            break;
        bestStart += n;
    }
    return {bestStart, bestEnd};
}

} // namespace

LinePrints RowPrints(const QImage& source) {
    const QImage picture = As32(source);
    LinePrints prints;
    const int w = picture.width(), h = picture.height();
    prints.bands = std::max(1, (w + kBandWidth - 1) / kBandWidth);
    prints.hash.resize(size_t(h) * size_t(prints.bands));
    prints.whole.resize(size_t(h));
    prints.uniform.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = Row(picture, y);
        std::uint64_t whole = 0xcbf29ce484222325ULL;
        bool uniform = true;
        for (int b = 0; b < prints.bands; ++b) {
            std::uint64_t hash = 0xcbf29ce484222325ULL;
            const int end = std::min(w, (b + 1) * kBandWidth);
            for (int x = b * kBandWidth; x < end; ++x) {
                hash = Mix(hash, row[x] & 0xffffff);
                uniform = uniform && (row[x] & 0xffffff) == (row[0] & 0xffffff);
            }
            prints.hash[size_t(y) * size_t(prints.bands) + size_t(b)] = hash;
            whole = Mix(whole, hash);
        }
        prints.whole[size_t(y)] = whole;
        prints.uniform[size_t(y)] = uniform;
    }
    return prints;
}

LinePrints ColumnPrints(const QImage& picture) {
    // Turned a quarter, the columns are rows (each read from the bottom up, for both pictures
    // alike), and rows are what the memory holds together.
    return RowPrints(As32(picture).transformed(QTransform().rotate(90)));
}

bool Moved(const QImage& before, const QImage& after) {
    if (before.size() != after.size())
        return true;
    const LinePrints a = RowPrints(before), b = RowPrints(after);
    size_t differ = 0;
    for (size_t i = 0; i < a.hash.size(); ++i)
        differ += a.hash[i] != b.hash[i];
    return differ * 50 > a.hash.size(); // more than two percent
}

int MeasureShift(const LinePrints& before, const LinePrints& after, int expected, int minOverlap) {
    const int n = after.lines();
    if (n == 0 || before.lines() != n || before.bands != after.bands)
        return -1;
    const int maxShift = std::max(0, n - std::max(1, minOverlap));
    const std::map<int, int> votes = VoteShifts(before, after, maxShift);
    std::vector<std::pair<int, int>> ranked(votes.begin(), votes.end());
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<int> candidates = {0};
    if (expected > 0 && expected <= maxShift)
        candidates.push_back(expected);
    for (size_t i = 0; i < ranked.size() && i < 8; ++i)
        candidates.push_back(ranked[i].first);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    constexpr double kEnough = 0.9, kTie = 0.005;
    double best = 0;
    std::vector<std::pair<int, double>> scored;
    for (int d : candidates) {
        const double agree = Agreement(before, after, d);
        scored.emplace_back(d, agree);
        best = std::max(best, agree);
    }
    if (best < kEnough)
        return -1;
    int chosen = -1;
    for (const auto& [d, agree] : scored) {
        if (agree < best - kTie)
            continue;
        if (chosen < 0 || std::abs(d - expected) < std::abs(chosen - expected))
            chosen = d;
    }
    return chosen;
}

std::optional<PaneMovement> FindPane(const QImage& beforeIn, const QImage& afterIn) {
    const QImage before = As32(beforeIn), after = As32(afterIn);
    const int w = after.width(), h = after.height();
    if (before.size() != after.size() || w < 16 || h < 16)
        return std::nullopt;

    // Each strip of columns votes for the shifts its distinct rows show. Content that repeats
    // (a list whose rows all start with the same word) votes for several shifts, the true one
    // among them, and a strip of it may give most votes to a shift that only its repetition
    // agrees with: the shift chosen has the most votes of all the strips together, which
    // content found once adds to alone.
    constexpr int kStrip = 32;
    std::vector<std::map<int, int>> stripVotes;
    std::map<int, int> total;
    for (int x = 0; x < w; x += kStrip) {
        const int sw = std::min(kStrip, w - x);
        std::map<int, int> votes = VoteShifts(RowPrints(before.copy(x, 0, sw, h)),
                                              RowPrints(after.copy(x, 0, sw, h)), h - 8);
        votes.erase(0);
        for (const auto& [shift, n] : votes)
            total[shift] += n;
        stripVotes.push_back(std::move(votes));
    }
    // The strips of the pane stand for the shift: it has at least half the votes of their best.
    const auto standsFor = [](const std::map<int, int>& votes, int shift) {
        int best = 0;
        for (const auto& [d, n] : votes)
            best = std::max(best, n);
        const auto it = votes.find(shift);
        return best > 0 && it != votes.end() && 2 * it->second >= best;
    };
    int d = 0, dVotes = 0;
    for (const auto& [shift, n] : total)
        if (n > dVotes) {
            d = shift;
            dVotes = n;
        }
    if (d <= 0)
        return std::nullopt;
    int x0 = w, x1 = 0;
    for (size_t s = 0; s < stripVotes.size(); ++s)
        if (standsFor(stripVotes[s], d)) {
            x0 = std::min(x0, int(s) * kStrip);
            x1 = std::max(x1, std::min(w, int(s + 1) * kStrip));
        }

    // The rows that moved, as seen through those strips; then the columns that moved with
    // them; then the rows again through exactly those columns.
    auto [top, end] = LongestRun(MovedRows(before, after, d, x0, x1, std::max(3, (x1 - x0) / 10)));
    if (end - top < 8)
        return std::nullopt;
    const auto [left, right] = PaneColumns(before, after, d, top, end, x0, x1);

    if (right - left < 16)
        return std::nullopt;
    std::tie(top, end) =
        LongestRun(MovedRows(before, after, d, left, right, std::max(3, (right - left) / 50)));
    if (end - top < 8)
        return std::nullopt;
    return PaneMovement{QRect(left, top, right - left, end + d - top), d};
}

std::optional<PaneMovement> FindPaneAcross(const QImage& before, const QImage& after) {
    // Turned a quarter clockwise, column x is row x and content moving left moves up.
    const QTransform quarter = QTransform().rotate(90);
    std::optional<PaneMovement> found =
        FindPane(As32(before).transformed(quarter), As32(after).transformed(quarter));
    if (!found)
        return std::nullopt;
    const QRect turned = found->pane;
    const int h = after.height();
    found->pane = QRect(turned.top(), h - 1 - turned.right(), turned.height(), turned.width());
    return found;
}

} // namespace kvc::scroll
