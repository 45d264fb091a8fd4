#pragma once
// The fixed zoom levels and the step rule shared by the editor and the viewers: stepping through
// the ladder stops once at the zoom that shows the whole picture, which takes the place of its
// nearest level.

#include <QSize>

#include <array>

namespace kvc {

class ZoomLadder {
public:
    static constexpr std::array<double, 22> kLevels{2,   5,   10,   15,   20,   30,  40,  50,
                                                    60,  80,  100,  125,  150,  175, 200, 300,
                                                    500, 700, 1000, 2000, 3000, 5000};

    // `view` is the view's size, `scrollBars` the width of a vertical and the height of a
    // horizontal scroll bar, `image` the picture's size.
    static double FillWindowZoom(const QSize& view, const QSize& scrollBars, const QSize& image);
    static double BestFitZoom(const QSize& view, const QSize& scrollBars, const QSize& image);

    // The next zoom from `zoom` given the fit value `fit`; `zoom` itself when there is none.
    static double ZoomIn(double zoom, double fit);
    static double ZoomOut(double zoom, double fit);

private:
    static int FitIndex(double fit); // -1 when the fit value replaces no level
};

} // namespace kvc
