/*
 * Tests the TEdgeSettings dialog. On opening it repairs out-of-range values in the
 * TProgramSettings it edits, shows each effect's controls only while that effect is ticked, and
 * previews a 550 x 273 sample. Reset and OK write its choices back. The watermark test drags the
 * mark in the preview and checks its offset from the bottom-right anchor.
 */
#include "effects/forms/edge_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

TEST(EdgeSettings, OpensWithRepairedValuesPreviewsAndStores) {
    TProgramSettings s;
    s.DropShadowDark = 42;
    s.WatermarkPos = 9;
    s.WatermarkTrans = -3;
    s.WatermarkX = 5000;
    s.UseEffects = false;
    // 42 becomes 7, position 9 becomes 6, opacity -3 becomes 9 and X 5000 becomes 0, all written
    // into s before any OK.
    TEdgeSettings dialog(s, "/nonexistent", false);
    EXPECT_EQ(s.DropShadowDark, 7) << "corrected in the settings when the dialog opens";
    EXPECT_EQ(s.WatermarkPos, 6);
    EXPECT_EQ(s.WatermarkTrans, 9);
    EXPECT_EQ(s.WatermarkX, 0);
    dialog.show();
    EXPECT_FALSE(dialog.GroupBox1->isVisible());
    dialog.UseEffects->setChecked(true);
    EXPECT_TRUE(dialog.GroupBox1->isVisible());
    EXPECT_EQ(dialog.BntOK->text(), "確定");

    // An effect's controls show only while it is ticked.
    dialog.UseDropShadow->setChecked(false);
    EXPECT_FALSE(dialog.DropShadowBlur->isVisible());
    // With the shadow on, the preview is the sample grown to the view less 10.
    dialog.UseDropShadow->setChecked(true);
    EXPECT_TRUE(dialog.DropShadowBlur->isVisible());
    EXPECT_EQ(dialog.preview().size(), QSize(550, 273));
    dialog.UseDropShadow->setChecked(false);
    dialog.UseTornEdge->setChecked(true);
    EXPECT_EQ(dialog.preview().size(), QSize(550, 273));

    // Reset sets border index 2, the offset (-35, -35) and opacity 8. Choosing position 0 then
    // moves the offset to that anchor's (0, 0).
    dialog.BntResetClick();
    EXPECT_EQ(dialog.TornEdgeBorder->currentIndex(), 2);
    EXPECT_EQ(dialog.watermarkOffset(), QPoint(-35, -35));
    dialog.WatermarkPos->setCurrentIndex(0);
    EXPECT_EQ(dialog.watermarkOffset(), QPoint(0, 0)) << "another position starts at its anchor";
    dialog.BntOKClick();
    EXPECT_TRUE(dialog.applyFlag());
    EXPECT_TRUE(s.UseEffects);
    EXPECT_TRUE(s.UseTornEdge);
    EXPECT_FALSE(s.UseDropShadow);
    EXPECT_EQ(s.WatermarkPos, 0);
    EXPECT_EQ(s.WatermarkTrans, 8);
}

TEST(EdgeSettings, TheWatermarkIsDraggedInThePreview) {
    QTemporaryDir dir;
    QImage mark(40, 20, QImage::Format_ARGB32);
    mark.fill(qRgba(200, 0, 0, 255));
    ASSERT_TRUE(mark.save(dir.filePath("ROZeru.png")));
    TProgramSettings s;
    s.UseDropShadow = false;
    // With the third argument true, the UseEffects box is hidden even before showing, and OK
    // carries a different label.
    TEdgeSettings dialog(s, dir.path(), true);
    EXPECT_EQ(dialog.BntOK->text(), "套用");
    EXPECT_FALSE(dialog.UseEffects->isVisibleTo(&dialog));
    dialog.UseWatermark->setChecked(true); // no file yet: the sample one beside the program
    EXPECT_TRUE(dialog.WatermarkFile->text().endsWith("ROZeru.png"));
    // At the bottom right of the 550 x 273 sample with (-35, -35): (475, 218).
    const QRgb shown = dialog.preview().pixel(476, 219);
    EXPECT_GT(qRed(shown), qGreen(shown) + 80) << "the watermark is drawn there";
    EXPECT_EQ(dialog.preview().pixel(470, 210), qRgb(240, 240, 240)) << "and not before it";
    // The drag stores the distance from the anchor. A 40 x 20 mark at the bottom right of 550 x
    // 273 anchors at (510, 253), so (100, 50) gives (-410, -203), which Label34 shows and OK
    // stores.
    dialog.DragWatermarkTo(QPoint(100, 50));
    EXPECT_EQ(dialog.watermarkOffset(), QPoint(100 - 510, 50 - 253));
    EXPECT_EQ(dialog.Label34->text(), "(X, Y= -410, -203)");
    dialog.BntOKClick();
    EXPECT_EQ(s.WatermarkX, -410);
    EXPECT_EQ(s.WatermarkY, -203);
    EXPECT_TRUE(dialog.applyFlag());
}
