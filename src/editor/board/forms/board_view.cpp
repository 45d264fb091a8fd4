/*
 * Shows a picture at a zoom inside a scroll area and draws the BoardEditor's objects over it,
 * along with the object being drawn and the grips of the selection. The zoom factor, the scroll
 * bar values and imageOffset together map view pixels to picture pixels. toPicture and toView are
 * the two directions of that map, and every paint and every mouse position goes through them.
 * Presses, moves and releases reach the editor in picture coordinates. Around each change the view
 * repaints only the painted rectangles of the objects before and after it, and it reports results
 * to its owner through the std::function callbacks.
 */
#include "board_view.h"

#include "base/custom_cursors.h"
#include "editor/board/board_render.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace kvc::board {

BoardView::BoardView(BoardEditor& editor, QWidget* parent)
    : QAbstractScrollArea(parent), editor_(editor) {
    // With both bars always shown, the viewport keeps its size when a bar's range drops to zero,
    // so the sizes that updateScrollBars reads stay valid.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tracking makes moves arrive with no button held, so mouseMoveEvent can take the focus when
    // the pointer merely passes over the view.
    viewport()->setMouseTracking(true);
    // render fills every pixel of the repainted area (grey first, then the picture), so the
    // toolkit need not erase the background beforehand.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void BoardView::setPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    updateScrollBars();
    viewport()->update();
}

void BoardView::setZoom(double zoom) {
    // The argument is a percentage: it is clamped to 1..5000 and then turned into a factor of
    // 0.01..50, so 250 becomes 2.5. A change smaller than 1e-9 leaves the scroll position
    // untouched.
    zoom = std::clamp(zoom, 1.0, 5000.0) / 100.0;
    if (std::abs(zoom - zoom_) < 1e-9)
        return;
    // Keep the picture point at the view's centre where it is.
    const QPointF centre = toPicture(viewport()->rect().center());
    zoom_ = zoom;
    updateScrollBars();
    // Worked example: centre x = 400 picture pixels, new zoom 2, viewport 600 wide, giving a value
    // of 800 - 300 = 500. A picture that fits has a range of 0, and the scroll bar clamps the
    // value to 0.
    horizontalScrollBar()->setValue(int(centre.x() * zoom_ - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(int(centre.y() * zoom_ - viewport()->height() / 2.0));
    viewport()->update();
}

// Returns a percentage for setZoom. It is 100 for a null picture or one that already fits;
// otherwise it is the smaller of the two view/picture ratios. For example, a 2000x1000 picture in
// an 800x600 view gives min(0.6, 0.8) = 0.4, which is 40.
double BoardView::FitZoom() const {
    if (picture_.isNull())
        return 100;
    const QSize view = viewport()->size();
    if (picture_.width() <= view.width() && picture_.height() <= view.height())
        return 100;
    return std::min(5000.0, std::min(double(view.height()) / picture_.height(),
                                     double(view.width()) / picture_.width()) *
                                100);
}

// The scaled size is rounded up, as in updateScrollBars, so both agree on whether the picture
// overflows the view.
QPoint BoardView::imageOffset() const {
    const QSize scaled(int(std::ceil(picture_.width() * zoom_)),
                       int(std::ceil(picture_.height() * zoom_)));
    // A picture smaller than the view is centred in it.
    const int x = scaled.width() < viewport()->width() ? (viewport()->width() - scaled.width()) / 2
                                                       : -horizontalScrollBar()->value();
    const int y = scaled.height() < viewport()->height()
                      ? (viewport()->height() - scaled.height()) / 2
                      : -verticalScrollBar()->value();
    return {x, y};
}

QPointF BoardView::toPicture(const QPoint& p) const {
    // Fractional picture coordinates, so a drag at a high zoom can land between picture pixels.
    return QPointF(p - imageOffset()) / zoom_;
}

// Rounds outward (floor for the left and top, ceil for the far edge), and right()+1 turns QRect's
// inclusive right edge into an exclusive one before scaling. Example: picture columns 3..4 at zoom
// 1.5 give view x from 4 to 8 plus the offset.
QRect BoardView::toView(const QRect& r) const {
    const QPoint o = imageOffset();
    return QRect(
        QPoint(int(std::floor(r.left() * zoom_)) + o.x(), int(std::floor(r.top() * zoom_)) + o.y()),
        QPoint(int(std::ceil((r.right() + 1) * zoom_)) + o.x(),
               int(std::ceil((r.bottom() + 1) * zoom_)) + o.y()));
}

void BoardView::updateScrollBars() {
    const QSize scaled(int(std::ceil(picture_.width() * zoom_)),
                       int(std::ceil(picture_.height() * zoom_)));
    // The range is how far the scaled picture overflows the viewport. It is zero when the picture
    // fits, and imageOffset then centres it.
    horizontalScrollBar()->setRange(0, std::max(0, scaled.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, scaled.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void BoardView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes the overflow, and so the ranges.
    updateScrollBars();
}

// imageOffset reads the scroll values at paint time, so repainting everything is enough and the
// deltas are not needed.
void BoardView::scrollContentsBy(int, int) {
    viewport()->update();
}

void BoardView::render(QImage& surface, const QRect& area) const {
    QPainter p(&surface);
    // After this translation, drawing can use view coordinates; the view's area.topLeft() lands on
    // the surface's pixel (0,0).
    p.translate(-area.topLeft());
    p.fillRect(area, QColor(200, 200, 200));
    const QPoint o = imageOffset();
    const QRect pictureArea = QRect(o, QSize(int(std::ceil(picture_.width() * zoom_)),
                                             int(std::ceil(picture_.height() * zoom_))))
                                  .intersected(area);
    if (!pictureArea.isEmpty()) {
        // The part of the picture under the area, scaled by the zoom.
        const QRectF source((pictureArea.left() - o.x()) / zoom_,
                            (pictureArea.top() - o.y()) / zoom_, pictureArea.width() / zoom_,
                            pictureArea.height() / zoom_);
        p.drawImage(QRectF(pictureArea), picture_, source);
    }
    // DrawObject paints into the same image by itself, and an image can have only one active
    // painter at a time.
    p.end();
    // The objects, in surface pixels: the scaled picture's point shown at the surface's origin.
    const QPointF origin = QPointF(area.topLeft() - o);
    // The viewed area in picture pixels. Objects whose painted rectangle misses it are not drawn
    // at all.
    const QRectF visible(origin / zoom_, QSizeF(area.size()) / zoom_);
    for (const BoardObject& object : editor_.objects)
        if (QRectF(PaintedRect(object)).intersects(visible))
            DrawObject(surface, object, zoom_, origin, true);
    if (editor_.preview())
        DrawObject(surface, *editor_.preview(), zoom_, origin, true);
    if (const BoardObject* s = const_cast<BoardEditor&>(editor_).selection()) {
        QPainter g(&surface);
        g.translate(-area.topLeft());
        g.setPen(Qt::black);
        g.setBrush(Qt::white);
        for (const QPointF& grip : BoardEditor::Grips(*s)) {
            // Each grip is drawn as a 7x7 square centred on its view point. Its size does not
            // depend on the zoom.
            const QPoint c = (grip * zoom_).toPoint() + o;
            g.drawRect(QRect(c - QPoint(3, 3), c + QPoint(3, 3)));
        }
    }
}

void BoardView::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    // Drawing into an off-screen image sized to the dirty rectangle lets render and DrawObject
    // work on a QImage; the result is then copied to the viewport in one call.
    QImage surface(area.size(), QImage::Format_ARGB32_Premultiplied);
    render(surface, area);
    QPainter(viewport()).drawImage(area.topLeft(), surface);
}

void BoardView::updateArea(const QRect& pictureRect) {
    // Each repaint is widened by 5 view pixels on every side, beyond the object's rounded
    // rectangle.
    const QRect onView = toView(pictureRect).adjusted(-5, -5, 5, 5);
    // The region grows until the next press clears it, so lastUpdate() reports everything one edit
    // repainted.
    lastUpdate_ += onView;
    viewport()->update(onView);
}

void BoardView::updateObject(const BoardObject& object) {
    QRect r = PaintedRect(object);
    updateArea(r);
}

void BoardView::showToolCursor() {
    switch (ToolInfoOf(editor_.tool).pointer) {
    case ToolPointer::Arrow:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    case ToolPointer::Pen:
        viewport()->setCursor(MakeCustomCursor(CustomCursor::Pen));
        break;
    case ToolPointer::Cross:
        viewport()->setCursor(MakeCustomCursor(CustomCursor::Cross));
        break;
    }
}

void BoardView::mousePressEvent(QMouseEvent* e) {
    // The owner acts first (for example, ending a text edit) so that the editor sees the board as
    // the owner left it.
    if (pressedOnView)
        pressedOnView();
    pressPoint_ = e->position().toPoint();
    lastUpdate_ = QRegion();
    // Kept so the selectionChanged callback fires only when the press really changed the selected
    // index.
    const int selectedBefore = editor_.selected;
    if (e->button() == Qt::LeftButton) {
        const BoardObject* before = editor_.selection();
        // The old selection's area is repainted before the press may move or deselect it, so its
        // grips are erased.
        if (before)
            updateObject(*before);
        // A press the editor does not take, made with the Select tool, starts panning instead.
        if (editor_.press(toPicture(pressPoint_), zoom_)) {
            if (const BoardObject* s = editor_.selection())
                updateObject(*s);
        } else if (editor_.tool == Tool::Select) {
            panning_ = true;
        }
        if (editor_.selected != selectedBefore && selectionChanged)
            selectionChanged();
    } else if (e->button() == Qt::RightButton && editor_.tool == Tool::Select &&
               !editor_.selection()) {
        panning_ = true;
    }
    if (panning_) {
        panOrigin_ = e->globalPosition().toPoint();
        // Each move then sets the scroll as an absolute offset from these start values. Global
        // positions are used because the content moves under the pointer while panning.
        scrollAtPan_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(MakeCustomCursor(CustomCursor::CloseHand));
    }
}

void BoardView::mouseMoveEvent(QMouseEvent* e) {
    // Focus follows the pointer only when the owner allows it; with no callback set, the focus is
    // never taken here.
    if (!hasFocus() && mayTakeFocus && mayTakeFocus())
        setFocus();
    if (panning_) {
        const QPoint by = e->globalPosition().toPoint() - panOrigin_;
        horizontalScrollBar()->setValue(scrollAtPan_.x() - by.x());
        verticalScrollBar()->setValue(scrollAtPan_.y() - by.y());
        return;
    }
    // Both the place an object leaves and the place it moves to are repainted; the selection and
    // the preview are each updated before and after move().
    if (!editor_.dragging())
        return;
    // The old place and the new one are repainted, nothing else.
    if (const BoardObject* s = editor_.selection())
        updateObject(*s);
    if (editor_.preview())
        updateObject(*editor_.preview());
    editor_.move(toPicture(e->position().toPoint()));
    if (const BoardObject* s = editor_.selection())
        updateObject(*s);
    if (editor_.preview())
        updateObject(*editor_.preview());
}

void BoardView::mouseReleaseEvent(QMouseEvent* e) {
    // The release of any button ends a pan and restores the tool's pointer.
    if (panning_) {
        panning_ = false;
        showToolCursor();
        return;
    }
    if (e->button() == Qt::RightButton) {
        // The menu opens only for a right click that moved at most 4 pixels (Manhattan distance)
        // and only when an object is selected.
        if ((e->position().toPoint() - pressPoint_).manhattanLength() <= 4 && editor_.selection() &&
            contextMenu)
            contextMenu(e->globalPosition().toPoint());
        return;
    }
    if (!editor_.dragging())
        return;
    if (editor_.preview())
        updateObject(*editor_.preview());
    // release reports whether the drag made an object. created fires before dragEnded, which fires
    // after every drag, made or not.
    const bool made = editor_.release(toPicture(e->position().toPoint()));
    if (const BoardObject* s = editor_.selection())
        updateObject(*s);
    if (made && created)
        created();
    if (dragEnded)
        dragEnded(made);
    showToolCursor();
}

void BoardView::mouseDoubleClickEvent(QMouseEvent* e) {
    // A negative index means no object was hit.
    const int hit = editor_.hitTest(toPicture(e->position().toPoint()), zoom_);
    if (hit >= 0 && doubleClicked)
        doubleClicked(hit);
}

void BoardView::wheelEvent(QWheelEvent* e) {
    // Each wheel event scrolls a fixed 100 pixels, however large its delta is. A positive delta
    // scrolls up.
    verticalScrollBar()->setValue(verticalScrollBar()->value() -
                                  (e->angleDelta().y() > 0 ? 100 : -100));
}

} // namespace kvc::board
