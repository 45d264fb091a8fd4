#include "window_capture.h"

#include "cut_out.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kvc {

const TMyWinObject* NextOutlined(const TMyWinObject* current, const TMyWinObject* found) {
    if (found && !found->Region.isEmpty() && found != current)
        return found;
    return current;
}

QRegion OutlineFrame(const QRegion& region) {
    // What stays of the region when it is eroded by 4 pixels in every direction is its inside;
    // the rest is the frame.
    QRegion inner = region;
    for (const QPoint d : {QPoint(4, 0), QPoint(-4, 0), QPoint(0, 4), QPoint(0, -4)})
        inner &= region.translated(d);
    return region.subtracted(inner);
}

TCaptureWindows::TCaptureWindows(platform::Platform& platform, QImage frozen,
                                 CandidateMap candidates, QRgb fill, OverlayHooks hooks)
    : CaptureOverlay(platform, std::move(frozen),
                     QCoreApplication::translate("kvc::TCaptureWindows", "擷取視窗"),
                     Qt::PointingHandCursor),
      candidates_(std::move(candidates)), fill_(fill), hooks_(std::move(hooks)) {}

TCaptureWindows::TCaptureWindows(platform::Platform& platform, QImage frozen,
                                 CandidateMap candidates, const QString& title, OverlayHooks hooks)
    : CaptureOverlay(platform, std::move(frozen), title, Qt::PointingHandCursor),
      candidates_(std::move(candidates)), hooks_(std::move(hooks)) {}

Capture TCaptureWindows::Run() {
    RunPointing();
    return result_;
}

void TCaptureWindows::RunPointing() {
    RunUntilDone([this] {
        Armed = true;
        point(); // outline the window under the pointer at once
    });
}

void TCaptureWindows::paintEvent(QPaintEvent* event) {
    CaptureOverlay::paintEvent(event);
    if (!Current || !outlineShown_)
        return;
    // An outline that cannot be drawn (a region too large for memory) is left out; the overlay
    // and its input stay as they are.
    try {
        QPainter p(this);
        const double dpr = devicePixelRatioF();
        // The outline is drawn on the surface only; the frozen picture stays clean.
        p.scale(1 / dpr, 1 / dpr);
        p.setClipRegion(OutlineFrame(Current->Region));
        p.fillRect(Current->Bounds, Qt::red);
    } catch (...) {
    }
}

void TCaptureWindows::point() {
    if (!Armed)
        return;
    // A failure while following the pointer keeps the outline where it was.
    try {
        follow(pointer());
    } catch (...) {
    }
}

void TCaptureWindows::follow(const QPoint& at) {
    const TMyWinObject* next = NextOutlined(Current, candidates_.CandidateAt(at.x(), at.y()));
    if (next == Current)
        return;
    if (Current)
        update(QRegion(toLogical(Current->Bounds))
                   .subtracted(QRegion(toLogical(Current->Bounds.adjusted(30, 30, -30, -30)))));
    Current = next;
    update(QRegion(toLogical(Current->Bounds))
               .subtracted(QRegion(toLogical(Current->Bounds.adjusted(30, 30, -30, -30)))));
}

void TCaptureWindows::onMove(const QPoint&) {
    point();
}

void TCaptureWindows::onRelease(platform::MouseButton b, const QPoint&) {
    if (!Armed)
        return;
    if (b != platform::MouseButton::Left) {
        Done();
        return;
    }
    if (!Current)
        return;
    Armed = false;
    std::optional<QString> caption;
    if (hooks_.useCaption && hooks_.askCaption) {
        ReleaseInput(); // the dialog over the overlay needs pointer and keyboard
        caption = hooks_.askCaption(this);
    }
    CutOut cut;
    try {
        cut = CutOutRegion(frozen_, Current->Region, Current->Bounds, fill_);
    } catch (...) {
        // The shape could not be cut: the window's rectangle is captured, never nothing.
        const QImage block = frozen_.copy(Current->Bounds);
        cut = CutOut{block, QRegion(block.rect()), fill_};
    }
    result_ = Capture::Shaped(cut.picture, cut.region, cut.keyColour);
    result_.caption = caption;
    Done();
}

void TCaptureWindows::onKey(platform::KeyCode key) {
    if (key == keys::Escape)
        Done();
}

} // namespace kvc
