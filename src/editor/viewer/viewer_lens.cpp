#include "viewer_lens.h"

#include <algorithm>
#include <cmath>

namespace kvc {

double ViewerLensRatio(int setting) {
    switch (setting) {
    case 0:
        return 1.5;
    case 2:
        return 2.5;
    case 3:
        return 3;
    default:
        return 2;
    }
}

double LensMagnification(qint64 pixels, double ratio, double zoom) {
    double m = ratio;
    if (pixels >= 6'000'000)
        m = 1;
    else if (pixels >= 3'000'000)
        m = 1.5;
    if (m == 1.5 && zoom * 1.5 / 100 <= 1)
        m = 1;
    return m;
}

bool LensAvailable(double ratio, double zoom, double fillZoom) {
    return ratio * 100 >= zoom && fillZoom + 0.00001 >= zoom;
}

int NearEven(double x) {
    return int(std::nearbyint(x)); // the default rounding mode sends halves to the even side
}

QSize EnlargedSize(const QSize& picture, double m) {
    return {NearEven(m * picture.width()), NearEven(m * picture.height())};
}

namespace {

struct Span {
    int destination, source, length;
};

// One axis of the lens: `extent` lens pixels over an enlarged axis of `enlarged` pixels, the
// pointer's enlarged pixel `at` placed at `offset` lens pixels.
Span LensSpan(int extent, int enlarged, int at, int offset, bool wholeView) {
    if (wholeView && enlarged < extent)
        return {(extent - enlarged) / 2, 0, enlarged};
    int start = std::max(0, at - offset);
    if (wholeView)
        start = std::min(start, enlarged - extent);
    return {0, start, std::clamp(enlarged - start, 0, extent)};
}

} // namespace

ViewerLensBlock ViewerLensSource(const QSize& lens, double m, const QPoint& pixel,
                                 const QPointF& anchor, const QSize& enlarged, bool wholeView) {
    const Span x = LensSpan(lens.width(), enlarged.width(), NearEven(pixel.x() * m),
                            NearEven(lens.width() * anchor.x()), wholeView);
    const Span y = LensSpan(lens.height(), enlarged.height(), NearEven(pixel.y() * m),
                            NearEven(lens.height() * anchor.y()), wholeView);
    return {QPoint(x.destination, y.destination), QRect(x.source, y.source, x.length, y.length)};
}

} // namespace kvc
