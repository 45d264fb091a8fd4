/*
 * Tests the board editor's tools: which settings page each tool uses, the template object each
 * tool builds from the TTextBoardSettings controls and their shadow records, and how an object's
 * style travels back into the controls and out again. They also drive BoardEditor through press,
 * move and release to create, select, move, resize, reorder and delete objects. Rig keeps one set
 * of controls, the shadow records derived from them, and the editor. Its drag helper makes one
 * move at the midpoint between press and release.
 */
#include "editor/board/board_editor.h"

#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::board;

namespace {

// records is initialised from controls, so controls must stay declared before it for
// ShadowRecordsOf to see constructed settings.
struct Rig {
    TTextBoardSettings controls;
    ShadowRecords records = ShadowRecordsOf(controls);
    BoardEditor board;
    // The editor builds its next object's template from these controls and records, so changing
    // them before choose changes what gets drawn.
    void choose(Tool t) { board.chooseTool(t, controls, records); }
    // Only press takes the zoom. The value returned is release's, which the tests below treat as
    // whether an object was made.
    bool drag(QPointF from, QPointF to, double zoom = 1) {
        board.press(from, zoom);
        board.move((from + to) / 2);
        return board.release(to);
    }
};

} // namespace

// Select is page 0 and has no template. Every other tool's template must report the same page as
// the tool itself.
TEST(BoardTools, PagesAndTheDefaultTemplates) {
    for (const auto& [tool, page] : std::vector<std::pair<Tool, int>>{{Tool::Select, 0},
                                                                      {Tool::Text, 1},
                                                                      {Tool::Pen, 2},
                                                                      {Tool::Line, 3},
                                                                      {Tool::OutlineRect, 4},
                                                                      {Tool::FilledRect, 5},
                                                                      {Tool::OutlineEllipse, 6},
                                                                      {Tool::FilledEllipse, 7},
                                                                      {Tool::Highlighter, 8},
                                                                      {Tool::Picture, 9}}) {
        EXPECT_EQ(PageOfTool(tool), page);
        if (tool != Tool::Select) {
            const TTextBoardSettings c;
            EXPECT_EQ(PageOfObject(TemplateFor(tool, c, ShadowRecordsOf(c))), page) << page;
        }
    }
    // The defaults the text tool starts from. Its rectangle is 200 x 80, which a single click
    // later reproduces.
    const TTextBoardSettings c;
    const BoardObject text = TemplateFor(Tool::Text, c, ShadowRecordsOf(c));
    EXPECT_EQ(text.borderColour, QColor(255, 0, 0));
    EXPECT_EQ(text.brushColour, QColor(255, 255, 255));
    EXPECT_TRUE(text.brushSolid);
    EXPECT_EQ(text.penWidth, 3);
    EXPECT_EQ(text.font.family(), "Arial");
    EXPECT_EQ(text.font.pointSize(), 14);
    EXPECT_TRUE(text.font.bold());
    EXPECT_EQ(text.fontColour, QColor(0, 0, 0));
    EXPECT_EQ(text.alignment, TextAlignment::Left);
    EXPECT_EQ(text.transparency, 255);
    EXPECT_EQ(text.shadow, (SoftShadow{true, 3.0, 2, 2, 80}));
    EXPECT_EQ(text.rect().size(), QSize(200, 80));

    // Non-default controls: a zero rectangle width removes the filled rectangle's outline,
    // TextAlign 7 must give Justified, and MarkerTrans 50 must give a highlighter transparency of
    // 128.
    TTextBoardSettings changed;
    changed.Rect2Weight = 0;
    changed.TextAlign = 7;
    changed.MarkerTrans = 50;
    const ShadowRecords r = ShadowRecordsOf(changed);
    EXPECT_FALSE(TemplateFor(Tool::FilledRect, changed, r).penSolid) << "width 0: no outline";
    EXPECT_EQ(TemplateFor(Tool::Text, changed, r).alignment, TextAlignment::Justified);
    const BoardObject marker = TemplateFor(Tool::Highlighter, changed, r);
    EXPECT_TRUE(marker.highlight);
    EXPECT_EQ(marker.transparency, 128);
    EXPECT_EQ(marker.brushColour, QColor(255, 255, 0));
}

TEST(BoardTools, ASelectedObjectShowsItsStyleAndTakesChanges) {
    TTextBoardSettings c;
    ShadowRecords r = ShadowRecordsOf(c);
    BoardObject ellipse = TemplateFor(Tool::FilledEllipse, c, r);
    ellipse.penColour = Qt::blue;
    ellipse.transparency = 64;
    ellipse.shadow = {true, 6.0, -4, 7, 30};
    // Loading the object writes its style into the filled ellipse controls: blue pen colour,
    // transparency 64 shown as 25. The shadow {true, 6.0, -4, 7, 30} is kept in record 6 as {-4,
    // 7, 6, 30}, which StoreShadowRecords writes as the text "-4,7,6,30".
    LoadObjectIntoControls(ellipse, c, r);
    EXPECT_EQ(c.Ellipse2FColor, clBlue);
    EXPECT_EQ(c.Ellipse2Trans, 25);
    EXPECT_EQ(r[6], (ShadowParams{-4, 7, 6, 30}));
    StoreShadowRecords(r, c);
    EXPECT_EQ(c.Ellipse2ShadowValue, "-4,7,6,30");

    // The way back: a width changed in the controls reaches the object, while its colour stays
    // blue.
    c.Ellipse2Weight = 9;
    ApplyControlsToObject(c, r, ellipse);
    EXPECT_EQ(ellipse.penWidth, 9);
    EXPECT_EQ(ellipse.penColour, QColor(0, 0, 255));
}

TEST(BoardEditing, ToolsCreateObjectsAndHandBackToSelect) {
    Rig rig;
    rig.choose(Tool::OutlineRect);
    // A drag of under half a pixel counts as a click and draws no rectangle. The next drag's
    // corners are truncated: (10.5, 10.5)-(50.2, 40.9) becomes (10, 10)-(50, 40).
    EXPECT_FALSE(rig.drag({10.5, 10.5}, {10.7, 10.2})) << "a click draws no rectangle";
    ASSERT_TRUE(rig.drag({10.5, 10.5}, {50.2, 40.9}));
    ASSERT_EQ(rig.board.objects.size(), 1u);
    EXPECT_EQ(rig.board.objects[0].rect(), QRect(QPoint(10, 10), QPoint(50, 40)));
    EXPECT_EQ(rig.board.selected, 0);
    EXPECT_EQ(rig.board.tool, Tool::Select) << "after a rectangle, the select tool";

    rig.choose(Tool::Pen);
    ASSERT_TRUE(rig.drag({5, 5}, {30, 8}));
    EXPECT_EQ(rig.board.tool, Tool::Pen) << "the pen stays for the next stroke";
    // Three points: press, the midpoint move and release.
    EXPECT_EQ(rig.board.objects[1].points.size(), 3);

    rig.choose(Tool::Line);
    ASSERT_TRUE(rig.drag({60, 60}, {20, 70}));
    const BoardObject& line = rig.board.objects[2];
    EXPECT_EQ(QPoint(line.left, line.top), QPoint(60, 60));
    EXPECT_EQ(QPoint(line.right, line.bottom), QPoint(20, 70))
        << "the arrow points where the drag ended";

    rig.choose(Tool::Text);
    ASSERT_TRUE(rig.drag({100, 100}, {100, 100}));
    EXPECT_EQ(rig.board.objects[3].rect(), QRect(100, 100, 200, 80));

    // A 1 x 200 bitmap placed with a click must come out 50 x 200.
    rig.choose(Tool::Picture);
    rig.board.templ.bitmap = QImage(1, 200, QImage::Format_ARGB32);
    ASSERT_TRUE(rig.drag({0, 0}, {0, 0}));
    EXPECT_EQ(rig.board.objects[4].rect().size(), QSize(50, 200));
}

// Two filled rectangles: object 0 at (10, 10)-(40, 30) and object 1 at (30, 20)-(70, 50), drawn
// later and so on top.
TEST(BoardEditing, SelectMoveResizeOrderAndDelete) {
    Rig rig;
    rig.choose(Tool::FilledRect);
    rig.drag({10, 10}, {40, 30});
    rig.choose(Tool::FilledRect);
    rig.drag({30, 20}, {70, 50});
    rig.choose(Tool::Select);
    // Within 10 screen pixels: at 200 % that is 5 picture pixels.
    EXPECT_EQ(rig.board.hitTest({77, 35}, 1), 1);
    EXPECT_EQ(rig.board.hitTest({77, 35}, 2), -1);
    EXPECT_EQ(rig.board.hitTest({35, 25}, 1), 1) << "where they overlap, the upper one";
    EXPECT_FALSE(rig.board.press({200, 200}, 1)) << "empty ground: the view may pan";

    ASSERT_TRUE(rig.board.press({15, 15}, 1));
    EXPECT_EQ(rig.board.selected, 0);
    rig.board.move({25, 20});
    rig.board.release({25, 20});
    // Dragging from (15, 15) to (25, 20) moves object 0 by (10, 5).
    EXPECT_EQ(rig.board.objects[0].rect(), QRect(QPoint(20, 15), QPoint(50, 35)));

    // The bottom-right grip of the selected rectangle.
    ASSERT_TRUE(rig.board.press({51, 36}, 1));
    rig.board.move({61, 46});
    rig.board.release({61, 46});
    EXPECT_EQ(rig.board.objects[0].rect(), QRect(QPoint(20, 15), QPoint(60, 45)));

    // nudge shifts the whole rectangle one pixel right. grow(0, -1) raises only its bottom, giving
    // (21, 15)-(61, 44).
    rig.board.nudge(1, 0);
    rig.board.grow(0, -1);
    EXPECT_EQ(rig.board.objects[0].rect(), QRect(QPoint(21, 15), QPoint(61, 44)));

    EXPECT_TRUE(rig.board.isBottom());
    // Reordering moves the object within the list, so the selected index follows it: 1 at the
    // front, 0 at the back. Deleting leaves the other rectangle and no selection.
    rig.board.bringToFront();
    EXPECT_EQ(rig.board.selected, 1);
    EXPECT_TRUE(rig.board.isTop());
    EXPECT_EQ(rig.board.objects[1].rect().topLeft(), QPoint(21, 15));
    rig.board.sendToBack();
    EXPECT_EQ(rig.board.selected, 0);
    rig.board.deleteSelected();
    ASSERT_EQ(rig.board.objects.size(), 1u);
    EXPECT_EQ(rig.board.objects[0].rect().topLeft(), QPoint(30, 20));
    EXPECT_EQ(rig.board.selected, -1);
}

// What a tool's template takes from the page controls is what a selected object of it puts
// back into them: a template made from controls loaded from an object is that object's style.
TEST(BoardTools, EveryToolsStyleGoesThroughItsControlsBothWays) {
    TTextBoardSettings c;
    c.TextBorderColor = 0x102030, c.TextBackgroundColor = 0x405060, c.TextWeight = 5;
    c.TextRoundCorner = true, c.TextTrans = 70, c.TextShadow = false, c.TextSpace = 4;
    c.TextChkBackground = false;
    c.FreeHandColor = 0x111111, c.FreeHandWeight = 6, c.FreeHandTrans = 40;
    c.SLineColor = 0x222222, c.SLineWeight = 7, c.SLineTrans = 30, c.SLineArrow = false;
    c.RectColor = 0x333333, c.RectWeight = 8, c.RectTrans = 20, c.RectRoundCorner = true;
    c.Rect2FColor = 0x444444, c.Rect2BColor = 0x454545, c.Rect2Weight = 0, c.Rect2Trans = 10;
    c.EllipseColor = 0x555555, c.EllipseWeight = 2, c.EllipseShadow = false;
    c.Ellipse2FColor = 0x666666, c.Ellipse2BColor = 0x676767, c.Ellipse2Weight = 4;
    c.MarkerColor = 0x777777, c.MarkerTrans = 50, c.WatermarkBackground = true;
    c.WatermarkTrans = 80, c.WatermarkShadow = true;
    const ShadowRecords r = ShadowRecordsOf(c);
    for (Tool tool :
         {Tool::Text, Tool::Pen, Tool::Line, Tool::OutlineRect, Tool::FilledRect,
          Tool::OutlineEllipse, Tool::FilledEllipse, Tool::Highlighter, Tool::Picture}) {
        const BoardObject made = TemplateFor(tool, c, r);
        TTextBoardSettings loaded; // the defaults, then what the object puts back
        ShadowRecords records = ShadowRecordsOf(loaded);
        LoadObjectIntoControls(made, loaded, records);
        const BoardObject again = TemplateFor(tool, loaded, records);
        const int page = PageOfTool(tool);
        EXPECT_EQ(again.kind, made.kind) << page;
        EXPECT_EQ(again.penColour, made.penColour) << page;
        EXPECT_EQ(again.penWidth, made.penWidth) << page;
        EXPECT_EQ(again.penSolid, made.penSolid) << page;
        EXPECT_EQ(again.brushColour, made.brushColour) << page;
        EXPECT_EQ(again.brushSolid, made.brushSolid) << page;
        EXPECT_EQ(again.transparency, made.transparency) << page;
        EXPECT_EQ(again.shadow, made.shadow) << page;
        EXPECT_EQ(again.arrow, made.arrow) << page;
        EXPECT_EQ(again.rounded(), made.rounded()) << page;
        EXPECT_EQ(again.borderColour, made.borderColour) << page;
        EXPECT_EQ(again.lineSpacing, made.lineSpacing) << page;
        EXPECT_EQ(again.highlight, made.highlight) << page;
    }
}

// Each tool's page shows every control its objects take their style from: the page built from
// the table can never lack one.
TEST(BoardTools, EveryToolsPageHoldsTheControlsItsObjectsTakeTheirStyleFrom) {
    // For every tool in kTools, each control field it names (pen, fill, width, opacity, shadow,
    // rounded) must appear on its page, compared through the matching PageControl member. An empty
    // field counts as shown.
    for (const ToolInfo& tool : kTools) {
        SCOPED_TRACE(tool.hint);
        const std::span<const PageControl> page = kToolPages[size_t(tool.page)].controls;
        // The member pointer picks which PageControl field is compared, so one lambda serves
        // colours, numbers and flags.
        const auto shows = [&](auto field, auto PageControl::*member) {
            return !field || std::any_of(page.begin(), page.end(),
                                         [&](const PageControl& c) { return c.*member == field; });
        };
        EXPECT_TRUE(shows(tool.controls.pen, &PageControl::colour));
        EXPECT_TRUE(shows(tool.controls.fill, &PageControl::colour));
        EXPECT_TRUE(shows(tool.controls.width, &PageControl::number));
        EXPECT_TRUE(shows(tool.controls.opacity, &PageControl::number));
        EXPECT_TRUE(shows(tool.controls.shadow, &PageControl::flag));
        EXPECT_TRUE(shows(tool.controls.rounded, &PageControl::flag));
    }
    // Every page control except a label must carry a name.
    for (const ToolPage& page : kToolPages)
        for (const PageControl& c : page.controls)
            EXPECT_TRUE(c.kind == PageControl::Kind::Label || c.name) << page.title;
}
