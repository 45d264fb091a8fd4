#include "scroll_target.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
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
    platform::Platform& platform, const platform::WindowInfo& window,
    std::function<void(const std::function<void()>&)> keysThrough, std::function<bool()> cancelled,
    SettleClock clock, SettleTiming timing)
    : platform_(platform), window_(window), keysThrough_(std::move(keysThrough)),
      cancelled_(std::move(cancelled)), clock_(std::move(clock)),
      timing_(timing), pace_{timing.quietMs, timing.confirmedSteps} {}

QImage PlatformScrollTarget::grab(const QRect& rect) {
    return withoutPointer(rect, platform_.grabber->grab(rect));
}

void PlatformScrollTarget::pointAt(const QPoint& at) {
    const QPoint now = platform_.cursor->position();
    if (!pointerWas_)
        pointerWas_ = now;
    if (now != at)
        platform_.input->movePointer(at);
}

void PlatformScrollTarget::keyToStart(const QPoint& at) {
    // Keys go to the window with the focus: the window is activated, with the pointer over it
    // as a user's would be, and the toolkit gives the key to its own focused part.
    pointAt(at);
    platform_.windows->activate(window_.id);
    auto send = [&] {
        platform_.input->key(kControl, true);
        platform_.input->key(kHome, true);
        platform_.input->key(kHome, false);
        platform_.input->key(kControl, false);
        platform_.input->sync(); // delivered before the keyboard is taken back
    };
    if (keysThrough_)
        keysThrough_(send);
    else
        send();
}

void PlatformScrollTarget::wheel(const QPoint& at, int notches) {
    pointAt(at);
    // One notch at a time: the desktop's wheel is a button per notch.
    platform_.input->wheel(-notches);
}

void PlatformScrollTarget::wheelAcross(const QPoint& at, int notches) {
    pointAt(at);
    platform_.input->horizontalWheel(notches);
}

QImage PlatformScrollTarget::settle(const QRect& watch, const QImage& before) {
    const qint64 start = clock_.nowMs();
    const QImage settled = withoutPointer(
        watch, SettledGrab(*platform_.grabber, watch, before, clock_, timing_, &pace_));
    settleMs_ += clock_.nowMs() - start;
    return settled;
}

QImage PlatformScrollTarget::withoutPointer(const QRect& watch, QImage settled) {
    // The pointer rests over the pane while it scrolls, and where the desktop draws it into
    // the grabs it would be a fixed mark on the moving content. The pane is grabbed again with
    // the pointer moved well away, and the box the pointer may cover (any pointer image up to
    // 64 pixels around its hot spot) is taken from that second picture.
    if (!platform_.desktop->grabsMayShowPointer() || pointerNotInGrabs_)
        return settled;
    constexpr int kReach = 64;
    const QPoint at = platform_.cursor->position();
    const QRect box = QRect(at - QPoint(kReach, kReach), QSize(2 * kReach, 2 * kReach));
    if (!box.intersects(watch) || settled.isNull())
        return settled;
    const QRect room = window_.rect.intersected(platform_.desktop->virtualDesktop());
    const int away = 2 * kReach + 8;
    QPoint aside = at + QPoint(at.x() - room.left() >= away ? -away : away, 0);
    if (!room.contains(aside))
        aside = at + QPoint(0, at.y() - room.top() >= away ? -away : away);
    if (!room.contains(aside))
        return settled; // a window too small to hold the pointer twice: nothing to move it to
    platform_.input->movePointer(aside);
    platform_.input->sync();
    SettlePace unconfirmed{pace_.quietMs, 0};
    const QImage second =
        SettledGrab(*platform_.grabber, watch, settled, clock_, timing_, &unconfirmed);
    platform_.input->movePointer(at);
    platform_.input->sync();
    if (SamePixels(second, settled)) {
        pointerNotInGrabs_ = true; // the desktop leaves the pointer out: no second grabs
        return settled;
    }
    if (second.size() != settled.size() || second.format() != settled.format())
        return settled;
    const QRect part = box.intersected(watch).translated(-watch.topLeft());
    const int bytes = settled.depth() / 8;
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(settled.scanLine(y) + part.left() * bytes,
                    second.constScanLine(y) + part.left() * bytes, size_t(part.width() * bytes));
    return settled;
}

void PlatformScrollTarget::finish() {
    if (pointerWas_)
        platform_.input->movePointer(*pointerWas_);
    pointerWas_.reset();
}

QImage SettledGrab(platform::ScreenGrabber& grabber, const QRect& rect, const QImage& reference,
                   const SettleClock& clock, const SettleTiming& timing, SettlePace* pace) {
    const qint64 start = clock.nowMs();
    const auto overTime = [&] { return clock.nowMs() - start >= timing.totalLimitMs; };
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
    qint64 lastChange = clock.nowMs();
    // Polls until the picture has stayed the same for `quietMs`, or until it changes when
    // `untilChange`; true when it changed.
    const auto watch = [&](int quietMs, bool untilChange) {
        while (clock.nowMs() - lastChange < quietMs && !overTime()) {
            clock.sleep(timing.pollMs);
            QImage next = grabber.grab(rect);
            if (SamePixels(next, current))
                continue;
            const qint64 pause = clock.nowMs() - lastChange;
            current = std::move(next);
            lastChange = clock.nowMs();
            if (untilChange) {
                if (pace)
                    pace->quietMs = std::clamp(int(pause + pause / 2), pace->quietMs,
                                               std::max(pace->quietMs, timing.quietAtMostMs));
                return true;
            }
        }
        return false;
    };
    for (;;) {
        watch(pace ? pace->quietMs : timing.quietMs, false);
        if (!pace || pace->confirmsLeft <= 0 || overTime())
            return current;
        --pace->confirmsLeft;
        // A longer look: a frame now ends a pause the quiet took for the end.
        if (!watch(pace->quietMs + timing.confirmMs, true))
            return current;
        ++pace->confirmsLeft; // that one was an animation: the next settle is confirmed too
    }
}

} // namespace kvc
