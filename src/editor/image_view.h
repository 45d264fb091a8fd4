#pragma once
// The editor's image view: zoom about the view centre, scrolling, right-button panning,
// rectangle, ellipse and freehand selections with an animated outline, and the area outside
// the selection dimmed to 70 % brightness. Selections are in image pixel coordinates.

#include "undo_stack.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QTimer>

class QKeyEvent;

namespace kvc {

enum class SelectMode { Pan = 0, Rectangle = 1, Ellipse = 2, Freehand = 3 };

// The digit of a zoom key: 1 to 9 on the main keys or the keypad with no Ctrl, Alt or Shift
// held; 0 for any other key.
int ZoomDigit(const QKeyEvent& e);

class TImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);

    // ---- picture
    const QImage& image() const { return image_; }
    void setImage(const QImage& image); // clears the selection, keeps undo history
    void clear();
    bool isEmptyImage() const { return image_.width() < 2 && image_.height() < 2; }
    int dpi() const { return dpi_; }
    void setDpi(int dpi) { dpi_ = dpi; }
    void setBackground(const QColor& c);
    QColor background() const { return background_; }

    // ---- undo
    UndoStack& undo() { return undo_; }
    void Undo();
    void Redo();

    // ---- zoom (percent)
    double zoom() const { return zoom_; }
    void setZoom(double zoom, bool keepCentre = true);
    double FillWindowZoom() const;
    double BestFitZoom() const;
    // The best fit of a picture of `picture` pixels in this view.
    double BestFitZoomFor(const QSize& picture) const;
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    // The zoom and scroll position of `other` (a view of a picture of the same size).
    void ShowSameAs(const TImageView& other);
    // Removes the selection and zooms so that its box fills the view, centred; nothing for a
    // box under 2 pixels either way.
    void ZoomToSelection();
    // Zooms to `zoom` with the picture point `at` in the middle of the view.
    void ZoomAround(double zoom, const QPointF& at);
    QSize scrollBarExtents() const;

    // ---- selection
    void setSelectMode(SelectMode mode);
    // Without selections (the viewer), Shift held over the pan mode pans instead of selecting.
    void setSelectionAllowed(bool allowed) { selectionAllowed_ = allowed; }
    SelectMode selectMode() const { return mode_; }
    bool hasSelection() const { return !selection_.isEmpty(); }
    QRect selectionBox() const; // image pixels; empty without a selection
    QPainterPath selection() const { return selection_; }
    void setSelection(const QPainterPath& path);
    void selectRect(const QRect& r);
    void selectAll();
    void selectNone();
    bool insideSelection(const QPoint& viewPos) const;

    QPointF viewToImage(const QPointF& p) const;
    QPointF imageToView(const QPointF& p) const;

    bool wheelZooms = true;
    // The pointer over a picture wholly in view while panning (the editor's arrow by default).
    void setFitCursor(const QCursor& cursor);

Q_SIGNALS:
    void viewChanged(); // zoom, scroll
    void imageChanged();
    void selectionChanged();
    void contextMenuAt(const QPoint& globalPos, bool onSelection);
    void doubleClickedInSelection();
    void framePainted(); // after each paint of the view

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;

private:
    enum class Drag { None, Pan, NewSelection, MoveSelection, ResizeSelection, Freehand, ZoomRect };
    void paintPicture(QPaintEvent* event);
    QSizeF scaledSize() const;
    QPointF imageOrigin() const; // view position of the image's top-left corner
    void updateScrollBars();
    void updateCursor();
    SelectMode effectiveMode() const;
    QPainterPath shapeFor(SelectMode mode, const QRectF& box) const;
    int handleAt(const QPoint& viewPos) const; // 0..3 corners, -1 none
    // A drag with a button held, the pointer at `pos` of the viewport.
    void dragTo(const QPoint& pos, const QPoint& global);
    // A selection dragged past the viewport's edge scrolls the view that way, and goes on
    // scrolling while the pointer stays out there.
    void scrollTowards(const QPoint& pos);

    QImage image_;
    int dpi_ = 96;
    double zoom_ = 100;
    QColor background_{200, 200, 200};
    QCursor fitCursor_{Qt::ArrowCursor};
    UndoStack undo_;

    SelectMode mode_ = SelectMode::Rectangle;
    QPainterPath selection_;
    SelectMode selectionShape_ = SelectMode::Rectangle;
    QPolygonF freehand_;
    int freehandPointsAtPress_ = 0;

    Drag drag_ = Drag::None;
    QPoint pressView_;
    QPoint pressGlobal_;
    QPoint scrollAtPress_;
    QPointF anchorImage_;
    QRectF boxAtPress_;
    int resizeHandle_ = -1;
    bool ctrlHeld_ = false;
    bool shiftHeld_ = false;
    bool selectionAllowed_ = true;

    QTimer ants_;
    int antsOffset_ = 0;
    QTimer autoScroll_;
    QPoint dragPos_, dragGlobal_; // where the pointer last was during a drag
};

} // namespace kvc
