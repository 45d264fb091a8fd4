#pragma once
// Answers the dialogs a test waits on, in order, as a user would: each step receives the next
// dialog window shown after the call (a message box, a file dialog, a settings window, the
// editor) once the dialog's own event loop runs, or the modal dialog that waits again when the
// one over it closed and no other came, and deals with it (clicks a button, accepts, closes).
// Nothing is polled for: a dialog's showing or closing sets the next step off.

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kvc::testing_support {

class ModalAnswers : public QObject {
public:
    explicit ModalAnswers(std::vector<std::function<void(QWidget*)>> steps)
        : QObject(qApp), steps_(std::move(steps)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show, hidden = event->type() == QEvent::Hide;
        if (!(shown || hidden) || !watched->isWidgetType() || steps_.empty())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->inherits("QDialog"))
            return false;
        if (shown) {
            ++shownCount_;
            answer(window);
        } else {
            // The modal dialog under the one that closed waits again, unless another comes.
            QTimer::singleShot(0, this, [this, seen = shownCount_] {
                if (seen == shownCount_ && !steps_.empty())
                    if (QWidget* waiting = QApplication::activeModalWidget())
                        answer(waiting);
            });
        }
        return false;
    }

private:
    void answer(QWidget* window) {
        ++shownCount_; // a step given away counts as a dialog come
        auto step = std::move(steps_.front());
        steps_.erase(steps_.begin());
        // Shown is not yet waiting: the step runs once the dialog's loop (or the caller's) runs.
        QTimer::singleShot(0, window, [target = QPointer<QWidget>(window), step] {
            if (target)
                step(target);
        });
        if (steps_.empty())
            deleteLater();
    }

    std::vector<std::function<void(QWidget*)>> steps_;
    int shownCount_ = 0;
};

// Returns the answerer; it deletes itself after the last step is set off, and a test may delete
// it earlier to drop the steps left.
inline QObject* AnswerModals(std::vector<std::function<void(QWidget*)>> steps) {
    return new ModalAnswers(std::move(steps));
}

} // namespace kvc::testing_support
