#pragma once
// Answers the windows a test waits on, in order: each step receives the active modal widget, or
// else the visible dialog that waits (the editor is shown without blocking other windows), and
// deals with it (clicks a button, accepts, closes).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kvc::testing_support {

// Returns the answering timer; it deletes itself after the last step, and a test may delete it
// earlier to drop the steps left.
inline QTimer* AnswerModals(std::vector<std::function<void(QWidget*)>> steps) {
    auto remaining = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(steps));
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [remaining, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits("QDialog"))
                    modal = w;
        if (!modal || remaining->empty())
            return;
        auto step = remaining->front();
        remaining->erase(remaining->begin());
        step(modal);
        if (remaining->empty())
            timer->deleteLater();
    });
    timer->start(50);
    return timer;
}

} // namespace kvc::testing_support
