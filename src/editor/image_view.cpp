/*
 * Shows the picture and takes the mouse, wheel and keys to zoom, scroll, pan and select. Zoom is a
 * percentage, and imageOrigin, viewToImage and imageToView convert between view and picture pixels
 * with it. updateScrollBars keeps the scroll ranges matched to the scaled picture. A press in
 * mousePressEvent picks a Drag kind from the mode, the held keys and where the pointer is. dragTo
 * then reshapes the selection while the button is held, and mouseReleaseEvent finishes it. Two
 * timers run beside this: one moves the selection outline's dashes, the other repeats the last
 * drag step while the pointer stays outside the viewport.
 */
#include "image_view.h"

#include "base/custom_cursors.h"

#include "zoom_ladder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

namespace kvc {
namespace {

// The handles are drawn 2 × kHandle = 8 view pixels square. handleAt also accepts a pointer up to
// kHandle + 1 pixels from a corner on each axis.
constexpr int kHandle = 4; // half size of a resize handle, view pixels

// Puts the smaller coordinates at the top left, so a corner dragged past the fixed corner gives a
// flipped box rather than a negative one.
QRectF Normalised(const QPointF& a, const QPointF& b) {
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

int ZoomDigit(const QKeyEvent& e) {
    // Any Ctrl, Alt or Shift makes the key something other than a zoom key.
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return 0;
    // This relies on Qt's key codes for the digits being consecutive: Key_7 − Key_0 gives 7.
    return e.key() >= Qt::Key_1 && e.key() <= Qt::Key_9 ? e.key() - Qt::Key_0 : 0;
}

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Each tick shifts the dash offset by one. The offset wraps at 8, the length of the 4-on,
    // 4-off dash pattern, so the outline seems to crawl. Without a selection nothing is repainted.
    ants_.setInterval(120);
    connect(&ants_, &QTimer::timeout, this, [this] {
        antsOffset_ = (antsOffset_ + 1) % 8;
        if (hasSelection())
            viewport()->update();
    });
    ants_.start();
    autoScroll_.setInterval(40);
    // Stops itself once the drag has ended or turned into a pan. Otherwise it replays the last
    // pointer position, so scrollTowards keeps scrolling and the selection keeps following while
    // the mouse is still.
    connect(&autoScroll_, &QTimer::timeout, this, [this] {
        if (drag_ == Drag::None || drag_ == Drag::Pan)
            autoScroll_.stop();
        else
            dragTo(dragPos_, dragGlobal_);
    });
    updateScrollBars();
}

void TImageView::setImage(const QImage& image) {
    // Pictures with alpha become premultiplied ARGB32 and all others become RGB32, so painting and
    // the image operations see only these two formats.
    image_ = image.format() == QImage::Format_ARGB32_Premultiplied || image.hasAlphaChannel()
                 ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                 : image.convertToFormat(QImage::Format_RGB32);
    selection_ = QPainterPath();
    updateScrollBars();
    viewport()->update();
    Q_EMIT imageChanged();
    Q_EMIT selectionChanged();
}

void TImageView::clear() {
    setImage(QImage());
}

void TImageView::setBackground(const QColor& c) {
    background_ = c;
    viewport()->update();
}

void TImageView::Undo() {
    if (!undo_.CanUndo())
        return;
    // A picture whose pixel count changes after an undo goes back to 100 %. The width and height
    // are multiplied in 64 bits so large pictures cannot overflow. A rotation keeps the count, and
    // so keeps the zoom.
    const qint64 before = qint64(image_.width()) * image_.height();
    setImage(undo_.Undo(image_));
    if (qint64(image_.width()) * image_.height() != before && zoom_ != 100)
        setZoom(100);
}

void TImageView::Redo() {
    if (!undo_.CanRedo())
        return;
    const qint64 before = qint64(image_.width()) * image_.height();
    setImage(undo_.Redo(image_));
    if (qint64(image_.width()) * image_.height() != before && zoom_ != 100)
        setZoom(100);
}

// ------------------------------------------------------------------ geometry

QSize TImageView::scrollBarExtents() const {
    // A view without scroll bars (the full-screen viewer's) fits the picture to all of itself.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Width is the vertical bar's extent and height is the horizontal bar's extent, which is what
    // the fit-zoom calculations subtract from the view.
    return {verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : extent,
            horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : extent};
}

QSizeF TImageView::scaledSize() const {
    // Example: a 640×480 picture at 150 % is 960×720 view pixels.
    return QSizeF(image_.size()) * (zoom_ / 100.0);
}

QPointF TImageView::imageOrigin() const {
    const QSizeF s = scaledSize();
    const QSize v = viewport()->size();
    // Centred when smaller than the view, else scrolled.
    const double x = s.width() < v.width() ? (v.width() - s.width()) / 2.0
                                           : -double(horizontalScrollBar()->value());
    const double y = s.height() < v.height() ? (v.height() - s.height()) / 2.0
                                             : -double(verticalScrollBar()->value());
    // Flooring keeps the picture on whole view pixels. Example: 301.5 wide in a 500-wide view
    // gives (500 − 301.5) / 2 = 99.25, which is drawn at 99.
    return {std::floor(x), std::floor(y)};
}

QPointF TImageView::viewToImage(const QPointF& p) const {
    return (p - imageOrigin()) / (zoom_ / 100.0);
}

QPointF TImageView::imageToView(const QPointF& p) const {
    return p * (zoom_ / 100.0) + imageOrigin();
}

void TImageView::updateScrollBars() {
    const QSizeF s = scaledSize();
    const QSize v = viewport()->size();
    // The range is the part of the scaled picture that does not fit. Example: 1000 pixels at 150 %
    // is 1500, and in an 800-wide view the range is 0..700. A picture that fits gives 0..0, and
    // the bar is then disabled.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(s.width())) - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(s.height())) - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setEnabled(horizontalScrollBar()->maximum() > 0);
    verticalScrollBar()->setEnabled(verticalScrollBar()->maximum() > 0);
}

// ------------------------------------------------------------------ zoom

double TImageView::FillWindowZoom() const {
    return ZoomLadder::FillWindowZoom(size(), scrollBarExtents(), image_.size());
}

double TImageView::BestFitZoom() const {
    return BestFitZoomFor(image_.size());
}

double TImageView::BestFitZoomFor(const QSize& picture) const {
    return ZoomLadder::BestFitZoom(size(), scrollBarExtents(), picture);
}

void TImageView::setFitCursor(const QCursor& cursor) {
    fitCursor_ = cursor;
    updateCursor();
}

void TImageView::setZoom(double zoom, bool keepCentre) {
    // The zoom is clamped to 1 %..5000 %. Asking for the current zoom does nothing, so no
    // viewChanged is emitted.
    zoom = std::clamp(zoom, 1.0, 5000.0);
    if (zoom == zoom_)
        return;
    // The centre is taken in picture pixels before zoom_ changes, because viewToImage uses the old
    // zoom.
    QPointF centre = viewToImage(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    // Along a side the picture does not fill, it stands centred: its own middle is the centre
    // (the pixel-aligned place it is drawn at would move it by a fraction of a view pixel, many
    // picture pixels at a small zoom).
    const QSizeF shown = scaledSize();
    if (shown.width() < viewport()->width())
        centre.setX(image_.width() / 2.0);
    if (shown.height() < viewport()->height())
        centre.setY(image_.height() / 2.0);
    zoom_ = zoom;
    updateScrollBars();
    if (keepCentre) {
        // Brings the saved picture point back to the middle of the view. Example: centre (400,
        // 300) at 200 % is (800, 600), and a 600-wide view then scrolls to 800 − 300 = 500.
        // setValue clamps this to the new range.
        const QPointF scaled = centre * (zoom_ / 100.0);
        horizontalScrollBar()->setValue(int(std::lround(scaled.x() - viewport()->width() / 2.0)));
        verticalScrollBar()->setValue(int(std::lround(scaled.y() - viewport()->height() / 2.0)));
    }
    updateCursor();
    viewport()->update();
    Q_EMIT viewChanged();
}

void TImageView::ZoomToSelection() {
    // The box is read before selectNone clears it.
    const QRect box = selectionBox();
    if (box.width() < 2 || box.height() < 2)
        return;
    selectNone();
    // The smaller of the two ratios makes the whole box fit. Example: an 800×600 view and a
    // 200×100 box give min(4, 6) → 400 %.
    ZoomAround(100.0 * std::min(double(viewport()->width()) / box.width(),
                                double(viewport()->height()) / box.height()),
               QPointF(box.center()));
}

void TImageView::ZoomAround(double zoom, const QPointF& at) {
    // The centre is not kept here, because the scroll position is set just below. The scrolling
    // also happens when the zoom was already `zoom`.
    setZoom(zoom, false);
    const QPointF scaled = at * (zoom_ / 100.0);
    horizontalScrollBar()->setValue(int(std::lround(scaled.x() - viewport()->width() / 2.0)));
    verticalScrollBar()->setValue(int(std::lround(scaled.y() - viewport()->height() / 2.0)));
    viewport()->update();
    Q_EMIT viewChanged();
}

void TImageView::ZoomIn() {
    // ZoomLadder picks the next step, given the best-fit zoom.
    setZoom(ZoomLadder::ZoomIn(zoom_, BestFitZoom()));
}
void TImageView::ZoomOut() {
    setZoom(ZoomLadder::ZoomOut(zoom_, BestFitZoom()));
}
void TImageView::ActualSize() {
    setZoom(100);
}

void TImageView::ShowSameAs(const TImageView& other) {
    // setZoom returns early when the zooms already match, and the scroll ranges are then already
    // the right ones for copying the values.
    setZoom(other.zoom(), false);
    horizontalScrollBar()->setValue(other.horizontalScrollBar()->value());
    verticalScrollBar()->setValue(other.verticalScrollBar()->value());
}

// ------------------------------------------------------------------ selection

void TImageView::setSelectMode(SelectMode mode) {
    mode_ = mode;
    updateCursor();
}

SelectMode TImageView::effectiveMode() const {
    // Only Pan mode is overridden, and only while the keys are held. mousePressEvent still tells
    // Ctrl apart by checking mode_ and ctrlHeld_.
    if (mode_ == SelectMode::Pan && (ctrlHeld_ || (shiftHeld_ && selectionAllowed_)))
        return SelectMode::Rectangle; // temporary: Shift selects, Ctrl zooms to a rectangle
    return mode_;
}

QRect TImageView::selectionBox() const {
    if (selection_.isEmpty())
        return {};
    // Rounded outwards to whole pixels and clipped to the picture. An ellipse or freehand shape
    // gives its bounding box.
    return selection_.boundingRect().toAlignedRect().intersected(image_.rect());
}

void TImageView::setSelection(const QPainterPath& path) {
    selection_ = path;
    viewport()->update();
    Q_EMIT selectionChanged();
}

void TImageView::selectRect(const QRect& r) {
    QPainterPath p;
    p.addRect(QRectF(r));
    selectionShape_ = SelectMode::Rectangle;
    setSelection(p);
}

void TImageView::selectAll() {
    selectRect(image_.rect());
}

void TImageView::selectNone() {
    if (!selection_.isEmpty())
        setSelection(QPainterPath());
}

bool TImageView::insideSelection(const QPoint& viewPos) const {
    if (selection_.isEmpty())
        return false;
    const QPointF p = viewToImage(viewPos);
    const QRect box = selectionBox();
    // Tests the box, not the shape. The right and bottom limits add 1 because a QRect's right() is
    // left + width − 1, so a point on the far edge of the last pixel still counts as inside.
    return p.x() >= box.left() && p.x() <= box.right() + 1 && p.y() >= box.top() &&
           p.y() <= box.bottom() + 1;
}

QPainterPath TImageView::shapeFor(SelectMode mode, const QRectF& box) const {
    QPainterPath p;
    if (mode == SelectMode::Ellipse)
        p.addEllipse(box);
    else
        p.addRect(box);
    return p;
}

int TImageView::handleAt(const QPoint& viewPos) const {
    // Freehand selections have no handles, so they cannot be resized.
    if (selection_.isEmpty() || selectionShape_ == SelectMode::Freehand)
        return -1;
    // The corner order is top left, top right, bottom right, bottom left, for indices 0..3.
    // dragTo's ResizeSelection keeps the opposite corner of the same index fixed.
    const QRectF box(imageToView(selection_.boundingRect().topLeft()),
                     imageToView(selection_.boundingRect().bottomRight()));
    const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int i = 0; i < 4; ++i)
        if (std::abs(viewPos.x() - corners[i].x()) <= kHandle + 1 &&
            std::abs(viewPos.y() - corners[i].y()) <= kHandle + 1)
            return i;
    return -1;
}

// ------------------------------------------------------------------ painting

void TImageView::paintEvent(QPaintEvent* event) {
    paintPicture(event);
    Q_EMIT framePainted();
}

void TImageView::paintPicture(QPaintEvent* event) {
    QPainter p(viewport());
    // The whole exposed area is cleared to the background first, so the area around a picture
    // smaller than the view is painted too.
    p.fillRect(event->rect(), background_);
    if (image_.isNull())
        return;
    const QPointF origin = imageOrigin();
    const QRectF target(origin, scaledSize());
    // Draw only the exposed part of the picture.
    const QRectF exposed = target.intersected(QRectF(event->rect()));
    if (!exposed.isEmpty()) {
        const double scale = zoom_ / 100.0;
        // Maps the exposed view rectangle back to picture pixels. Example: at 200 %, an exposed
        // rectangle 40 view pixels right of the origin starts 20 picture pixels in.
        const QRectF source((exposed.topLeft() - origin) / scale, exposed.size() / scale);
        // Smoothing is used only when shrinking. Enlarged pixels stay as sharp blocks.
        p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
        p.drawImage(exposed, image_, source);
    }
    if (!selection_.isEmpty()) {
        QTransform toView;
        toView.translate(origin.x(), origin.y());
        toView.scale(zoom_ / 100.0, zoom_ / 100.0);
        // The selection is kept in picture pixels, so it is scaled and moved here with the same
        // origin and zoom as the picture.
        const QPainterPath inView = toView.map(selection_);
        QPainterPath outside;
        outside.addRect(target);
        outside = outside.subtracted(inView);
        // 30 % black over the picture leaves every channel at 70 %.
        p.fillPath(outside, QColor(0, 0, 0, 77));
        QPen white(Qt::white, 1);
        p.setPen(white);
        p.setBrush(Qt::NoBrush);
        // A solid white line under black dashes shows as alternating black and white, visible on
        // both light and dark pictures. The dash offset moves it with the timer.
        p.drawPath(inView);
        QPen dashes(Qt::black, 1, Qt::CustomDashLine);
        dashes.setDashPattern({4, 4});
        dashes.setDashOffset(antsOffset_);
        p.setPen(dashes);
        p.drawPath(inView);
        if (selectionShape_ != SelectMode::Freehand) {
            const QRectF box = inView.boundingRect();
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            for (const QPointF& c :
                 {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()})
                p.drawRect(QRectF(c - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle)));
        }
    }
    // A freehand outline still being drawn is shown as an open dashed line. It becomes a selection
    // only on release.
    if (drag_ == Drag::Freehand && freehand_.size() > 1) {
        QPolygonF inView;
        for (const QPointF& pt : freehand_)
            inView << imageToView(pt);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawPolyline(inView);
    }
}

void TImageView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    updateCursor();
    Q_EMIT viewChanged();
}

// The offsets are not used: the picture's position comes from the scroll bar values in
// imageOrigin, so a full repaint is enough.
void TImageView::scrollContentsBy(int, int) {
    viewport()->update();
    Q_EMIT viewChanged();
}

// ------------------------------------------------------------------ mouse

void TImageView::updateCursor() {
    // During a drag the cursor set at the press (such as the closed hand) is kept.
    if (drag_ != Drag::None)
        return;
    switch (effectiveMode()) {
    case SelectMode::Pan:
        // A picture already shown at or below the fill-window zoom has nothing to pan, so the fit
        // cursor is used instead of the open hand. The small epsilon lets a zoom equal to the fit
        // zoom count, despite floating-point error.
        viewport()->setCursor(FillWindowZoom() + 0.00001 >= zoom_
                                  ? fitCursor_
                                  : MakeCustomCursor(CustomCursor::OpenHand));
        break;
    case SelectMode::Rectangle:
    case SelectMode::Ellipse:
        viewport()->setCursor(MakeCustomCursor(CustomCursor::Cross));
        break;
    case SelectMode::Freehand:
        viewport()->setCursor(MakeCustomCursor(CustomCursor::FreeHand));
        break;
    }
}

void TImageView::mousePressEvent(QMouseEvent* e) {
    // The press position, global position and scroll values are kept for dragTo's pan and for the
    // right-click test on release.
    pressView_ = e->position().toPoint();
    pressGlobal_ = e->globalPosition().toPoint();
    scrollAtPress_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The right button always pans, in any mode and even with no picture.
    if (e->button() == Qt::RightButton) {
        drag_ = Drag::Pan;
        viewport()->setCursor(MakeCustomCursor(CustomCursor::CloseHand));
        return;
    }
    if (e->button() != Qt::LeftButton || image_.isNull())
        return;
    const QPointF at = viewToImage(pressView_);
    const SelectMode mode = effectiveMode();
    // Remembers whether a freehand selection existed before this press, so that a click without
    // drawing can clear it on release.
    freehandPointsAtPress_ =
        selectionShape_ == SelectMode::Freehand && hasSelection() ? selection_.elementCount() : 0;
    // Branch order matters. A Ctrl-drag in pan mode zooms to a rectangle even over a selection. A
    // handle is tested before the inside of the selection, so a corner resizes instead of moving.
    // A press inside a freehand selection starts a new outline, since freehand selections do not
    // move.
    if (mode == SelectMode::Pan) {
        drag_ = Drag::Pan;
        viewport()->setCursor(MakeCustomCursor(CustomCursor::CloseHand));
    } else if (mode_ == SelectMode::Pan && ctrlHeld_) {
        drag_ = Drag::ZoomRect;
        anchorImage_ = at;
    } else if ((resizeHandle_ = handleAt(pressView_)) >= 0) {
        drag_ = Drag::ResizeSelection;
        boxAtPress_ = selection_.boundingRect();
    } else if (hasSelection() && selectionShape_ != SelectMode::Freehand &&
               selection_.contains(at)) {
        drag_ = Drag::MoveSelection;
        anchorImage_ = at;
        boxAtPress_ = selection_.boundingRect();
    } else if (mode == SelectMode::Freehand) {
        drag_ = Drag::Freehand;
        freehand_ = QPolygonF{at};
    } else {
        drag_ = Drag::NewSelection;
        anchorImage_ = at;
        selectionShape_ = mode;
        // The old selection is cleared at the press, so a click with no drag leaves no selection.
        setSelection(QPainterPath());
    }
}

void TImageView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // With no button held, a leftover pan is ended. The view also takes focus whenever the pointer
    // crosses it in the active window, so Ctrl and Shift reach keyPressEvent.
    if (!(e->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        if (drag_ == Drag::Pan)
            drag_ = Drag::None;
        if (window()->isActiveWindow())
            setFocus();
        const int handle = handleAt(pos);
        // Handles 0 and 2 (top left and bottom right) lie on the falling diagonal; 1 and 3 lie on
        // the rising one.
        if (handle == 0 || handle == 2)
            viewport()->setCursor(Qt::SizeFDiagCursor);
        else if (handle == 1 || handle == 3)
            viewport()->setCursor(Qt::SizeBDiagCursor);
        else
            updateCursor();
        return;
    }
    dragTo(pos, e->globalPosition().toPoint());
}

void TImageView::scrollTowards(const QPoint& pos) {
    const QRect r = viewport()->rect();
    // The distance past the viewport edge, negative to the left or top. Example: a pointer at x =
    // −15 scrolls 15 pixels left on each timer tick. r.right() is width − 1.
    const int dx = pos.x() < r.left() ? pos.x() - r.left() : std::max(0, pos.x() - r.right());
    const int dy = pos.y() < r.top() ? pos.y() - r.top() : std::max(0, pos.y() - r.bottom());
    if (dx == 0 && dy == 0) {
        autoScroll_.stop();
        return;
    }
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    if (!autoScroll_.isActive())
        autoScroll_.start();
}

void TImageView::dragTo(const QPoint& pos, const QPoint& global) {
    dragPos_ = pos;
    dragGlobal_ = global;
    // Only selection drags scroll at the edge. A pan already moves the view itself.
    if (drag_ != Drag::Pan && drag_ != Drag::None)
        scrollTowards(pos);
    const QPointF at = viewToImage(pos);
    const QRectF bounds(image_.rect());
    auto clampToImage = [&](QPointF p) {
        return QPointF(std::clamp(p.x(), 0.0, bounds.width()),
                       std::clamp(p.y(), 0.0, bounds.height()));
    };
    switch (drag_) {
    case Drag::Pan: {
        // Global positions are used because the viewport moves under the pointer while panning.
        // The scroll moves against the hand, so the picture follows the pointer.
        const QPoint moved = pressGlobal_ - global;
        horizontalScrollBar()->setValue(scrollAtPress_.x() + moved.x());
        verticalScrollBar()->setValue(scrollAtPress_.y() + moved.y());
        break;
    }
    case Drag::NewSelection:
    case Drag::ZoomRect: {
        const QPointF a = clampToImage(anchorImage_), b = clampToImage(at);
        // Both points are clamped to the picture and rounded outwards to whole pixels. Example: an
        // anchor at (10.4, 5.7) and the pointer at (20.2, 8.1) select the box from (10, 5) to (21,
        // 9).
        const QRectF box(
            QPointF(std::floor(std::min(a.x(), b.x())), std::floor(std::min(a.y(), b.y()))),
            QPointF(std::ceil(std::max(a.x(), b.x())), std::ceil(std::max(a.y(), b.y()))));
        setSelection(
            shapeFor(drag_ == Drag::ZoomRect ? SelectMode::Rectangle : selectionShape_, box));
        break;
    }
    case Drag::MoveSelection: {
        QPointF delta = at - anchorImage_;
        // The move is rounded to whole pixels and clamped so the box stays inside the picture. A
        // box larger than the picture is pinned at 0 by the max(0, …).
        delta = QPointF(std::round(delta.x()), std::round(delta.y()));
        QRectF box = boxAtPress_.translated(delta);
        box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, bounds.width() - box.width())));
        box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, bounds.height() - box.height())));
        setSelection(shapeFor(selectionShape_, box));
        break;
    }
    case Drag::ResizeSelection: {
        const QPointF p = clampToImage(QPointF(std::round(at.x()), std::round(at.y())));
        // The opposite corner of the dragged handle stays fixed. Normalised lets the pointer cross
        // it.
        const QPointF corners[4] = {boxAtPress_.bottomRight(), boxAtPress_.bottomLeft(),
                                    boxAtPress_.topLeft(), boxAtPress_.topRight()};
        setSelection(shapeFor(selectionShape_, Normalised(corners[resizeHandle_], p)));
        break;
    }
    case Drag::Freehand:
        freehand_ << clampToImage(at);
        viewport()->update();
        break;
    case Drag::None:
        break;
    }
}

void TImageView::mouseReleaseEvent(QMouseEvent* e) {
    const Drag was = drag_;
    drag_ = Drag::None;
    autoScroll_.stop();
    // A right button that moved at most 2 pixels each way counts as a click and opens the context
    // menu. A larger movement was a pan.
    if (e->button() == Qt::RightButton) {
        const QPoint moved = e->globalPosition().toPoint() - pressGlobal_;
        if (std::abs(moved.x()) <= 2 && std::abs(moved.y()) <= 2)
            Q_EMIT contextMenuAt(e->globalPosition().toPoint(), insideSelection(pressView_));
        updateCursor();
        return;
    }
    if (was == Drag::Freehand) {
        // Fewer than 3 points cannot enclose an area. A click then clears an existing freehand
        // selection, and otherwise changes nothing.
        if (freehand_.size() >= 3) {
            QPainterPath path;
            path.addPolygon(freehand_);
            path.closeSubpath();
            selectionShape_ = SelectMode::Freehand;
            setSelection(path);
        } else if (freehandPointsAtPress_ > 1) {
            selectNone(); // a click clears a freehand selection
        }
        freehand_.clear();
    } else if (was == Drag::ZoomRect) {
        // The same fit as ZoomToSelection, using the rectangle just dragged. A box under 2 pixels
        // either way only removes the rectangle.
        const QRect box = selectionBox();
        selectNone();
        if (box.width() >= 2 && box.height() >= 2) {
            const double z = std::min(viewport()->width() * 100.0 / box.width(),
                                      viewport()->height() * 100.0 / box.height());
            setZoom(z, false);
            const QPointF c = QPointF(box.center()) * (zoom_ / 100.0);
            horizontalScrollBar()->setValue(int(c.x() - viewport()->width() / 2.0));
            verticalScrollBar()->setValue(int(c.y() - viewport()->height() / 2.0));
        }
    } else if (was == Drag::NewSelection && selectionBox().isEmpty()) {
        selectNone();
    }
    updateCursor();
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && insideSelection(e->position().toPoint()))
        Q_EMIT doubleClickedInSelection();
}

void TImageView::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    if (dy != 0) {
        // One zoom step per wheel event, whatever the size of angleDelta. Without zooming, each
        // event scrolls 100 pixels.
        if (wheelZooms || (e->modifiers() & Qt::ControlModifier)) {
            if (dy > 0)
                ZoomIn();
            else
                ZoomOut();
        } else {
            verticalScrollBar()->setValue(verticalScrollBar()->value() + (dy > 0 ? -100 : 100));
        }
    }
    // The base class is not called, so the scroll area does not scroll a second time.
    e->accept();
}

void TImageView::keyPressEvent(QKeyEvent* e) {
    auto scroll = [this](int dx, int dy) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    };
    switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomIn();
        break;
    case Qt::Key_Minus:
        ZoomOut();
        break;
    case Qt::Key_0:
    case Qt::Key_Space:
    case Qt::Key_Asterisk:
        // Keys 0, Space and * fit the picture with BestFitZoom, without keeping the centre.
        setZoom(BestFitZoom(), false);
        break;
    case Qt::Key_Slash:
        ActualSize();
        break;
    case Qt::Key_PageUp:
        scroll(0, -500);
        break;
    case Qt::Key_PageDown:
        scroll(0, 500);
        break;
    case Qt::Key_Up:
        scroll(0, -60);
        break;
    case Qt::Key_Down:
        scroll(0, 60);
        break;
    case Qt::Key_Left:
        scroll(-60, 0);
        break;
    case Qt::Key_Right:
        scroll(60, 0);
        break;
    case Qt::Key_Control:
        // Ctrl and Shift are tracked here because effectiveMode needs them between mouse events.
        // The cursor changes as soon as the key goes down.
        ctrlHeld_ = true;
        updateCursor();
        break;
    case Qt::Key_Shift:
        shiftHeld_ = true;
        updateCursor();
        break;
    default:
        // Other keys go to the base class and are not accepted here.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TImageView::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Control)
        ctrlHeld_ = false;
    else if (e->key() == Qt::Key_Shift)
        shiftHeld_ = false;
    // The cursor is updated on every release, so it returns to the mode's own cursor once Ctrl or
    // Shift is let go.
    updateCursor();
    QAbstractScrollArea::keyReleaseEvent(e);
}

} // namespace kvc
