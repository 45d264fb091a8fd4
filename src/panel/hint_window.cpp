/*
 * Shows every application tooltip in one shared TXPHintWindow instead of the toolkit's own
 * tooltip. InstallHintWindow puts a single HintFilter on the application object. For each ToolTip
 * event, the filter reads the hovered widget's tooltip text and has ActivateHint place the hint
 * just below the cursor. A single-shot timer hides the hint after kHintHidePauseMs, and a Leave
 * event or a mouse press hides it sooner.
 */
#include "hint_window.h"

#include "base/system_helpers.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace kvc {

TXPHintWindow::TXPHintWindow()
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    // Together with WindowDoesNotAcceptFocus, this lets the hint appear without taking the focus
    // from the window under the cursor.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMargin(4);
    setTextFormat(Qt::PlainText);
}

void TXPHintWindow::ActivateHint(const QRect& rect, const QString& hint, const QRect& desktop) {
    setText(hint);
    // The label must be resized to the new text before moving, so HintPosition places the hint by
    // its real size.
    adjustSize();
    const QRect asked = rect.adjusted(0, 0, 0, 4);
    move(HintPosition(desktop, asked, size()));
    show();
    raise();
    update();
}

void TXPHintWindow::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter p(this);
    // An etched edge: a shadow line with a light line inside it.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(r.adjusted(1, 1, -1, -1));
}

namespace {

class HintFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const QString tip = widget ? widget->toolTip() : QString();
            // An empty tip hides any hint still shown and lets the event pass on unhandled.
            if (tip.isEmpty()) {
                hint_.hide();
                return false;
            }
            const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
            QRect desktop;
            // The desktop is the union of all screen geometries, so the hint can be placed on any
            // monitor.
            for (const QScreen* s : QGuiApplication::screens())
                desktop = desktop.united(s->geometry());
            hint_.ActivateHint(QRect(at + QPoint(0, 20), QSize(1, 1)), tip, desktop);
            hideTimer_.start(kHintHidePauseMs);
            // Returning true consumes the event, so the toolkit does not also show its own
            // tooltip.
            return true;
        }
        if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress)
            hint_.hide();
        return false;
    }

    HintFilter() {
        hideTimer_.setSingleShot(true);
        QObject::connect(&hideTimer_, &QTimer::timeout, &hint_, &QWidget::hide);
    }

private:
    TXPHintWindow hint_;
    QTimer hideTimer_;
};

} // namespace

void InstallHintWindow() {
    // The static pointer makes later calls do nothing; the filter belongs to qApp through
    // setParent.
    static HintFilter* filter = nullptr;
    if (filter)
        return;
    filter = new HintFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace kvc
