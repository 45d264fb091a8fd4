/*
 * Runs the rectangle selection overlay. RectangleCaptureState interprets pointer, button and key
 * events, and after each one the overlay mirrors its crosshair and outline as XOR marks in
 * frozen_, a size label painted on the surface, and the panels' read-out. drawnCross_ and
 * drawnOutline_ record which marks are in frozen_ now, so each setter removes the old mark by
 * XORing it again before drawing the new one. On Complete, complete() asks for a caption when
 * hooked, strips the marks and copies the selection before Done closes the overlay; Cancel closes
 * it with the cancelled result.
 */
#include "rectangle_capture.h"

#include "base/colour.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kvc {
namespace {

// Read when the overlay is made, so that a translation installed by then applies.
QStringList HelpTexts() {
    return {
        QCoreApplication::translate("kvc::TRectangleCapture", "- 點擊並拖放滑鼠左鍵選取一個範圍"),
        QCoreApplication::translate(
            "kvc::TRectangleCapture",
            "- 或: 點擊一個點，然後移動滑鼠到另一個點並點擊，也可以定義一個範圍。 (2 點選取)"),
        QCoreApplication::translate("kvc::TRectangleCapture", "- Enter 或 Space 鍵確認"),
        QCoreApplication::translate("kvc::TRectangleCapture", "- 方向鍵移動"),
        QCoreApplication::translate("kvc::TRectangleCapture", "- 按 Esc 鍵取消"),
    };
}

} // namespace

TRectangleCapture::TRectangleCapture(platform::Platform& platform, QImage frozen,
                                     const QRect& panelMonitor, OverlayHooks hooks)
    : CaptureOverlay(platform, std::move(frozen), QStringLiteral("Capture Rectangle"),
                     Qt::CrossCursor),
      hooks_(std::move(hooks)) {
    // The bottom-right pixel and a selection spanning the whole picture are passed as the widest
    // read-out the bar's font is fitted to.
    const QPoint last(frozen_.width() - 1, frozen_.height() - 1);
    CreateCornerPanels(panelMonitor, HelpTexts(), ReadoutText(last, QPoint(0, 0), last));
}

Capture TRectangleCapture::Run() {
    RunUntilDone([this] {
        state_.Arm();
        moved(); // show the crosshair, panels and read-out at once
    });
    return result_;
}

void TRectangleCapture::paintEvent(QPaintEvent* event) {
    CaptureOverlay::paintEvent(event);
    QPainter p(this);
    // Painted after the frozen picture so the label lies on top.
    if (!labelText_.isEmpty()) {
        // The size label lives on the surface only, never in the frozen picture.
        p.fillRect(labelRect_, Qt::white);
        p.setPen(Qt::black);
        p.drawText(labelRect_, Qt::AlignLeft | Qt::AlignVCenter, labelText_);
        p.setPen(QColor(150, 150, 150));
        // Two grey lines form a one-pixel shadow along the bottom and right of the label.
        p.drawLine(labelRect_.left(), labelRect_.bottom() + 1, labelRect_.right() + 1,
                   labelRect_.bottom() + 1);
        p.drawLine(labelRect_.right() + 1, labelRect_.bottom() + 1, labelRect_.right() + 1,
                   labelRect_.top() - 1);
    }
}

void TRectangleCapture::setCross(const QPoint& p) {
    // Returning early here is needed, because XORing the same cross again would erase it while
    // drawnCross_ claims it is drawn.
    if (drawnCross_ == p)
        return;
    auto repaintCross = [this](const QPoint& c) {
        // The crosshair spans the whole picture, so only its two lines are repainted, in logical
        // coordinates.
        update(toLogical(QRect(0, c.y(), frozen_.width(), 1)));
        update(toLogical(QRect(c.x(), 0, 1, frozen_.height())));
    };
    // kNoPoint means no cross is in frozen_.
    if (drawnCross_ != kNoPoint) {
        XorCrosshair(frozen_, drawnCross_);
        repaintCross(drawnCross_);
    }
    drawnCross_ = p;
    if (p != kNoPoint) {
        XorCrosshair(frozen_, p);
        repaintCross(p);
    }
}

void TRectangleCapture::setOutline(const std::optional<Corners>& band) {
    // Corners are compared as a normalised block, so swapped corners of the same block cause no
    // redraw.
    const std::optional<QRect> block =
        band ? std::optional<QRect>(NormalisedSelection(band->first, band->second)) : std::nullopt;
    if (block == drawnOutline_)
        return;
    auto repaintOutline = [this](const QRect& b) {
        // Only the four edges are repainted, not the whole box.
        for (const QRect& edge :
             {QRect(b.left(), b.top(), b.width(), 1), QRect(b.left(), b.bottom(), b.width(), 1),
              QRect(b.left(), b.top(), 1, b.height()), QRect(b.right(), b.top(), 1, b.height())})
            update(toLogical(edge));
    };
    if (drawnOutline_) {
        XorOutline(frozen_, *drawnOutline_);
        repaintOutline(*drawnOutline_);
    }
    drawnOutline_ = block;
    if (block) {
        XorOutline(frozen_, *block);
        repaintOutline(*block);
    }
}

void TRectangleCapture::updateLabel() {
    // The old label area, with 4 pixels to spare for its shadow lines, is repainted first so
    // nothing is left behind when it moves or goes.
    if (!labelRect_.isEmpty())
        update(labelRect_.adjusted(-4, -4, 4, 4));
    const auto band = state_.Outline();
    if (!band) {
        labelText_.clear();
        labelRect_ = QRect();
        return;
    }
    labelText_ = SizeLabelText(band->first, band->second);
    const QSize text = fontMetrics().size(Qt::TextSingleLine, labelText_);
    const double dpr = devicePixelRatioF();
    // The label is placed in logical coordinates, with each corner divided by the pixel ratio and
    // truncated. E.g. ratio 1.5 and corner (301,150) give (200,100).
    const Corners logical{QPoint(int(band->first.x() / dpr), int(band->first.y() / dpr)),
                          QPoint(int(band->second.x() / dpr), int(band->second.y() / dpr))};
    labelRect_ = QRect(SizeLabelTopLeft(logical, text), text);
    update(labelRect_.adjusted(-4, -4, 4, 4));
}

void TRectangleCapture::moved() {
    // Before arming, moves are ignored.
    if (!state_.Armed)
        return;
    const QPoint p = pointer();
    // The state is updated first, and the marks, label and read-out follow its new values.
    state_.MouseMove(p);
    setCross(state_.CrossPos);
    setOutline(state_.Outline());
    updateLabel();
    UpdatePanels(p, ReadoutText(p, state_.Anchor, state_.SecondPoint));
}

void TRectangleCapture::onMove(const QPoint&) {
    moved();
}

void TRectangleCapture::onPress(platform::MouseButton b, const QPoint& p) {
    if (!state_.Armed)
        return;
    state_.Press(ButtonOf<RectangleCaptureState>(b), p);
    setCross(state_.CrossPos);
    setOutline(state_.Outline());
    updateLabel();
}

void TRectangleCapture::onRelease(platform::MouseButton b, const QPoint& p) {
    finish(state_.Release(ButtonOf<RectangleCaptureState>(b), p));
    // The marks are refreshed only while the state stays armed after the release.
    if (state_.Armed) {
        setOutline(state_.Outline());
        updateLabel();
    }
}

void TRectangleCapture::onKey(platform::KeyCode key) {
    using K = RectangleCaptureState::Key;
    switch (key) {
    case keys::Return:
    case keys::Space: {
        // Enter and Space both confirm through the same state key, at the current pointer
        // position.
        const auto r = state_.KeyPress(K::Enter, pointer());
        finish(r);
        if (state_.Armed) {
            setCross(state_.CrossPos);
            setOutline(state_.Outline());
            updateLabel();
        }
        return;
    }
    case keys::Escape:
        finish(state_.KeyPress(K::Escape, pointer()));
        return;
    default:
        // When Nudge reports it handled the key, everything is refreshed as after a pointer move.
        if (Nudge(key))
            moved();
        return;
    }
}

void TRectangleCapture::finish(RectangleCaptureState::Result r) {
    // Continue leaves the overlay running.
    if (r == RectangleCaptureState::Result::Cancel) {
        Done();
    } else if (r == RectangleCaptureState::Result::Complete) {
        // complete runs before Done, so result_ is set when the overlay closes.
        complete();
        Done();
    }
}

void TRectangleCapture::complete() {
    const QRect selection = state_.Selection();
    std::optional<QString> caption;
    if (hooks_.useCaption && hooks_.askCaption) {
        // The panels are hidden so they do not sit under the dialog.
        HidePanels();
        ReleaseInput(); // the dialog over the overlay needs pointer and keyboard
        caption = hooks_.askCaption(this);
    }
    // The marks leave the frozen picture before it is cut; the surface keeps them till closing.
    if (drawnOutline_)
        XorOutline(frozen_, *drawnOutline_);
    drawnOutline_.reset();
    // The crosshair leaves frozen_ as well, so it cannot reach the copied selection.
    if (drawnCross_ != kNoPoint)
        XorCrosshair(frozen_, drawnCross_);
    drawnCross_ = kNoPoint;
    // Clipped to the picture, so a selection reaching past it copies only the pixels the picture
    // holds.
    result_ = Capture::Of(frozen_.copy(selection.intersected(frozen_.rect())));
    result_.caption = caption;
}

} // namespace kvc
