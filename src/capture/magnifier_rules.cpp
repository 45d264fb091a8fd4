/*
 * Maps a ratio setting to a zoom, works out which block of an enlarged monitor a lens shows, and
 * enlarges each monitor's part of the frozen picture. MagnifierPreparation starts ZoomMonitors on
 * a thread in its constructor. The worker fills images_ before storing Done or Failed with release
 * order, and state() loads with acquire, so images() holds the full result once Done is seen. wait
 * pumps events until then, and the destructor joins the thread.
 */
#include "magnifier_rules.h"

#include <cmath>

namespace kvc {

double MagnifierZoom(int r) {
    switch (r) {
    case 0:
        return 1.5;
    case 1:
        return 2;
    case 2:
        return 2.5;
    default:
        return 3;
    }
}

LensBlock LensSource(const QSize& lens, double z, const QPoint& p, double fx, double fy,
                     const QSize& zoomed) {
    const int W = lens.width(), H = lens.height();
    // The unenlarged pixels the lens covers, rounded up. E.g. W = 200, z = 1.5 gives vw = 134.
    const int vw = int(std::ceil(W / z)), vh = int(std::ceil(H / z));
    // When a or b is negative, the lens reaches past the monitor's left or top edge, and dx, dy
    // push the block in by that much enlarged. E.g. p.x = 10, vw = 134, fx = 0.5 gives a = -57 and
    // dx = 86.
    const int a = int(std::ceil(p.x() - vw * fx)), b = int(std::ceil(p.y() - vh * fy));
    const int dx = a < 0 ? int(std::ceil(-a * z)) : 0;
    const int dy = b < 0 ? int(std::ceil(-b * z)) : 0;
    // The pointer's enlarged position less its offset in the lens, clamped at 0. E.g. p.x = 100, z
    // = 2, W = 200, fx = 0.5 gives sx = 100.
    const int sx = std::max(int(std::lround(p.x() * z)) - int(std::lround(W * fx)), 0);
    const int sy = std::max(int(std::lround(p.y() * z)) - int(std::lround(H * fy)), 0);
    // Capped by the lens and by what is left of the enlarged monitor, and never negative past its
    // right or bottom edge.
    return {QPoint(dx, dy), QRect(sx, sy, std::max(0, std::min(W, zoomed.width() - sx)),
                                  std::max(0, std::min(H, zoomed.height() - sy)))};
}

std::vector<QImage> ZoomMonitors(const QImage& frozen, const QVector<QRect>& monitors,
                                 const QPoint& origin, double z, bool smooth) {
    std::vector<QImage> out;
    const Qt::TransformationMode mode = smooth ? Qt::SmoothTransformation : Qt::FastTransformation;
    for (const QRect& m : monitors) {
        // Monitors are in screen coordinates, so shifting by -origin turns them into picture
        // coordinates.
        const QImage part =
            frozen.copy(m.translated(-origin)).convertToFormat(QImage::Format_RGB32);
        QImage zoomed = part.scaled(int(std::lround(m.width() * z)),
                                    int(std::lround(m.height() * z)), Qt::IgnoreAspectRatio, mode);
        // A null picture is thrown as bad_alloc, so the worker reports Failed instead of passing
        // on an empty image.
        if (zoomed.isNull())
            throw std::bad_alloc();
        out.push_back(std::move(zoomed));
    }
    return out;
}

MagnifierPreparation::MagnifierPreparation(QImage frozen, QVector<QRect> monitors, QPoint origin,
                                           double zoom, bool smooth) {
    // The worker owns its copy of the picture: QImage shares the pixels read-only, and every
    // step makes new pictures, so nothing the overlay paints is written.
    worker_ = std::thread(
        [this, frozen = std::move(frozen), monitors = std::move(monitors), origin, zoom, smooth] {
            try {
                images_ = ZoomMonitors(frozen, monitors, origin, zoom, smooth);
                state_.store(State::Done, std::memory_order_release);
            } catch (...) {
                images_.clear();
                state_.store(State::Failed, std::memory_order_release);
            }
        });
}

MagnifierPreparation::~MagnifierPreparation() {
    // Destruction blocks until the worker has ended, so it never writes images_ or state_ after
    // the object is gone.
    if (worker_.joinable())
        worker_.join();
}

MagnifierPreparation::State MagnifierPreparation::wait(const std::function<void()>& pump) {
    while (state() == State::Running)
        pump();
    return state();
}

} // namespace kvc
