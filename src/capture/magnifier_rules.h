#pragma once
// The screen magnifier's rules: lens sizes, shapes and zoom, the block of the enlarged monitor
// a lens shows, and the enlargement of every monitor, prepared once on a worker thread.

#include "base/lens_shape.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QVector>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace kvc {

// The enlargement of a ratio setting: 1.5, 2, 2.5, 3 (any other value 3).
double MagnifierZoom(int ratioSetting);

// Which block of the enlarged monitor `zoomed` the lens shows and where: `pointer` relative to
// the monitor, anchored at the fractions (fx, fy) of the lens. Lens parts outside the block
// stay grey.
struct LensBlock {
    QPoint destination;
    QRect source;
    bool operator==(const LensBlock&) const = default;
};
LensBlock LensSource(const QSize& lens, double zoom, const QPoint& pointer, double fx, double fy,
                     const QSize& zoomed);

// Every monitor's part of `frozen` (whose top-left is `origin` on the screen) enlarged by
// `zoom`, interpolated when `smooth`, in the monitors' order.
std::vector<QImage> ZoomMonitors(const QImage& frozen, const QVector<QRect>& monitors,
                                 const QPoint& origin, double zoom, bool smooth);

// The enlargement, made on a thread of its own from a copy of the frozen picture, so the
// picture the overlay paints is never written. The form waits for it with its events running
// and joins it before it goes.
class MagnifierPreparation {
public:
    enum class State { Running, Done, Failed };
    MagnifierPreparation(QImage frozen, QVector<QRect> monitors, QPoint origin, double zoom,
                         bool smooth);
    ~MagnifierPreparation();
    MagnifierPreparation(const MagnifierPreparation&) = delete;
    MagnifierPreparation& operator=(const MagnifierPreparation&) = delete;

    State state() const { return state_.load(std::memory_order_acquire); }
    // Runs `pump` (the event loop) until the work has ended; the final state.
    State wait(const std::function<void()>& pump);
    // The enlarged monitors; only once the state is Done.
    const std::vector<QImage>& images() const { return images_; }

private:
    std::vector<QImage> images_;
    std::atomic<State> state_{State::Running};
    std::thread worker_;
};

} // namespace kvc
