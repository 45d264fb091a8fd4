/*
 * Implements window activation, event-queue flushing, modal dialogs shown over a capture overlay,
 * and small widget helpers. Activation tries Qt's own raise and activate first and falls back to
 * the platform's window service. FlushEvents drops posted events of the given kinds, then runs one
 * event-loop pass with a filter that swallows any still arriving. ClickToForeground and
 * ExecModalDialog both spin the event loop for up to a second while they wait for activation.
 */
#include "ui_helpers.h"

#include "system_helpers.h"

#include <QLayout>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace kvc {
namespace {

// Swallows every event of the given kinds while it is installed.
class EventEater final : public QObject {
public:
    explicit EventEater(std::initializer_list<QEvent::Type> types) : types_(types) {}
    // Returning true stops delivery of the listed types; every other event passes.
    bool eventFilter(QObject*, QEvent* event) override {
        return std::find(types_.begin(), types_.end(), event->type()) != types_.end();
    }

private:
    std::vector<QEvent::Type> types_;
};

void FlushEvents(std::initializer_list<QEvent::Type> types) {
    if (!QCoreApplication::instance())
        return;
    // The filter sits on the application object, so it sees events for every object; the
    // stack-held eater must be removed before it goes out of scope.
    for (QEvent::Type t : types)
        QCoreApplication::removePostedEvents(nullptr, t);
    EventEater eater(types);
    QCoreApplication::instance()->installEventFilter(&eater);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&eater);
}

} // namespace

bool ForceForegroundWindow(platform::Platform& platform, platform::WindowId window) {
    // Any exception from a platform call becomes false.
    try {
        if (window == platform::kNoWindow)
            return false;
        // Already in front: true without an activation request.
        if (platform.windows->foregroundWindow() == window)
            return true;
        return platform.windows->activate(window);
    } catch (...) {
        return false;
    }
}

bool ForceForegroundWindow(platform::Platform& platform, QWidget* form) {
    if (!form)
        return false;
    if (form->isMinimized())
        form->showNormal();
    form->raise();
    form->activateWindow();
    if (form->windowHandle() && form->windowHandle()->isActive())
        return true;
    // winId gives the widget a native window if it had none.
    return ForceForegroundWindow(platform, platform::WindowId(form->winId()));
}

void FocusIfActive(QWidget* control) {
    if (control && QApplication::activeWindow() && !control->hasFocus())
        control->setFocus();
}

void SetRedraw(QWidget* control, bool suspend) {
    if (!control)
        return;
    control->setUpdatesEnabled(!suspend);
    // repaint draws at once rather than scheduling, so the control is current before the caller
    // goes on.
    if (!suspend)
        control->repaint();
}

void FlushMouseMessages() {
    FlushEvents({QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                 QEvent::MouseButtonDblClick, QEvent::Wheel});
}

void FlushKeyboardMessages() {
    FlushEvents({QEvent::KeyPress, QEvent::KeyRelease});
}

void PumpMessages(int n) {
    // n of 0 or less processes nothing.
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents();
}

void SyntheticClick(platform::Platform& platform) {
    if (!platform.input)
        return;
    platform.input->button(platform::MouseButton::Left, true);
    platform.input->button(platform::MouseButton::Left, false);
}

void ClickToForeground(platform::Platform& platform, QWidget* form, bool atOrigin) {
    if (!form)
        return;
    // On this desktop an activation request does what a click would, without moving the
    // pointer over another program's window.
    Q_UNUSED(atOrigin);
    // The override cursor must be paired with restoreOverrideCursor below, or the pointer stays
    // hidden.
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    QThread::msleep(100);
    ForceForegroundWindow(platform, form);
    QElapsedTimer clock;
    clock.start();
    // Processes events in slices of up to 20 ms for at most a second until the form's top-level
    // window is active, then drops the mouse events that arrived meanwhile.
    while (clock.elapsed() < 1000 && QApplication::activeWindow() != form->window())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    FlushMouseMessages();
    QGuiApplication::restoreOverrideCursor();
}

void RaiseThreadPriority() {
    // setPriority has no effect on a thread that is not running, hence the check.
    if (QThread* t = QThread::currentThread(); t && t->isRunning())
        t->setPriority(QThread::HighPriority);
}

void RestoreThreadPriority() {
    if (QThread* t = QThread::currentThread(); t && t->isRunning())
        t->setPriority(QThread::NormalPriority);
}

bool CreateShellLink(platform::Platform& platform, const QString& target, const QString& linkFile,
                     const QStringList& arguments, const QString& description) {
    try {
        // Exceptions from the shell become false.
        return platform.shell->createShortcut(target, linkFile, arguments, description);
    } catch (...) {
        return false;
    }
}

void RaiseModalDialog(const QWidget* except) {
    // Does nothing without an active modal widget or when it is `except`.
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != except) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void SetClientSize(QWidget* form, int width, int height) {
    if (!form)
        return;
    // The layout's least size is known only once it has been laid out.
    if (QLayout* layout = form->layout())
        layout->activate();
    // A widget's size is its client area; the frame is outside.
    form->resize(form->minimumSize().expandedTo(QSize(width, height)));
}

QRect GetNormalWindowRect(const QWidget* window) {
    if (!window)
        return {};
    const QRect normal = window->normalGeometry();
    // normalGeometry is empty for child widgets; the current geometry is used whenever it is
    // invalid.
    return normal.isValid() ? normal : window->geometry();
}

int ExecModalDialog(QDialog& dialog, QWidget* overlay) {
    // Without a visible overlay the dialog runs as usual.
    if (!overlay || !overlay->isVisible())
        return dialog.exec();
    // The window manager stacks only the windows it manages, all below the overlay: the dialog
    // is left to us too, mapped after the overlay and so above it, and takes the keyboard.
    dialog.setWindowFlags(dialog.windowFlags() | Qt::X11BypassWindowManagerHint |
                          Qt::WindowStaysOnTopHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    // The window manager gives no focus to such a window: it is taken once the window is up.
    QElapsedTimer clock;
    clock.start();
    while (!dialog.isActiveWindow() && clock.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked again on each pass until the dialog is active or a second has passed.
        dialog.activateWindow();
        QThread::msleep(5);
    }
    // The window takes the keyboard; the dialog's focus widget still gets the keys.
    if (QWindow* window = dialog.windowHandle())
        window->setKeyboardGrabEnabled(true);
    // exec on the dialog already shown runs its loop; the grab is released once it returns.
    const int result = dialog.exec();
    if (QWindow* window = dialog.windowHandle())
        window->setKeyboardGrabEnabled(false);
    return result;
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
    // The row has no parent until the caller adds it to a layout; the buttons are children of the
    // dialog. OK's click is left unconnected.
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QCoreApplication::translate("kvc::texts", "確定"), dialog);
    cancel = new QPushButton(QCoreApplication::translate("kvc::texts", "取消"), dialog);
    ok->setObjectName(QStringLiteral("BntOK"));
    cancel->setObjectName(QStringLiteral("BntCancel"));
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

void ShowMessageThatBlocksNothing(bool error, const QString& title, const QString& text) {
    auto* box =
        new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Information, title, text);
    // No parent, so it is its own top-level window; it deletes itself on close and show returns at
    // once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void CentreOnMonitor(QWidget* form, const QRect& monitor) {
    if (!form || !monitor.isValid())
        return;
    // The frame size is used, so the whole window, frame included, is centred.
    form->move(CentreOn(monitor, form->frameGeometry().size()));
}

} // namespace kvc
