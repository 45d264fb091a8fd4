#include "freehand_capture.h"

#include "base/custom_cursors.h"

#include "cut_out.h"
#include "rectangle_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace kvc {
namespace {

// Read when the overlay is made, so that a translation installed by then applies.
QStringList HelpTexts() {
    return {
        QCoreApplication::translate("kvc::TCaptureFreeHand",
                                    "- 點擊並/或拖曳滑鼠左鍵來定義任意區域"),
        QCoreApplication::translate("kvc::TCaptureFreeHand", "- 空白鍵確認路徑中的點"),
        QCoreApplication::translate("kvc::TCaptureFreeHand", "- 按 Enter 鍵或滑鼠雙擊來關閉路徑"),
        QCoreApplication::translate("kvc::TCaptureFreeHand", "- 方向鍵移動"),
        QCoreApplication::translate("kvc::TCaptureFreeHand", "- 按 Esc 鍵取消"),
    };
}

QString FreehandReadout(const QPoint& p) {
    return QStringLiteral("X , Y = %1 , %2").arg(p.x()).arg(p.y());
}

} // namespace

TCaptureFreeHand::TCaptureFreeHand(platform::Platform& platform, QImage frozen,
                                   const QRect& panelMonitor, QRgb fill, OverlayHooks hooks)
    : CaptureOverlay(platform, std::move(frozen),
                     QCoreApplication::translate("kvc::TCaptureFreeHand", "擷取手繪"),
                     MakeCustomCursor(CustomCursor::FreeHand)),
      cleanCopy_(frozen_), fill_(fill), hooks_(std::move(hooks)) {
    CreateCornerPanels(panelMonitor, HelpTexts(),
                       FreehandReadout(QPoint(frozen_.width() - 1, frozen_.height() - 1)));
}

Capture TCaptureFreeHand::Run() {
    RunUntilDone([this] {
        state_.Arm();
        moved();
    });
    return result_;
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
    for (CornerPanel* panel : panels_)
        panel->setStartCross(state_.Path.isEmpty() ? std::optional<QPoint>(p) : std::nullopt);
    UpdatePanels(p, FreehandReadout(p));
    // Near the start point a click closes the path.
    setCursor(MakeCustomCursor(state_.NearStart(p) ? CustomCursor::Zoom : CustomCursor::FreeHand));
}

void TCaptureFreeHand::onMove(const QPoint&) {
    moved();
}

void TCaptureFreeHand::onPress(platform::MouseButton b, const QPoint& p) {
    if (!state_.Active())
        return;
    const int before = int(state_.Path.size());
    state_.Press(ButtonOf<FreehandCaptureState>(b), p);
    if (int(state_.Path.size()) > before)
        drawnSegment_.reset(); // a new vertex: the band on screen becomes an edge
}

void TCaptureFreeHand::onRelease(platform::MouseButton b, const QPoint& p) {
    handle(state_.Release(ButtonOf<FreehandCaptureState>(b), p));
}

void TCaptureFreeHand::onDoubleClick(platform::MouseButton b) {
    if (b == platform::MouseButton::Left)
        handle(state_.DoubleClick());
}

void TCaptureFreeHand::onKey(platform::KeyCode key) {
    switch (key) {
    case keys::Return:
        handle(state_.KeyEnter());
        return;
    case keys::Space: {
        if (!state_.Active())
            return;
        const int before = int(state_.Path.size());
        const auto r = state_.KeySpace(pointer());
        if (int(state_.Path.size()) > before)
            drawnSegment_.reset();
        handle(r);
        return;
    }
    case keys::Escape:
        handle(state_.KeyEscape());
        return;
    default:
        if (!state_.Finishing && Nudge(key))
            moved();
        return;
    }
}

void TCaptureFreeHand::handle(FreehandCaptureState::Result r) {
    if (r == FreehandCaptureState::Result::Cancel)
        Done();
    else if (r == FreehandCaptureState::Result::Complete)
        finish();
}

void TCaptureFreeHand::finish() {
    const QPolygon adjusted = state_.AdjustedPath();
    std::optional<QString> caption;
    if (hooks_.useCaption && hooks_.askCaption) {
        HidePanels();
        ReleaseInput(); // the dialog over the overlay needs pointer and keyboard
        caption = hooks_.askCaption(this);
    }
    const QRegion region = FreehandRegion(adjusted);
    // Cut from the unmarked copy: no band or edge reaches the result.
    CutOut cut = CutOutRegion(cleanCopy_, region, region.boundingRect(), fill_);
    result_ = Capture::Shaped(cut.picture, cut.region, cut.keyColour);
    result_.caption = caption;
    result_.tornEdge = false; // the traced outline is kept: shadow and watermark apply as set
    state_.Path.clear();
    // Closing waits until the event that finished has returned; input meanwhile is ignored.
    QTimer::singleShot(100, this, [this] { Done(); });
}

} // namespace kvc
