#include "scrolling_capture.h"
#include "base/log_categories.h"

#include "document_engine.h"
#include "scroll_target.h"

#include "base/colour.h"
#include "base/texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

namespace kvc {
namespace {

// What the overlay hands on from an engine's run: a picture perhaps incomplete (the notice and
// the problem say how), or the reason nothing could be captured.
Capture CaptureOf(const ScrollCapture& scrolled) {
    if (scrolled.picture.isNull())
        return scrolled.problem == ScrollProblem::None
                   ? Capture::Ended(Capture::Status::Cancelled)
                   : Capture::Ended(Capture::Status::Refused, ScrollProblemText(scrolled.problem));
    Capture c = Capture::Of(scrolled.picture);
    if (scrolled.capped)
        c.notice = texts::ScrollCaptureCapped();
    if (scrolled.problem != ScrollProblem::None)
        c.notice = c.problem = ScrollProblemText(scrolled.problem);
    return c;
}

} // namespace

TCaptureHTML::TCaptureHTML(platform::Platform& platform, QImage frozen, CandidateMap candidates,
                           OverlayHooks hooks, ScrollLimits limits)
    : TCaptureWindows(platform, std::move(frozen), std::move(candidates),
                      QCoreApplication::translate("kvc::TCaptureHTML", "擷取捲動視窗"),
                      std::move(hooks)),
      limits_(limits) {}

Capture TCaptureHTML::Run() {
    RunPointing();
    return result_;
}

void TCaptureHTML::onMove(const QPoint& p) {
    if (!EngineRunning)
        TCaptureWindows::onMove(p);
}

void TCaptureHTML::onRelease(platform::MouseButton b, const QPoint&) {
    if (Armed && !EngineRunning && b != platform::MouseButton::Left)
        Done();
}

void TCaptureHTML::onKey(platform::KeyCode) {
    Cancelled = true;
    if (!EngineRunning)
        Done();
}

bool TCaptureHTML::pollCancelled() {
    QCoreApplication::processEvents();
    return Cancelled;
}

void TCaptureHTML::stepAside() {
    // Where the desktop places every window itself, the overlay cannot be moved out of sight:
    // left up, it would cover the window or take a place of its own beside it (a tiling
    // desktop). It is hidden, and a key then goes to the window being scrolled.
    if (platform_.desktop->placesWindowsItself()) {
        hide();
        QCoreApplication::processEvents();
        return;
    }
    // Out of sight below the desktop, but still mapped: the keyboard stays with the overlay
    // while the pointer is handed to the window being scrolled.
    const double dpr = devicePixelRatioF();
    const int below = int((desktop_.bottom() + 1) / dpr) + 1;
    setGeometry(int(desktop_.left() / dpr), below, 10, 9);
    if (platform_.overlayInput)
        platform_.overlayInput->releasePointer();
    QCoreApplication::processEvents();
}

std::optional<ScrollCapture> TCaptureHTML::captureDocument(const platform::WindowInfo& window) {
    if (!platform_.documents)
        return std::nullopt;
    std::unique_ptr<platform::WebDocument> document = platform_.documents->documentOf(window);
    if (!IsWebDocument(document.get()))
        return std::nullopt;
    // The pointer rests just above the window, where it changes nothing on the page.
    platform_.input->movePointer(QPoint(platform_.cursor->position().x(), window.rect.top() - 25));
    DocumentCaptureEnv env;
    env.grabber = platform_.grabber.get();
    env.clock = clock_;
    env.cancelled = [this] { return pollCancelled(); };
    env.clock.sleep(300);
    return CaptureDocument(*document, env, limits_);
}

ScrollCapture TCaptureHTML::captureScrolling(const platform::WindowInfo& window) {
    const QRect area = Current->Bounds.translated(desktop_.topLeft());
    PlatformScrollTarget target(
        platform_, window,
        [this](const std::function<void()>& send) {
            if (platform_.overlayInput)
                platform_.overlayInput->withKeyboardReleased(send);
            else
                send();
        },
        [this] { return pollCancelled(); }, clock_);
    QElapsedTimer clock;
    clock.start();
    ScrollCapture capture = CaptureScrolling(target, area, limits_);
    // What the benchmark reads: the run's cost beside the time its waits took.
    qCDebug(lcScroll, "scroll-stats steps=%d settle_ms=%lld total_ms=%lld pane=%d,%d,%dx%d",
            capture.steps, static_cast<long long>(target.settleMs()),
            static_cast<long long>(clock.elapsed()), capture.pane.x(), capture.pane.y(),
            capture.pane.width(), capture.pane.height());
    return capture;
}

void TCaptureHTML::onPress(platform::MouseButton b, const QPoint&) {
    if (!Armed || EngineRunning || b != platform::MouseButton::Left || !Current)
        return;
    EngineRunning = true;
    outlineShown_ = false;
    update();
    // The engines run once the press has been handled, so the input stream is free to bring
    // the key that stops them.
    QTimer::singleShot(0, this, [this] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        platform::WindowInfo window;
        if (auto info = platform_.windows->info(Current->Handle))
            window = *info;
        window.id = Current->Handle;
        window.rect = Current->Bounds.translated(desktop_.topLeft());
        stepAside();
        std::optional<ScrollCapture> capture = captureDocument(window);
        if (!capture)
            capture = captureScrolling(window);
        QGuiApplication::restoreOverrideCursor();
        EngineRunning = false;
        if (capture)
            result_ = CaptureOf(*capture);
        if (result_.taken() && hooks_.useCaption && hooks_.askCaption) {
            ReleaseInput();
            result_.caption = hooks_.askCaption(this);
        }
        Done();
    });
}

} // namespace kvc
