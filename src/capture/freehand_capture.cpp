#include "freehand_capture.h"

#include "cut_out.h"
#include "rectangle_state.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace kvc {
namespace {

const QStringList kHelp = {
    QStringLiteral("- 點擊並/或拖曳滑鼠左鍵來定義任意區域"),
    QStringLiteral("- 空白鍵確認路徑中的點"),
    QStringLiteral("- 按 Enter 鍵或滑鼠雙擊來關閉路徑"),
    QStringLiteral("- 方向鍵移動"),
    QStringLiteral("- 按 Esc 鍵取消"),
};

FreehandCaptureState::Button ButtonOf(Qt::MouseButton b) {
    return b == Qt::LeftButton    ? FreehandCaptureState::Button::Left
           : b == Qt::RightButton ? FreehandCaptureState::Button::Right
                                  : FreehandCaptureState::Button::Middle;
}

} // namespace

TCaptureFreeHand::TCaptureFreeHand(platform::Platform& platform, QImage frozen,
                                   const QRect& panelMonitor, QRgb fill, OverlayHooks hooks)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::Tool),
      platform_(platform), frozen_(frozen.convertToFormat(QImage::Format_RGB32)),
      cleanCopy_(frozen_), fill_(fill), hooks_(std::move(hooks)),
      desktop_(platform.desktop->virtualDesktop()) {
    setWindowTitle(QStringLiteral("擷取手繪"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    const double dpr = devicePixelRatioF();
    setGeometry(QRect(
        QPoint(int(desktop_.left() / dpr), int(desktop_.top() / dpr)),
        QSize(int(std::ceil(desktop_.width() / dpr)), int(std::ceil(desktop_.height() / dpr)))));
    for (int i = 0; i < 2; ++i)
        panels_[i] = new CornerPanel(this, frozen_, kHelp);
    const QRect m = toLogical(panelMonitor.translated(-desktop_.topLeft()));
    panels_[0]->move(m.topLeft());
    panels_[1]->move(m.left() + m.width() - panels_[1]->width(),
                     m.top() + m.height() - panels_[1]->height());
}

QRect TCaptureFreeHand::toLogical(const QRect& r) const {
    const double dpr = devicePixelRatioF();
    return QRect(QPoint(int(std::floor(r.left() / dpr)), int(std::floor(r.top() / dpr))),
                 QPoint(int(std::ceil((r.right() + 1) / dpr)) - 1,
                        int(std::ceil((r.bottom() + 1) / dpr)) - 1));
}

QPoint TCaptureFreeHand::pointer() const {
    return platform_.cursor->position() - desktop_.topLeft();
}

std::optional<TCaptureFreeHand::Result> TCaptureFreeHand::Run() {
    show();
    raise();
    activateWindow();
    grabMouse();
    grabKeyboard();
    QCoreApplication::processEvents();
    state_.Arm();
    moved();
    QEventLoop loop;
    while (!done_ && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    releaseKeyboard();
    releaseMouse();
    hide();
    return result_;
}

void TCaptureFreeHand::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const double dpr = devicePixelRatioF();
    const QRect target = event->rect();
    p.drawImage(QRectF(target), frozen_,
                QRectF(target.left() * dpr, target.top() * dpr, target.width() * dpr,
                       target.height() * dpr));
}

void TCaptureFreeHand::drawSegment() {
    if (!drawnSegment_ || drawnSegment_->first == drawnSegment_->second)
        return;
    // From the pointer end back to the vertex, leaving the vertex pixel to the edge before it.
    const QRect touched = XorLine(frozen_, drawnSegment_->second, drawnSegment_->first);
    update(toLogical(touched.adjusted(-1, -1, 1, 1)));
}

void TCaptureFreeHand::moved() {
    if (!state_.Active())
        return;
    const QPoint p = pointer();
    const double dpr = devicePixelRatioF();
    const QPoint logical(int(p.x() / dpr), int(p.y() / dpr));
    const PanelVisibility v =
        UpdateCornerPanels({panels_[0]->isVisible(), panels_[1]->isVisible()},
                           panels_[0]->geometry(), panels_[1]->geometry(), logical);
    panels_[0]->setVisible(v.first);
    panels_[1]->setVisible(v.second);
    drawSegment(); // removes the band
    drawnSegment_.reset();
    if (!state_.Path.isEmpty()) {
        drawnSegment_ = std::make_pair(state_.Path.last(), p);
        drawSegment();
    }
    const bool dragging = state_.Dragging;
    state_.MouseMove(p);
    if (dragging)
        drawnSegment_.reset(); // the band just drawn stays as an edge of the path
    const QString readout = QStringLiteral("X , Y = %1 , %2").arg(p.x()).arg(p.y());
    for (CornerPanel* panel : panels_) {
        panel->setReadout(readout);
        panel->setStartCross(state_.Path.isEmpty() ? std::optional<QPoint>(p) : std::nullopt);
        panel->setMagnifierCentre(p);
    }
    setCursor(state_.NearStart(p) ? Qt::PointingHandCursor : Qt::CrossCursor);
}

void TCaptureFreeHand::mouseMoveEvent(QMouseEvent*) {
    moved();
}

void TCaptureFreeHand::mousePressEvent(QMouseEvent* e) {
    if (!state_.Active())
        return;
    const int before = int(state_.Path.size());
    state_.Press(ButtonOf(e->button()), pointer());
    if (int(state_.Path.size()) > before)
        drawnSegment_.reset(); // a new vertex: the band on screen becomes an edge
}

void TCaptureFreeHand::mouseReleaseEvent(QMouseEvent* e) {
    handle(state_.Release(ButtonOf(e->button()), pointer()));
}

void TCaptureFreeHand::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        handle(state_.DoubleClick());
}

void TCaptureFreeHand::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handle(state_.KeyEnter());
        return;
    case Qt::Key_Space: {
        if (!state_.Active())
            return;
        const int before = int(state_.Path.size());
        const auto r = state_.KeySpace(pointer());
        if (int(state_.Path.size()) > before)
            drawnSegment_.reset();
        handle(r);
        return;
    }
    case Qt::Key_Escape:
        handle(state_.KeyEscape());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (state_.Finishing)
            return;
        const Arrow a = e->key() == Qt::Key_Up     ? Arrow::Up
                        : e->key() == Qt::Key_Down ? Arrow::Down
                        : e->key() == Qt::Key_Left ? Arrow::Left
                                                   : Arrow::Right;
        platform_.cursor->setPosition(NudgePointer(platform_.cursor->position(), a, desktop_));
        moved();
        return;
    }
    default:
        return;
    }
}

void TCaptureFreeHand::handle(FreehandCaptureState::Result r) {
    if (r == FreehandCaptureState::Result::Cancel)
        done_ = true;
    else if (r == FreehandCaptureState::Result::Complete)
        finish();
}

void TCaptureFreeHand::finish() {
    const QPolygon adjusted = state_.AdjustedPath();
    if (hooks_.useCaption && hooks_.askCaptionText) {
        panels_[0]->hide();
        panels_[1]->hide();
        hooks_.askCaptionText();
    }
    const QRegion region = FreehandRegion(adjusted);
    // Cut from the unmarked copy: no band or edge reaches the result.
    CutOut cut = CutOutRegion(cleanCopy_, region, region.boundingRect(), fill_);
    if (hooks_.setKeyColor)
        hooks_.setKeyColor(unsigned(qRed(cut.keyColour)) | (unsigned(qGreen(cut.keyColour)) << 8) |
                           (unsigned(qBlue(cut.keyColour)) << 16));
    if (hooks_.applyEffects)
        hooks_.applyEffects(cut.picture);
    if (hooks_.applyCaption)
        hooks_.applyCaption(cut.picture);
    result_ = Result{cut.picture, cut.region};
    state_.Path.clear();
    // Closing waits until the event that finished has returned; input meanwhile is ignored.
    QTimer::singleShot(100, this, [this] { done_ = true; });
}

} // namespace kvc
