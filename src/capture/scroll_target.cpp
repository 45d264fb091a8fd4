#include "scroll_target.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstring>

namespace kvc {
namespace {

constexpr platform::KeyCode kHome = platform::keys::Home, kControl = platform::keys::Control;

} // namespace

SettleClock RealClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return {[timer] { return timer->elapsed(); },
            [](int ms) {
                QCoreApplication::processEvents();
                QThread::msleep(ulong(ms));
            }};
}

bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format() || a.isNull())
        return a.isNull() && b.isNull();
    const size_t bytes = size_t(a.width()) * size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0)
            return false;
    return true;
}

PlatformScrollTarget::PlatformScrollTarget(
    platform::Platform& platform, const platform::WindowInfo& window, QRect area,
    std::function<void(const std::function<void()>&)> keysThrough, std::function<bool()> cancelled,
    SettleClock clock, SettleTiming timing)
    : platform_(platform), window_(window), area_(area), keysThrough_(std::move(keysThrough)),
      cancelled_(std::move(cancelled)), clock_(std::move(clock)), timing_(timing) {}

QImage PlatformScrollTarget::grab(const QRect& rect) {
    // The grab taken when the window settled still shows the screen until the next input.
    if (rect == area_ && fresh_)
        return lastArea_;
    QImage image = platform_.grabber->grab(rect);
    if (rect == area_) {
        lastArea_ = image;
        fresh_ = true;
    }
    return image;
}

void PlatformScrollTarget::beforeInput() {
    ++steps_;
    reference_ = grab(area_);
    fresh_ = false;
}

void PlatformScrollTarget::withPointerInside(const QRect& inner,
                                             const std::function<void()>& send) {
    const QPoint was = platform_.cursor->position();
    const bool outside = !inner.contains(was);
    if (outside)
        platform_.input->movePointer(inner.topLeft());
    send();
    if (outside)
        platform_.input->movePointer(was);
}

void PlatformScrollTarget::sendKey(platform::KeyCode key, bool ctrl) {
    auto send = [&] {
        if (ctrl)
            platform_.input->key(kControl, true);
        platform_.input->key(key, true);
        platform_.input->key(key, false);
        if (ctrl)
            platform_.input->key(kControl, false);
        platform_.input->sync(); // delivered before the keyboard is taken back
    };
    if (keysThrough_)
        keysThrough_(send);
    else
        send();
}

void PlatformScrollTarget::scrollToStart(bool) {
    beforeInput();
    // Keys go to the window with the focus: give it the focus first, with the pointer over it
    // as a user's would be.
    withPointerInside(area_.adjusted(1, 1, -1, -1), [&] {
        platform_.windows->activate(window_.id);
        sendKey(kHome, true);
    });
}

void PlatformScrollTarget::lineDown() {
    // This desktop has no scroll-bar messages; a line down is a wheel notch.
    wheelDown(area_.adjusted(1, 1, -1, -1));
}

void PlatformScrollTarget::wheelDown(const QRect& inner) {
    beforeInput();
    withPointerInside(inner, [&] { platform_.input->wheel(-1); });
}

void PlatformScrollTarget::lineRight() {
    beforeInput();
    withPointerInside(area_.adjusted(1, 1, -1, -1), [&] { platform_.input->horizontalWheel(1); });
}

void PlatformScrollTarget::settle() {
    const qint64 start = clock_.nowMs();
    lastArea_ = SettledGrab(*platform_.grabber, area_, reference_, clock_, timing_);
    settleMs_ += clock_.nowMs() - start;
    fresh_ = true;
}

QImage SettledGrab(platform::ScreenGrabber& grabber, const QRect& rect, const QImage& reference,
                   const SettleClock& clock, const SettleTiming& timing) {
    const qint64 start = clock.nowMs();
    QImage current;
    // First the window has to react at all...
    for (;;) {
        clock.sleep(timing.pollMs);
        current = grabber.grab(rect);
        if (!SamePixels(current, reference))
            break;
        if (clock.nowMs() - start >= timing.changeLimitMs)
            return current; // nothing moved
    }
    // ...then its repaint, and any animation of it, has to come to rest.
    qint64 quietSince = clock.nowMs();
    while (clock.nowMs() - quietSince < timing.quietMs &&
           clock.nowMs() - start < timing.totalLimitMs) {
        clock.sleep(timing.pollMs);
        QImage next = grabber.grab(rect);
        if (!SamePixels(next, current)) {
            current = std::move(next);
            quietSince = clock.nowMs();
        }
    }
    return current;
}

} // namespace kvc
