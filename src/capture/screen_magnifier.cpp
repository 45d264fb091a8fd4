/*
 * Runs a magnifier over the frozen desktop picture. Run shows the overlay and, once it is up,
 * starts a MagnifierPreparation that builds the enlarged pictures in the background. A left press
 * picks the monitor under the pointer, waits for that preparation while still handling events,
 * then hides the cursor, confines the pointer to that monitor and shows the lens. Moves either
 * shift the lens or pan the whole-monitor view, and paintEvent draws the matching block of the
 * enlarged picture clipped to the lens outline. A left release hides the lens again; a middle
 * press, a right release or any key ends the tool.
 */
#include "screen_magnifier.h"

#include "base/custom_cursors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

namespace kvc {

// Zoom and lens side come from the options once here; a side of zero or less means the lens covers
// the whole monitor.
TScreenMagnifier::TScreenMagnifier(platform::Platform& platform, QImage frozen,
                                   MagnifierOptions options)
    : CaptureOverlay(platform, std::move(frozen),
                     QCoreApplication::translate("kvc::TScreenMagnifier", "螢幕放大鏡"),
                     MakeCustomCursor(CustomCursor::Magnifier)),
      options_(options), zoom_(MagnifierZoom(options.ratio)),
      side_(MagnifierLensSide(options.size)) {}

// The wait here only sleeps 5 ms between checks, since no events need handling while the overlay
// goes away.
TScreenMagnifier::~TScreenMagnifier() {
    // The preparation ends on its own; the worker is joined before anything goes.
    if (preparation_)
        preparation_->wait([] { QThread::msleep(5); });
}

void TScreenMagnifier::Run() {
    RunUntilDone([this] {
        // The enlargement starts once the overlay is up, from the overlay's own picture.
        preparation_ = std::make_unique<MagnifierPreparation>(
            frozen_, platform_.desktop->monitors(), desktop_.topLeft(), zoom_, options_.smooth);
    });
    // The tool may end while the button is still held; without this the pointer would stay
    // confined to one monitor.
    if (Magnifying && platform_.overlayInput)
        platform_.overlayInput->releaseConfinement();
}

// update() takes logical coordinates; an empty rect, as the lens is before the first press, is
// skipped.
void TScreenMagnifier::repaintPhysical(const QRect& r) {
    if (!r.isEmpty())
        update(toLogical(r));
}

// Monitors are in screen coordinates; translating by the desktop's top-left puts them in overlay
// coordinates, where LensRect keeps the lens.
void TScreenMagnifier::moveLens(const QPoint& at) {
    const QRect monitor =
        platform_.desktop->monitors().value(MonitorIndex).translated(-desktop_.topLeft());
    const QRect next = LensRect(side_, at, monitor);
    if (next == lens_)
        return;
    // Only the old and the new lens areas are painted again.
    const QRect old = lens_;
    lens_ = next;
    repaintPhysical(old);
    repaintPhysical(lens_);
}

void TScreenMagnifier::onPress(platform::MouseButton b, const QPoint& p) {
    if (b == platform::MouseButton::Middle) {
        Done();
        return;
    }
    // A press before the preparation exists, or while already magnifying, does nothing.
    if (b != platform::MouseButton::Left || Magnifying || !preparation_)
        return;
    PointerPos = p + desktop_.topLeft();
    const QVector<QRect> monitors = platform_.desktop->monitors();
    // A point on no monitor falls back to monitor 0; where monitors overlap, the last containing
    // one wins.
    MonitorIndex = 0;
    for (int i = 0; i < monitors.size(); ++i)
        if (monitors[i].contains(PointerPos))
            MonitorIndex = i;
    const QRect monitor = monitors.value(MonitorIndex).translated(-desktop_.topLeft());
    lens_ = LensRect(side_, p, monitor);
    outline_ = LensOutline(side_, options_.shape, lens_.size());
    // Until the enlargement is ready the hourglass shows; the events keep running.
    setCursor(Qt::WaitCursor);
    // Each check runs the event loop for up to 50 ms, so painting and input go on during the wait.
    QEventLoop loop;
    const auto state =
        preparation_->wait([&] { loop.processEvents(QEventLoop::WaitForMoreEvents, 50); });
    if (state != MagnifierPreparation::State::Done) {
        setCursor(MakeCustomCursor(CustomCursor::Magnifier));
        return; // nothing to show: the tool stays as it was
    }
    setCursor(Qt::BlankCursor);
    Magnifying = true;
    // Confinement uses the monitor's screen rectangle, not the translated one.
    if (platform_.overlayInput)
        platform_.overlayInput->confinePointer(monitors.value(MonitorIndex));
    repaintPhysical(lens_);
}

void TScreenMagnifier::onMove(const QPoint& p) {
    if (!Magnifying)
        return;
    PointerPos = p + desktop_.topLeft();
    // A fixed-size lens follows the pointer; the whole-monitor lens stays put and only its content
    // changes.
    if (side_ > 0)
        moveLens(p);
    else
        repaintPhysical(lens_); // the whole-monitor lens pans with the pointer
}

void TScreenMagnifier::onRelease(platform::MouseButton b, const QPoint&) {
    if (b == platform::MouseButton::Right) {
        Done();
        return;
    }
    if (b != platform::MouseButton::Left || !Magnifying)
        return;
    Magnifying = false;
    if (platform_.overlayInput)
        platform_.overlayInput->releaseConfinement();
    // Repainting the old lens area lets the frozen picture show there again.
    repaintPhysical(lens_);
    setCursor(MakeCustomCursor(CustomCursor::Magnifier));
}

void TScreenMagnifier::onKey(platform::KeyCode) {
    Done();
}

void TScreenMagnifier::paintEvent(QPaintEvent* event) {
    CaptureOverlay::paintEvent(event);
    if (!Magnifying || !preparation_ || preparation_->state() != MagnifierPreparation::State::Done)
        return;
    const QImage& zoomed = preparation_->images().at(size_t(MonitorIndex));
    const QRect monitor = platform_.desktop->monitors().value(MonitorIndex);
    // Where the pointer is: at the lens centre, or for the whole monitor at its place on the
    // desktop.
    const double fx = side_ > 0 ? 0.5 : double(PointerPos.x() - desktop_.left()) / frozen_.width();
    const double fy = side_ > 0 ? 0.5 : double(PointerPos.y() - desktop_.top()) / frozen_.height();
    const LensBlock block =
        LensSource(lens_.size(), zoom_, PointerPos - monitor.topLeft(), fx, fy, zoomed.size());

    QPainter p(this);
    const double dpr = devicePixelRatioF();
    // Scaling by 1/dpr lets everything below use physical pixels; after the translate,
    // block.destination is relative to the lens.
    p.scale(1 / dpr, 1 / dpr);
    p.translate(lens_.topLeft());
    if (!outline_.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(outline_);
    }
    // The grey shows wherever the enlarged block does not reach, such as near a monitor edge.
    p.fillRect(QRect(QPoint(0, 0), lens_.size()), QColor(128, 128, 128));
    p.drawImage(block.destination, zoomed, block.source);
}

} // namespace kvc
