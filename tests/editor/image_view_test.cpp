/*
 * Drives a shown TImageView with synthetic mouse events and checks what a user sees. The tests
 * cover rectangle selection in image pixels with the outside dimmed, right-button clicks versus
 * right-button drags, stepped zoom and its reset on undo, auto-scroll while a selection is dragged
 * past the edge, and best-fit zoom for a view without scroll bars. Each test builds, sizes and
 * shows its own view. Points are then placed through imageToView, so they follow wherever the view
 * puts the picture.
 */
#include "editor/image_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvc;

namespace {
// Fills the whole picture with one known colour, so any pixel grabbed back from the view inside
// the selection can be compared against that colour exactly.
QImage Picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(200, 100, 50));
    return img;
}
} // namespace

TEST(ImageView, DragsARectangleInImagePixelsAndDimsOutside) {
    TImageView view;
    view.resize(400, 300);
    view.show();
    view.setImage(Picture(100, 80));
    view.setSelectMode(SelectMode::Rectangle);
    // Offsets are taken from where image pixel (0,0) lands, because the view may place a small
    // picture away from the viewport's corner; the expected box shows one image pixel per view
    // pixel here.
    const QPointF origin = view.imageToView(QPointF(0, 0));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, (origin + QPointF(10, 10)).toPoint());
    QTest::mouseMove(view.viewport(), (origin + QPointF(30, 25)).toPoint());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, (origin + QPointF(30, 25)).toPoint());
    ASSERT_TRUE(view.hasSelection());
    // A press at offset (10,10) and a release at (30,25) give width 30 - 10 = 20 and height 25 -
    // 10 = 15.
    EXPECT_EQ(view.selectionBox(), QRect(10, 10, 20, 15));

    // grab() renders the viewport as painted, so the dimming is checked on shown pixels, not on
    // the stored picture.
    const QImage shown = view.viewport()->grab().toImage();
    const QRgb inside = shown.pixel((origin + QPointF(20, 18)).toPoint());
    // Offset (60,60) lies inside the 100x80 picture but outside the box spanning 10..29 by 10..24.
    const QRgb outside = shown.pixel((origin + QPointF(60, 60)).toPoint());
    EXPECT_EQ(inside, qRgb(200, 100, 50));
    // Each channel outside the selection is scaled to about 70 %: 200 to 140, 100 to 70, 50 to 35,
    // with one step allowed for rounding.
    EXPECT_NEAR(qRed(outside), 140, 1) << "70 % of 200";
    EXPECT_NEAR(qGreen(outside), 70, 1);
    EXPECT_NEAR(qBlue(outside), 35, 1);
}

TEST(ImageView, RightClickOpensTheRightMenuAndRightDragPans) {
    TImageView view;
    view.resize(300, 200);
    view.show();
    // A 2000x2000 picture in a 300x200 view leaves room to scroll, which the pan check at the end
    // needs.
    view.setImage(Picture(2000, 2000));
    view.selectRect(QRect(0, 0, 50, 50));
    QSignalSpy menus(&view, &TImageView::contextMenuAt);
    const QPoint onSelection = view.imageToView(QPointF(10, 10)).toPoint();
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, onSelection);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, onSelection);
    ASSERT_EQ(menus.count(), 1);
    // Argument 1 of contextMenuAt tells whether the click fell on the selection; image pixel
    // (10,10) lies inside the 0..49 box.
    EXPECT_TRUE(menus.takeFirst().at(1).toBool()) << "selection menu";

    const QPoint elsewhere = view.imageToView(QPointF(150, 150)).toPoint();
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, elsewhere);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, elsewhere);
    // The count is 1 again because takeFirst removed the earlier emission from the spy.
    ASSERT_EQ(menus.count(), 1);
    EXPECT_FALSE(menus.takeFirst().at(1).toBool()) << "image menu";

    // Three pixels of movement pan instead of opening a menu.
    const int before = view.horizontalScrollBar()->value();
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, elsewhere);
    // The move is built by hand so that its buttons mask reports the held right button.
    QMouseEvent move(QEvent::MouseMove, QPointF(elsewhere - QPoint(3, 0)),
                     QPointF(view.viewport()->mapToGlobal(elsewhere - QPoint(3, 0))), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, elsewhere - QPoint(3, 0));
    EXPECT_EQ(menus.count(), 0);
    // Moving the pointer 3 pixels left raises the horizontal value by 3, so the content is dragged
    // along with the pointer.
    EXPECT_EQ(view.horizontalScrollBar()->value(), before + 3) << "the image follows the mouse";
}

TEST(ImageView, ZoomStepsAboutTheCentreAndUndoResetsZoom) {
    TImageView view;
    view.resize(500, 400);
    view.show();
    view.setImage(Picture(200, 100));
    // A 200x100 picture fits a 500x400 view unscaled, so the best fit is 100 %.
    EXPECT_EQ(view.BestFitZoom(), 100);
    view.ZoomIn();
    EXPECT_EQ(view.zoom(), 125);
    view.ZoomOut();
    view.ZoomOut();
    // From 125 one step out returns to 100 and a second reaches 80, so a step in and a step out
    // undo each other at these values.
    EXPECT_EQ(view.zoom(), 80);

    // Saving the current picture as an undo step before the change lets Undo bring back the
    // 200x100 picture.
    view.undo().Save(view.image());
    view.setImage(Picture(50, 50)); // e.g. a crop
    view.Undo();
    EXPECT_EQ(view.image().size(), QSize(200, 100));
    // The undone picture has another pixel count, so the zoom returns to 100 instead of staying at
    // 80.
    EXPECT_EQ(view.zoom(), 100) << "pixel count changed";
    // The state left by Undo stays available as a redo step.
    EXPECT_TRUE(view.undo().CanRedo());
}

TEST(ImageView, ASelectionDraggedPastTheEdgeScrollsTheViewAndGrowsWithIt) {
    TImageView view;
    view.resize(300, 200);
    view.show();
    view.setImage(Picture(2000, 2000));
    view.setSelectMode(SelectMode::Rectangle);
    const QPoint from = view.imageToView(QPointF(20, 20)).toPoint();
    const QRect vp = view.viewport()->rect();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    // Past the bottom right corner, then held there: the view keeps scrolling.
    const QPoint beyond = vp.bottomRight() + QPoint(30, 30);
    // The move ends 30 pixels beyond the viewport's bottom-right corner with the left button held,
    // as a drag past the edge would.
    QMouseEvent move(QEvent::MouseMove, QPointF(beyond),
                     QPointF(view.viewport()->mapToGlobal(beyond)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    const int afterMove = view.verticalScrollBar()->value();
    // The single move already scrolls both axes.
    EXPECT_GT(afterMove, 0);
    EXPECT_GT(view.horizontalScrollBar()->value(), 0);
    // No further events arrive during the wait, so more scrolling means the view keeps scrolling
    // on its own while the pointer is outside.
    QTest::qWait(300);
    EXPECT_GT(view.verticalScrollBar()->value(), afterMove) << "on while the pointer stays out";
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, beyond);
    const int stopped = view.verticalScrollBar()->value();
    QTest::qWait(150);
    EXPECT_EQ(view.verticalScrollBar()->value(), stopped) << "the release ends it";
    // The selection reaches the image pixel under the pointer, beyond the first view.
    const QRect box = view.selectionBox();
    EXPECT_EQ(box.topLeft(), QPoint(20, 20));
    EXPECT_GT(box.bottom(), vp.height());
    // Pixel (right+1, bottom+1) is the box's outer corner; mapping it back lands within one view
    // pixel of the pointer, so the box grew with the scrolled content.
    EXPECT_NEAR(view.imageToView(QPointF(box.right() + 1, box.bottom() + 1)).x(), beyond.x(), 1);
}

TEST(ImageView, AViewWithoutScrollBarsFitsToAllOfItself) {
    // The full-screen viewer's view: no scroll bars, so none are taken off the room.
    TImageView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(400, 300);
    // BestFitZoomFor takes a picture size; one the size of the 400x300 view needs no scaling.
    EXPECT_EQ(view.BestFitZoomFor(QSize(400, 300)), 100) << "as large as the view: actual size";
    // 800 wide in 400 of room gives 400/800 = 0.5 while the height gives 300/300 = 1; the width
    // limits it to 50.
    EXPECT_DOUBLE_EQ(view.BestFitZoomFor(QSize(800, 300)), 50);
}
