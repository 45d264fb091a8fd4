#pragma once
// What the pixels of a window say about its scrolling: where the pane that scrolls lies among
// the parts that stay (toolbars, status bars, side panels, scroll bars), and how far its content
// moved between two grabs. Nothing here touches the screen; the engine hands in its grabs.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace kvc::scroll {

// The lines (rows or columns) of a picture as fingerprints: each line is cut into bands of
// kBandWidth pixels and every band hashed, so two lines that differ only in a few pixels (a
// blinking caret) still agree in most of their bands.
struct LinePrints {
    int bands = 0;                    // bands per line
    std::vector<std::uint64_t> hash;  // line i, band b at i * bands + b
    std::vector<std::uint64_t> whole; // one hash per line
    std::vector<bool> uniform;        // every pixel of the line has the same colour
    int lines() const { return int(whole.size()); }
};
inline constexpr int kBandWidth = 48;

LinePrints RowPrints(const QImage& picture);
LinePrints ColumnPrints(const QImage& picture);

// Whether more than a blink changed between two grabs of the same area: a share of the bands
// of its rows too large for a caret or a highlight.
bool Moved(const QImage& before, const QImage& after);

// How far the content moved from `before` to `after` (up for rows, left for columns): the shift
// at which the lines of `after` are those of `before` moved along, over an overlap of at least
// `minOverlap` lines. 0 when the best agreement is without any shift (nothing moved, or only
// something blinked); -1 when no shift agrees. Where repeating content lets several shifts agree,
// the one nearest `expected` wins.
int MeasureShift(const LinePrints& before, const LinePrints& after, int expected, int minOverlap);

// The pane of a window that scrolled between `before` and `after` (grabs of the same window
// area): the rectangle whose content moved up by `shift` pixels, without the fixed rows above
// and below it and without the columns beside it that did not follow (scroll bars, side panels).
struct PaneMovement {
    QRect pane;
    int shift = 0;
};
std::optional<PaneMovement> FindPane(const QImage& before, const QImage& after);
// The same for content that moved left by `shift` pixels.
std::optional<PaneMovement> FindPaneAcross(const QImage& before, const QImage& after);

} // namespace kvc::scroll
