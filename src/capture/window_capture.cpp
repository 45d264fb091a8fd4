#include "window_capture.h"

#include "cut_out.h"

#include <QApplication>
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
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::Tool),
      platform_(platform), frozen_(frozen.convertToFormat(QImage::Format_RGB32)),
      candidates_(std::move(candidates)), fill_(fill), hooks_(std::move(hooks)),
      desktop_(platform.desktop->virtualDesktop()) {
    setWindowTitle(QStringLiteral("擷取視窗"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    const double dpr = devicePixelRatioF();
    setGeometry(QRect(
        QPoint(int(desktop_.left() / dpr), int(desktop_.top() / dpr)),
        QSize(int(std::ceil(desktop_.width() / dpr)), int(std::ceil(desktop_.height() / dpr)))));
}

QRect TCaptureWindows::toLogical(const QRect& r) const {
    const double dpr = devicePixelRatioF();
    return QRect(QPoint(int(std::floor(r.left() / dpr)), int(std::floor(r.top() / dpr))),
                 QPoint(int(std::ceil((r.right() + 1) / dpr)) - 1,
                        int(std::ceil((r.bottom() + 1) / dpr)) - 1));
}

QPoint TCaptureWindows::pointer() const {
    return platform_.cursor->position() - desktop_.topLeft();
}

std::optional<TCaptureWindows::Result> TCaptureWindows::Run() {
    show();
    raise();
    activateWindow();
    grabMouse();
    grabKeyboard();
    QCoreApplication::processEvents();
    Armed = true;
    point(); // outline the window under the pointer at once
    QEventLoop loop;
    while (!done_ && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    releaseKeyboard();
    releaseMouse();
    hide();
    return result_;
}

void TCaptureWindows::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const double dpr = devicePixelRatioF();
    const QRect target = event->rect();
    p.drawImage(QRectF(target), frozen_,
                QRectF(target.left() * dpr, target.top() * dpr, target.width() * dpr,
                       target.height() * dpr));
    if (Current) {
        // The outline is drawn on the surface only; the frozen picture stays clean.
        p.scale(1 / dpr, 1 / dpr);
        p.setClipRegion(OutlineFrame(Current->Region));
        p.fillRect(Current->Bounds, Qt::red);
    }
}

void TCaptureWindows::point() {
    if (!Armed)
        return;
    const QPoint at = pointer();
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

void TCaptureWindows::mouseMoveEvent(QMouseEvent*) {
    point();
}

void TCaptureWindows::mouseReleaseEvent(QMouseEvent* e) {
    if (!Armed)
        return;
    if (e->button() != Qt::LeftButton) {
        done_ = true;
        return;
    }
    if (!Current)
        return;
    Armed = false;
    if (hooks_.useCaption && hooks_.askCaptionText)
        hooks_.askCaptionText();
    CutOut cut = CutOutRegion(frozen_, Current->Region, Current->Bounds, fill_);
    if (hooks_.setKeyColor)
        hooks_.setKeyColor(unsigned(qRed(cut.keyColour)) | (unsigned(qGreen(cut.keyColour)) << 8) |
                           (unsigned(qBlue(cut.keyColour)) << 16));
    if (hooks_.applyEffects)
        hooks_.applyEffects(cut.picture);
    if (hooks_.applyCaption)
        hooks_.applyCaption(cut.picture);
    result_ = Result{cut.picture, cut.region};
    done_ = true;
}

void TCaptureWindows::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape)
        done_ = true;
}

} // namespace kvc
