#include "capture_overlay.h"
#include "base/log_categories.h"

#include "rectangle_state.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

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
    // Input is taken before the overlay shows, so no event can reach any other window once
    // the overlay is on the screen, and every event arrives in one stream, in order.
    inputReleased_ = false;
    inputFromPlatform_ =
        platform_.overlayInput &&
        platform_.overlayInput->grab(platform::kNoWindow,
                                     [this](const platform::OverlayInputEvent& e) { deliver(e); });
    // Where the desktop places every window itself, only a full-screen window covers it, and
    // over more than one monitor the desktop is asked to spread it.
    const bool placedByDesktop = platform_.desktop->placesWindowsItself();
    if (placedByDesktop)
        showFullScreen();
    else
        show();
    raise();
    activateWindow();
    QCoreApplication::processEvents();
    if (placedByDesktop && platform_.desktop->monitors().size() > 1 && platform_.windows)
        platform_.windows->spreadOverMonitors(windowTitle());
    if (!inputFromPlatform_ && !placedByDesktop) {
        grabMouse();
        grabKeyboard();
    }
    // The one live reading of the pointer: where it is when the overlay comes up.
    pointer_ = platform_.cursor->position() - desktop_.topLeft();
    arm();
    // Input that came while the overlay was coming up is handled now, in its order.
    armed_ = true;
    const std::vector<platform::OverlayInputEvent> early = std::move(early_);
    early_.clear();
    for (const platform::OverlayInputEvent& e : early)
        deliver(e);
    QEventLoop loop;
    while (!done_ && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    ReleaseInput();
    hide();
}

void CaptureOverlay::ReleaseInput() {
    if (inputReleased_)
        return;
    inputReleased_ = true;
    if (inputFromPlatform_) {
        platform_.overlayInput->release();
    } else {
        releaseKeyboard();
        releaseMouse();
    }
}

void CaptureOverlay::deliver(const platform::OverlayInputEvent& e) {
    using Kind = platform::OverlayInputEvent::Kind;
    qCDebug(lcInput, "input %d %d,%d b%d k%x t%u armed%d released%d done%d", int(e.kind),
            e.position.x(), e.position.y(), int(e.button), e.key, e.time, armed_, inputReleased_,
            done_);
    if (inputReleased_ || done_)
        return;
    if (!armed_) {
        early_.push_back(e);
        return;
    }
    if (e.kind == Kind::Key) {
        onKey(e.key);
        return;
    }
    if (e.kind == Kind::Move && !ownWarps_.empty()) {
        const bool echo = e.position == ownWarps_.front();
        if (echo) {
            ownWarps_.pop_front();
            return;
        }
        ownWarps_.clear(); // the user moved the pointer meanwhile: follow the user
    }
    pointer_ = e.position - desktop_.topLeft();
    switch (e.kind) {
    case Kind::Move:
        onMove(pointer_);
        break;
    case Kind::Press: {
        const auto* hints = QGuiApplication::styleHints();
        const bool doubleClick =
            lastPress_.valid && lastPress_.button == e.button &&
            e.time - lastPress_.time <= quint32(hints->mouseDoubleClickInterval()) &&
            (e.position - lastPress_.at).manhattanLength() <= hints->mouseDoubleClickDistance();
        // A third press starts afresh rather than making a second double click.
        lastPress_ = {e.button, e.position, e.time, !doubleClick};
        onPress(e.button, pointer_);
        if (doubleClick)
            onDoubleClick(e.button);
        break;
    }
    case Kind::Release:
        onRelease(e.button, pointer_);
        break;
    case Kind::Key:
        break;
    }
}

QPoint CaptureOverlay::physicalPosition(const QPointF& logical) const {
    // The overlay's top-left is the desktop's, so a position in the window scaled by the
    // device-pixel ratio is the physical overlay coordinate (to the toolkit's rounding).
    const double dpr = devicePixelRatioF();
    return {int(std::lround(logical.x() * dpr)), int(std::lround(logical.y() * dpr))};
}

void CaptureOverlay::deliverToolkitInput(QEvent* e) {
    using Kind = platform::OverlayInputEvent::Kind;
    platform::OverlayInputEvent out;
    if (e->type() == QEvent::KeyPress) {
        static const std::pair<int, quint32> keys[] = {
            {Qt::Key_Return, keys::Return}, {Qt::Key_Enter, keys::Return},
            {Qt::Key_Space, keys::Space},   {Qt::Key_Escape, keys::Escape},
            {Qt::Key_Left, keys::Left},     {Qt::Key_Up, keys::Up},
            {Qt::Key_Right, keys::Right},   {Qt::Key_Down, keys::Down}};
        const auto* k = static_cast<QKeyEvent*>(e);
        out.kind = Kind::Key;
        for (const auto& [qt, sym] : keys)
            if (k->key() == qt)
                out.key = sym;
        out.time = quint32(k->timestamp());
        deliver(out);
        return;
    }
    const auto* m = static_cast<QMouseEvent*>(e);
    out.kind = e->type() == QEvent::MouseMove            ? Kind::Move
               : e->type() == QEvent::MouseButtonRelease ? Kind::Release
                                                         : Kind::Press;
    out.button = m->button() == Qt::RightButton    ? platform::MouseButton::Right
                 : m->button() == Qt::MiddleButton ? platform::MouseButton::Middle
                                                   : platform::MouseButton::Left;
    out.position = physicalPosition(m->position()) + desktop_.topLeft();
    out.time = quint32(m->timestamp());
    deliver(out);
}

bool CaptureOverlay::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        // The toolkit sees input only while the platform does not hold it: before its grab
        // took hold, or where it cannot grab at all.
        deliverToolkitInput(e);
        return true;
    case QEvent::MouseButtonDblClick:
        // The toolkit's second press: deliver() tells double clicks itself.
        {
            auto* m = static_cast<QMouseEvent*>(e);
            QMouseEvent press(QEvent::MouseButtonPress, m->position(), m->globalPosition(),
                              m->button(), m->buttons(), m->modifiers());
            press.setTimestamp(m->timestamp());
            deliverToolkitInput(&press);
        }
        return true;
    default:
        return QWidget::event(e);
    }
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

void CaptureOverlay::CreateCornerPanels(const QRect& panelMonitor, const QStringList& help,
                                        const QString& widestReadout) {
    for (CornerPanel*& panel : panels_)
        panel = new CornerPanel(this, frozen_, help, widestReadout);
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

bool CaptureOverlay::Nudge(platform::KeyCode key) {
    Arrow a;
    switch (key) {
    case keys::Up:
        a = Arrow::Up;
        break;
    case keys::Down:
        a = Arrow::Down;
        break;
    case keys::Left:
        a = Arrow::Left;
        break;
    case keys::Right:
        a = Arrow::Right;
        break;
    default:
        return false;
    }
    const QPoint moved = NudgePointer(pointer_ + desktop_.topLeft(), a, desktop_);
    if (moved == pointer_ + desktop_.topLeft())
        return true; // at the edge already: no move, and no motion event to come
    pointer_ = moved - desktop_.topLeft();
    ownWarps_.push_back(moved);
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
