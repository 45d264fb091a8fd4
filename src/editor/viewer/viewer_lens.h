#pragma once
// The viewer's magnifying lens: how much it enlarges a picture and which part of the enlarged
// picture it shows around the pointer.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace kvc {

// The enlargement of a ratio setting: 1.5, 2, 2.5, 3; any other value 2.
double ViewerLensRatio(int setting);

// The enlargement used for a picture of `pixels` shown at `zoom` percent: none (1) from six
// million pixels on, at most 1.5 from three million; 1.5 that would not enlarge the view
// (zoom x 1.5 / 100 <= 1) is none.
double LensMagnification(qint64 pixels, double ratio, double zoom);

// Whether a press shows the lens: the ratio enlarges beyond the zoom and the whole picture is
// in view.
bool LensAvailable(double ratio, double zoom, double fillZoom);

// The enlarged copy's size: near(m x width) by near(m x height).
QSize EnlargedSize(const QSize& picture, double magnification);

// Nearest integer, halves to the even neighbour.
int NearEven(double x);

// What the lens shows: `source` of the enlarged copy drawn at `destination` in the lens, the
// rest of the lens grey. A sized lens is anchored at its centre on the enlarged pixel of
// `pixel`; the whole-view lens at the pointer's fractions `anchor` of the view, centring an
// enlarged picture smaller than the view and never showing past the edges of a larger one.
struct ViewerLensBlock {
    QPoint destination;
    QRect source;
    bool operator==(const ViewerLensBlock&) const = default;
};
ViewerLensBlock ViewerLensSource(const QSize& lens, double magnification, const QPoint& pixel,
                                 const QPointF& anchor, const QSize& enlarged, bool wholeView);

} // namespace kvc
