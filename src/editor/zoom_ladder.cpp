/*
 * Computes fit zooms for a view minus its scroll bars, and steps the zoom up or down the fixed
 * level ladder. The fit value replaces the level nearest to it, so stepping stops once at the fit.
 */
#include "zoom_ladder.h"

#include <algorithm>

namespace kvc {
namespace {

double FitRatio(const QSize& view, const QSize& bars, const QSize& image) {
    const double byHeight = double(view.height() - bars.height()) / image.height();
    const double byWidth = double(view.width() - bars.width()) / image.width();
    // Takes the tighter of the two axes, capped at 5000 percent. For example, a 1000x800 free area
    // and a 2000x1000 picture give min(0.8, 0.5), which is 50.
    return std::min(std::min(byHeight, byWidth) * 100.0, 5000.0);
}

} // namespace

double ZoomLadder::FillWindowZoom(const QSize& view, const QSize& bars, const QSize& image) {
    if (image.isEmpty())
        return 100;
    return FitRatio(view, bars, image);
}

double ZoomLadder::BestFitZoom(const QSize& view, const QSize& bars, const QSize& image) {
    if (image.isEmpty())
        return 100;
    // A picture that already fits opens at 100 percent, so best fit never enlarges.
    if (view.width() - bars.width() >= image.width() &&
        view.height() - bars.height() >= image.height())
        return 100;
    return FitRatio(view, bars, image);
}

int ZoomLadder::FitIndex(double f) {
    if (!(f > 2 && f < 5000))
        return -1;
    for (int c = 0; c <= 20; ++c)
        if (kLevels[c] <= f && f <= kLevels[c + 1])
            return kLevels[c + 1] - f > f - kLevels[c] ? c : c + 1;
    return -1;
}

double ZoomLadder::ZoomIn(double z, double f) {
    const int c = FitIndex(f);
    for (int i = 0; i < int(kLevels.size()); ++i) {
        // At the replaced level, the fit value is returned only when it lies ahead. With a fit of
        // 90, zooming in from 80 gives 90, and from 90 it gives 125.
        if (i == c) {
            if (z < f)
                return f;
        } else if (kLevels[i] > z) {
            return kLevels[i];
        }
    }
    return z;
}

double ZoomLadder::ZoomOut(double z, double f) {
    const int c = FitIndex(f);
    for (int i = int(kLevels.size()) - 1; i >= 0; --i) {
        if (i == c) {
            if (z > f)
                return f;
        } else if (kLevels[i] < z) {
            return kLevels[i];
        }
    }
    return z;
}

} // namespace kvc
