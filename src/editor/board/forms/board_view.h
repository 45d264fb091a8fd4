#pragma once
// The drawing board's view: the picture at a zoom with the board's objects over it, the
// object being drawn, and the grips of the selected one. Mouse input goes to the
// BoardEditor; only the parts of the view that an edit changes are repainted.

#include "editor/board/board_editor.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>

namespace kvc::board {

class BoardView : public QAbstractScrollArea {
    Q_OBJECT
public:
    BoardView(BoardEditor& editor, QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    double FitZoom() const;

    // Picture pixels and view pixels.
    QPointF toPicture(const QPoint& viewPoint) const;
    QRect toView(const QRect& pictureRect) const;
    // The pointer of the current tool: the arrow to select, the pen, else the cross.
    void showToolCursor();
    // Repaints what drawing `object` covers.
    void updateObject(const BoardObject& object);
    // Paints the view's rectangle `area` into `surface` (used by paintEvent and benchmarks).
    void render(QImage& surface, const QRect& area) const;
    // The area the last edit asked to repaint, in view pixels.
    QRegion lastUpdate() const { return lastUpdate_; }

    std::function<void()> created; // an object was made
    // A drag on the board (making, moving or resizing an object) has ended; `made`: an object
    // was made.
    std::function<void(bool made)> dragEnded;
    std::function<void()> selectionChanged; // another object, or none, is selected
    std::function<void(int index)> doubleClicked;
    std::function<void(const QPoint& global)> contextMenu;
    std::function<void()> pressedOnView; // before the board acts on a press
    std::function<bool()> mayTakeFocus;  // the pointer over the view may take the keyboard

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    QPoint imageOffset() const; // view position of the picture's top left
    void updateArea(const QRect& pictureRect);

    BoardEditor& editor_;
    QImage picture_;
    double zoom_ = 1.0;
    bool panning_ = false;
    QPoint panOrigin_, scrollAtPan_, pressPoint_;
    int selectedAtPress_ = -1;
    std::optional<BoardObject> previewShown_;
    QRegion lastUpdate_;
};

} // namespace kvc::board
