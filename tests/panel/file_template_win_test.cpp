/*
 * Tests the template list window, which is built from CRLF-separated templates and edited with
 * add, move, edit and remove. It writes the list back with a CRLF after every line, and
 * TemplateLines drops empty lines.
 */
#include "panel/file_template_win.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kvc;

TEST(FileTemplateWin, EditsTheListAndWritesItBackWithCrLf) {
    TFileTemplateWin win(QStringLiteral("$Y-$M-$D_$H$N$S\r\n螢幕截圖#####\r\n"));
    ASSERT_EQ(win.List->count(), 2);
    EXPECT_EQ(win.List->currentRow(), 0) << "the first one selected";
    EXPECT_FALSE(win.changed());
    EXPECT_FALSE(win.BntExUp->isEnabled()) << "the first cannot move up";
    EXPECT_TRUE(win.BntExDn->isEnabled());

    win.add(QStringLiteral("   "));
    EXPECT_FALSE(win.changed()) << "a blank answer adds nothing";
    win.add(QStringLiteral("  shot##  "));
    EXPECT_EQ(win.List->currentItem()->text(), "shot##") << "trimmed, appended and selected";
    EXPECT_FALSE(win.BntExDn->isEnabled()) << "the last cannot move down";
    win.moveSelected(-1);
    EXPECT_EQ(win.List->currentRow(), 1);
    win.editSelected(QStringLiteral("a##b"));
    // At this point the list is [first, a##b, 螢幕截圖#####], so row 2 is the second original template
    // and removing it leaves two lines.
    win.List->setCurrentRow(2);
    win.removeSelected();
    EXPECT_EQ(win.List->currentRow(), 1) << "the new last item is selected";
    EXPECT_TRUE(win.changed());
    EXPECT_EQ(win.templateList(), QStringLiteral("$Y-$M-$D_$H$N$S\r\na##b\r\n"));
    // The empty line between "a" and "b" is dropped.
    EXPECT_EQ(TemplateLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "b"}));
}
