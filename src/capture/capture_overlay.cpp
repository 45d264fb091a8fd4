#include "capture_overlay.h"

#include "rectangle_state.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kvc {

CaptureOverlay::CaptureOverlay(platform::Platform& platform, QImage frozen, const QString& title,
                               const QCursor& cursor)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::Tool),
      platform_(platform), frozen_(frozen.convertToFormat(QImage::Format_RGB32)),
      desktop_(platform.desktop->virtualDesktop()) {
    setWindowTitle(title);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(cursor);
    QFont font(QStringLiteral("細明體"));
    font.setPixelSize(12);
    setFont(font);
    // The window covers the desktop in physical pixels, whatever the scale factor is.
    const double dpr = devicePixelRatioF();
    setGeometry(QRect(
        QPoint(int(desktop_.left() / dpr), int(desktop_.top() / dpr)),
        QSize(int(std::ceil(desktop_.width() / dpr)), int(std::ceil(desktop_.height() / dpr)))));
}

void CaptureOverlay::RunUntilDone(const std::function<void()>& arm) {
    show();
    raise();
    activateWindow();
    grabMouse();
    grabKeyboard();
    pointer_ = platform_.cursor->position() - desktop_.topLeft();
    QCoreApplication::processEvents();
    arm();
    QEventLoop loop;
    while (!done_ && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    releaseKeyboard();
    releaseMouse();
    hide();
}

QPoint CaptureOverlay::physicalPosition(const QPointF& logical) const {
    // The overlay's top-left is the desktop's, so a position in the window scaled by the
    // device-pixel ratio is the physical overlay coordinate.
    const double dpr = devicePixelRatioF();
    return {int(std::lround(logical.x() * dpr)), int(std::lround(logical.y() * dpr))};
}

bool CaptureOverlay::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        pointer_ = physicalPosition(static_cast<QMouseEvent*>(e)->position());
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

QRect CaptureOverlay::toLogical(const QRect& r) const {
    const double dpr = devicePixelRatioF();
    return QRect(QPoint(int(std::floor(r.left() / dpr)), int(std::floor(r.top() / dpr))),
                 QPoint(int(std::ceil((r.right() + 1) / dpr)) - 1,
                        int(std::ceil((r.bottom() + 1) / dpr)) - 1));
}

QPoint CaptureOverlay::toLogical(const QPoint& p) const {
    const double dpr = devicePixelRatioF();
    return {int(p.x() / dpr), int(p.y() / dpr)};
}

void CaptureOverlay::CreateCornerPanels(const QRect& panelMonitor, const QStringList& help) {
    for (CornerPanel*& panel : panels_)
        panel = new CornerPanel(this, frozen_, help);
    const QRect m = toLogical(panelMonitor.translated(-desktop_.topLeft()));
    panels_[0]->move(m.topLeft());
    panels_[1]->move(m.left() + m.width() - panels_[1]->width(),
                     m.top() + m.height() - panels_[1]->height());
}

void CaptureOverlay::UpdatePanels(const QPoint& physical, const QString& readout) {
    if (!panels_[0])
        return;
    const PanelVisibility v =
        UpdateCornerPanels({panels_[0]->isVisible(), panels_[1]->isVisible()},
                           panels_[0]->geometry(), panels_[1]->geometry(), toLogical(physical));
    panels_[0]->setVisible(v.first);
    panels_[1]->setVisible(v.second);
    for (CornerPanel* panel : panels_) {
        panel->setReadout(readout);
        panel->setMagnifierCentre(physical);
    }
}

void CaptureOverlay::HidePanels() {
    for (CornerPanel* panel : panels_)
        if (panel)
            panel->hide();
}

bool CaptureOverlay::Nudge(int key) {
    Arrow a;
    switch (key) {
    case Qt::Key_Up:
        a = Arrow::Up;
        break;
    case Qt::Key_Down:
        a = Arrow::Down;
        break;
    case Qt::Key_Left:
        a = Arrow::Left;
        break;
    case Qt::Key_Right:
        a = Arrow::Right;
        break;
    default:
        return false;
    }
    const QPoint moved = NudgePointer(pointer_ + desktop_.topLeft(), a, desktop_);
    pointer_ = moved - desktop_.topLeft();
    platform_.cursor->setPosition(moved);
    return true;
}

void CaptureOverlay::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const double dpr = devicePixelRatioF();
    const QRect target = event->rect();
    p.drawImage(QRectF(target), frozen_,
                QRectF(target.left() * dpr, target.top() * dpr, target.width() * dpr,
                       target.height() * dpr));
}

} // namespace kvc
