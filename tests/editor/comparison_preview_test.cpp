// The large comparison window: its sizes, its layout over the monitor, the two views moving
// together from either side, the held overlay, its keys, and its opening from the encoder
// options' preview of Save As with both pictures, their sizes and the preview's zoom.
#include "editor/forms/save_options_dialog.h"
#include "editor/image_view.h"
#include "editor/viewer/my_full_preview.h"
#include "editor/viewer_info.h"

#include "modal_answers.h"
#include "test_pictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace kvc;

// The table expects 0 bytes as "N/A", sizes below 10240 as a byte count with thousands separators,
// and sizes from 10240 up in whole KB rounded to the nearest: 1234567 / 1024 = 1205.6, shown as
// 1,206KB.
TEST(ComparisonPreview, SizeTextsAndOpeningZoom) {
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "N/A"},      {1, "1 字節"},       {5000, "5,000 字節"}, {10239, "10,239 字節"},
                 {10240, "10KB"}, {1234567, "1,206KB"}};
    for (const auto& c : sizes)
        EXPECT_EQ(ComparisonSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    // ComparisonZoom raises a preview zoom under 100 to 100 and keeps a larger one, as 200 stays
    // 200.
    EXPECT_EQ(ComparisonZoom(50), 100) << "a small preview at 50% opens at 100%";
    EXPECT_EQ(ComparisonZoom(200), 200);
}

namespace {

// Two noise pictures of the same 900x700 size with different seeds, so the views share their
// geometry but differ in content; 123456 / 1024 = 120.6 gives the 121KB checked later.
ComparisonInput Input(double zoom, QPointF centre) {
    ComparisonInput in;
    in.source = testing_support::Noise(900, 700, 1);
    in.encoded = testing_support::Noise(900, 700, 2);
    in.zoom = zoom;
    in.centre = centre;
    in.sourceSize = 5000;
    in.newSize = 123456;
    return in;
}

// Maps the midpoint of the viewport to image coordinates, giving the picture point the view is
// centred on.
QPointF CentreOf(TImageView* v) {
    const QSize s = v->viewport()->size();
    return v->viewToImage(QPointF(s.width() / 2.0, s.height() / 2.0));
}

// True when zoom and both scroll positions match, which is how the tests check that two views move
// as one.
bool SameView(TImageView* a, TImageView* b) {
    return a->zoom() == b->zoom() &&
           a->horizontalScrollBar()->value() == b->horizontalScrollBar()->value() &&
           a->verticalScrollBar()->value() == b->verticalScrollBar()->value();
}

} // namespace

TEST(ComparisonPreview, OpensAroundThePreviewsPointWithTheViewsSideBySide) {
    TMyFullPreview w(Input(200, QPointF(300, 200)), QRect(0, 0, 1280, 800));
    w.show();
    EXPECT_EQ(w.oldFileSizeText->text(), QString::fromUtf8("5,000 字節"));
    EXPECT_EQ(w.NewFileSizeText->text(), QStringLiteral("121KB"));
    // Below a 55-pixel strip the two views split the 1280-pixel width into 639 each and take the
    // remaining 745 of the 800 height; ImageEn3 lies exactly over ImageEn1.
    EXPECT_EQ(w.ImageEn1->geometry(), QRect(0, 55, 639, 745));
    EXPECT_EQ(w.ImageEn2->geometry(), QRect(639, 55, 639, 745));
    EXPECT_EQ(w.ImageEn3->geometry(), w.ImageEn1->geometry());
    EXPECT_EQ(w.BntClose->x(), 1280 - 80);
    EXPECT_EQ(w.ImageEn1->zoom(), 200);
    const QPointF centre = CentreOf(w.ImageEn1);
    // The left view opens centred within a pixel on the preview's point (300, 200).
    EXPECT_NEAR(centre.x(), 300, 1);
    EXPECT_NEAR(centre.y(), 200, 1);
    EXPECT_TRUE(SameView(w.ImageEn1, w.ImageEn2));
    EXPECT_EQ(w.ZoomLabel->text(), QStringLiteral("200%"));
}

TEST(ComparisonPreview, EitherViewLeadsTheOther) {
    TMyFullPreview w(Input(100, QPointF(450, 350)), QRect(0, 0, 1280, 800));
    w.show();
    // Scrolling the right view must carry the left one along.
    w.ImageEn2->horizontalScrollBar()->setValue(17);
    w.ImageEn2->verticalScrollBar()->setValue(23);
    EXPECT_TRUE(SameView(w.ImageEn1, w.ImageEn2)) << "the right view scrolled the left";
    // One step in from 100 is the next ladder level, 125.
    w.ImageEn1->ZoomIn();
    EXPECT_EQ(w.ImageEn1->zoom(), 125);
    EXPECT_TRUE(SameView(w.ImageEn1, w.ImageEn2)) << "the left view zoomed the right";
    EXPECT_EQ(w.ZoomLabel->text(), QStringLiteral("125%"));
    w.ImageEn2->ZoomOut();
    EXPECT_EQ(w.ImageEn1->zoom(), 100);
    EXPECT_TRUE(SameView(w.ImageEn1, w.ImageEn2));
}

TEST(ComparisonPreview, HeldButtonLaysTheEncodedPictureOverTheLeftView) {
    TMyFullPreview w(Input(300, QPointF(100, 100)), QRect(0, 0, 1280, 800));
    w.show();
    // The right view is scrolled first so that the overlay has to copy a position other than the
    // opening one.
    w.ImageEn2->verticalScrollBar()->setValue(40);
    // While the button is held, ImageEn3 shows over the left view at the right view's zoom and
    // scroll; releasing hides it again.
    QTest::mousePress(w.BntOverPreview, Qt::LeftButton);
    EXPECT_TRUE(w.ImageEn3->isVisible());
    EXPECT_TRUE(SameView(w.ImageEn3, w.ImageEn2));
    EXPECT_TRUE(w.BntOverPreview->toolTip().isEmpty()) << "no hint over the comparison";
    QTest::mouseRelease(w.BntOverPreview, Qt::LeftButton);
    EXPECT_FALSE(w.ImageEn3->isVisible());
    // A mouse move over the left view brings the button's hint back.
    QTest::mouseMove(w.ImageEn1->viewport(), QPoint(50, 50));
    EXPECT_EQ(w.BntOverPreview->toolTip(), TMyFullPreview::OverlayHint());
}

TEST(ComparisonPreview, Keys) {
    TMyFullPreview w(Input(300, QPointF(100, 100)), QRect(0, 0, 1280, 800));
    w.show();
    // Each key goes to the right view: A gives 100%, a digit N gives N x 100% from the keypad too,
    // Ctrl+5 leaves 200%, plus and minus step the ladder from 200 to 300 and back, and B gives the
    // best fit.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double zoom;
    } keys[] = {{Qt::Key_A, Qt::NoModifier, 100},
                {Qt::Key_3, Qt::NoModifier, 300},
                {Qt::Key_2, Qt::KeypadModifier, 200},
                {Qt::Key_5, Qt::ControlModifier, 200}, // a modifier: not a zoom key
                {Qt::Key_Plus, Qt::NoModifier, 300},
                {Qt::Key_Minus, Qt::NoModifier, 200},
                {Qt::Key_B, Qt::NoModifier, -1}};
    for (const auto& k : keys) {
        QTest::keyClick(w.ImageEn2, k.key, k.modifiers);
        // A negative zoom in the table stands for the best fit, read from the view at run time
        // because it depends on the viewport size.
        const double expected = k.zoom < 0 ? w.ImageEn1->BestFitZoom() : k.zoom;
        EXPECT_DOUBLE_EQ(w.ImageEn1->zoom(), expected) << k.key;
        EXPECT_TRUE(SameView(w.ImageEn1, w.ImageEn2)) << k.key;
    }
    // Escape closes the window with a Rejected result.
    QTest::keyClick(w.ImageEn1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST(ComparisonPreview, OpensFromTheSaveOptionsPreviewWithBothPicturesAndSizes) {
    // At 1200x900 the picture is larger than the small preview, so the preview opens below 100%.
    const QImage picture = testing_support::Noise(1200, 900, 5);
    imaging::SaveOptions options;
    options.jpegQuality = 90;
    // 20000 is the source file size, which the large window is expected to show as 20KB (20000 /
    // 1024 = 19.5).
    TSaveOptionsDialog dialog(".jpg", options, nullptr, picture, 20000);
    ASSERT_NE(dialog.PreviewBefore, nullptr);
    const qint64 at90 = dialog.NewFileSize();
    EXPECT_GT(at90, 0);
    EXPECT_EQ(dialog.NewSizeText->text(), ComparisonSizeText(at90));
    // Update stays disabled while the preview matches the options; changing the quality enables
    // it.
    EXPECT_FALSE(dialog.BntUpdate->isEnabled());
    dialog.Quality->setValue(20);
    EXPECT_TRUE(dialog.BntUpdate->isEnabled()) << "the preview is out of date";
    ASSERT_LT(dialog.PreviewBefore->zoom(), 100) << "the small preview fits the picture";

    bool seen = false;
    // The large window is modal, so its checks run inside this callback while it is open, and then
    // it is rejected to return control.
    testing_support::AnswerModals({[&](QWidget* w) {
        auto* large = qobject_cast<TMyFullPreview*>(w);
        ASSERT_NE(large, nullptr);
        seen = true;
        // The left view holds the original picture in RGB32 form.
        EXPECT_EQ(large->ImageEn1->image(), picture.convertToFormat(QImage::Format_RGB32));
        // The preview was brought up to date first: the right view holds quality 20.
        EXPECT_EQ(large->ImageEn2->image(), dialog.PreviewAfter->image());
        EXPECT_LT(dialog.NewFileSize(), at90);
        EXPECT_EQ(large->oldFileSizeText->text(), QStringLiteral("20KB"));
        EXPECT_EQ(large->NewFileSizeText->text(), ComparisonSizeText(dialog.NewFileSize()));
        EXPECT_EQ(large->ImageEn1->zoom(), 100) << "opened at 100% from a smaller preview";
        EXPECT_FALSE(dialog.PreviewBefore->isEnabled()) << "the small views wait meanwhile";
        large->reject();
    }});
    // Opening the large window brings the preview up to quality 20 first, so Update is disabled
    // afterwards; the small views are enabled again only later, hence the wait of up to 5 seconds.
    dialog.ShowFullScreen();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(dialog.BntUpdate->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.PreviewBefore->isEnabled(); }, 5000));
}
