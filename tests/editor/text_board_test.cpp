/*
 * Drives the drawing board dialog through real mouse and key events and checks the editor model
 * behind it: its objects, the selected index, the current tool and the template for new objects.
 * BoardRig shows a board over a white picture and maps picture pixels to viewport points, so each
 * drag lands on the pixels a test names. Modal windows that the board opens are handled by the
 * callbacks given to AnswerModals, which receive the window and fill or click it. Stored choices
 * are checked in the settings after reject() closes the board, and the editor test checks them
 * across two main windows through the settings file.
 */
#include "editor/board/board_render.h"
#include "editor/board/forms/board_view.h"
#include "editor/board/forms/shadow_settings.h"
#include "editor/board/forms/text_board.h"
#include "editor/board/forms/text_options_win.h"
#include "editor/main_win.h"
#include "platform/sim/sim_desktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "modal_answers.h"

using namespace kvc;
using namespace kvc::board;
using testing_support::AnswerModals;

namespace {

QImage White(int w = 200, int h = 150) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// settings is declared before board because members are built in declaration order and the board's
// constructor is given settings. Swapping the two would hand it an object not yet built.
struct BoardRig {
    TTextBoardSettings settings;
    TTextBoard board;
    explicit BoardRig(const QImage& picture = White()) : board(picture, settings, false) {
        board.show();
        // Waits for the window to be exposed so that synthetic clicks reach a mapped viewport.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&board));
    }
    // Maps picture pixel (x, y) to the viewport point of its top-left corner through the view's
    // own mapping, so tests can speak in picture pixels.
    QPoint at(int x, int y) const {
        return board.view()->toView(QRect(x, y, 1, 1)).topLeft() + QPoint(0, 0);
    }
    // The move to the midpoint before the end gives the board two motion events. A press and
    // release at one point, as in the text and picture tests, is how a click with a tool is made.
    void drag(QPoint from, QPoint to) {
        QWidget* vp = board.view()->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, at(from.x(), from.y()));
        QTest::mouseMove(vp, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(vp, at(to.x(), to.y()));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at(to.x(), to.y()));
    }
};

} // namespace

// Drawing with the rectangle tool switches back to Select and selects the new object, whose page 4
// stays on show. The pen keeps its tool, so two strokes add two objects.
TEST(DrawingBoard, ToolsDrawSelectAndRestyleThroughTheWindow) {
    BoardRig rig;
    EXPECT_EQ(rig.board.windowTitle(), "Korvelant 編輯器 - 繪畫");
    EXPECT_EQ(rig.board.visiblePage(), 0);
    rig.board.ToolButtons[size_t(Tool::OutlineRect)]->click();
    EXPECT_EQ(rig.board.visiblePage(), 4);
    rig.drag({20, 20}, {80, 60});
    ASSERT_EQ(rig.board.editor().objects.size(), 1u);
    EXPECT_EQ(rig.board.editor().objects[0].rect(), QRect(QPoint(20, 20), QPoint(80, 60)));
    EXPECT_TRUE(rig.board.ToolButtons[size_t(Tool::Select)]->isChecked());
    EXPECT_EQ(rig.board.editor().selected, 0);
    EXPECT_EQ(rig.board.visiblePage(), 4) << "the page of the selected object";

    // A page control restyles the selected object.
    qobject_cast<QSpinBox*>(rig.board.control("RectWeight"))->setValue(7);
    EXPECT_EQ(rig.board.editor().objects[0].penWidth, 7);

    // The pen stays for the next stroke.
    rig.board.ToolButtons[size_t(Tool::Pen)]->click();
    rig.drag({100, 100}, {150, 110});
    rig.drag({100, 120}, {150, 130});
    EXPECT_EQ(rig.board.editor().objects.size(), 3u);
    EXPECT_TRUE(rig.board.ToolButtons[size_t(Tool::Pen)]->isChecked());

    // Keys in the view: an arrow moves the selection, Del deletes it.
    rig.board.ChooseTool(Tool::Select);
    rig.board.view()->setFocus();
    // (50, 20) lies on the top side of the outline rectangle drawn from (20, 20) to (80, 60).
    QTest::mouseClick(rig.board.view()->viewport(), Qt::LeftButton, {}, rig.at(50, 20));
    ASSERT_EQ(rig.board.editor().selected, 0);
    QTest::keyClick(rig.board.view(), Qt::Key_Right);
    // One arrow press moves the object one pixel, from left 20 to 21.
    EXPECT_EQ(rig.board.editor().objects[0].left, 21);
    QTest::keyClick(rig.board.view(), Qt::Key_Delete);
    EXPECT_EQ(rig.board.editor().objects.size(), 2u);
}

TEST(DrawingBoard, TheAntialiasBoxStaysAsTheUserLeftIt) {
    BoardRig rig;
    ASSERT_TRUE(rig.board.ChkAntialias->isChecked()) << "on by default";
    // The box is clicked with the mouse as a user would, and neither a new object nor a later
    // selection may set it back.
    QTest::mouseClick(rig.board.ChkAntialias, Qt::LeftButton, {},
                      rig.board.ChkAntialias->rect().center());
    ASSERT_FALSE(rig.board.ChkAntialias->isChecked());
    // An object added, then selected again: the box is not reset.
    rig.board.ToolButtons[size_t(Tool::FilledRect)]->click();
    rig.drag({20, 20}, {80, 60});
    EXPECT_FALSE(rig.board.ChkAntialias->isChecked()) << "after adding an object";
    rig.board.ChooseTool(Tool::Select);
    // The click at (150, 120), outside the rectangle spanning 20..80 by 20..60, drops the
    // selection, so the click at (50, 40) selects it afresh.
    QTest::mouseClick(rig.board.view()->viewport(), Qt::LeftButton, {}, rig.at(150, 120));
    QTest::mouseClick(rig.board.view()->viewport(), Qt::LeftButton, {}, rig.at(50, 40));
    ASSERT_EQ(rig.board.editor().selected, 0);
    EXPECT_FALSE(rig.board.ChkAntialias->isChecked()) << "after selecting one";
}

TEST(DrawingBoard, ShadowBoxAndShadowDialogSetTheNewObjectsShadow) {
    BoardRig rig;
    rig.board.ChooseTool(Tool::OutlineEllipse);
    auto* shadow = qobject_cast<QCheckBox*>(rig.board.control("EllipseShadow"));
    // The box is toggled and then set, so a change signal fires whatever state it started in, and
    // it ends checked.
    shadow->setChecked(!shadow->isChecked());
    shadow->setChecked(true);
    EXPECT_EQ(rig.board.editor().templ.shadow, (SoftShadow{true, 4.0, 3, 3, 100}))
        << "offset 3, 3 and radius 4 until the page's values are set again";
    qobject_cast<QSpinBox*>(rig.board.control("EllipseWeight"))->setValue(7);
    EXPECT_EQ(rig.board.editor().templ.shadow, (SoftShadow{true, 4.0, 3, 3, 100}))
        << "another control of the page keeps them";
    EXPECT_EQ(rig.board.editor().templ.penWidth, 7);
    // The callback fills in the shadow dialog that ShadowSettingsClick opens. textEdited is
    // emitted by hand because setText does not emit it, and OK then applies the values.
    AnswerModals({[](QWidget* w) {
        auto* d = qobject_cast<TShadowSettings*>(w);
        d->HDValue->setValue(-6);
        d->BValue->setValue(9);
        d->IntensityEdit->setText("40");
        Q_EMIT d->IntensityEdit->textEdited("40");
        d->BntOK->click();
    }});
    rig.board.ShadowSettingsClick(6);
    // SoftShadow lists enabled, radius, the two offsets and intensity, so the radius is now 9 and
    // the horizontal offset is -6.
    EXPECT_EQ(rig.board.editor().templ.shadow, (SoftShadow{true, 9.0, -6, 2, 40}));
    rig.board.reject();
    // The stored string puts the offsets first, then radius 9 and intensity 40.
    EXPECT_EQ(rig.settings.EllipseShadowValue, "-6,2,9,40") << "kept when the board closes";
}

TEST(DrawingBoard, TextIsTypedInPlaceAndEscOnlyEndsTheEditing) {
    BoardRig rig;
    rig.board.ChooseTool(Tool::Text);
    // A zero-length drag is a click. The text tool makes a 200 x 80 box at that point and opens it
    // for typing.
    rig.drag({10, 10}, {10, 10});
    ASSERT_EQ(rig.board.editor().objects.size(), 1u);
    EXPECT_EQ(rig.board.editor().objects[0].rect().size(), QSize(200, 80));
    ASSERT_TRUE(rig.board.editingText()) << "a new text box is edited at once";
    QTest::keyClicks(rig.board.TextEditor, "Hello");
    // Esc sent to the text editor ends the editing only. The same key sent to the board afterwards
    // asks a question, which is answered No below.
    QTest::keyClick(rig.board.TextEditor, Qt::Key_Escape);
    EXPECT_FALSE(rig.board.editingText());
    EXPECT_TRUE(rig.board.isVisible()) << "Esc while editing does not close the board";
    EXPECT_EQ(rig.board.editor().objects[0].text, "Hello");

    bool asked = false;
    AnswerModals({[&](QWidget* w) {
        asked = true;
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
    }});
    QTest::keyClick(&rig.board, Qt::Key_Escape);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(rig.board.isVisible()) << "No keeps the board";

    rig.board.BntOKClick();
    ASSERT_TRUE(rig.board.changed());
    // The box covers x 10..210 and y 10..90, so dark pixels counted in x 10..150 and y 10..90 show
    // that the typed text was rendered into result().
    int dark = 0;
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 150; ++x)
            dark += qGray(rig.board.result().pixel(x, y)) < 100;
    EXPECT_GT(dark, 20) << "the text is drawn into the picture";
}

TEST(DrawingBoard, PicturesFromFilesAndBadFiles) {
    QTemporaryDir dir;
    QImage thin(1, 200, QImage::Format_RGB32);
    thin.fill(Qt::blue);
    ASSERT_TRUE(thin.save(dir.filePath("thin.png")));
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes start like a PNG signature but hold no picture data, so loading must fail.
    bad.write("\x89PNG\r\n\x1a\nnot really");
    bad.close();

    BoardRig rig(White(300, 300));
    // A file that is no picture: no message, and the tool stays as it was.
    rig.board.ChooseTool(Tool::FilledRect);
    EXPECT_FALSE(rig.board.LoadPicture(dir.filePath("bad.png")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(rig.board.editor().tool, Tool::FilledRect);
    ASSERT_TRUE(rig.board.LoadPicture(dir.filePath("thin.png")));
    // A click with a loaded picture places it, and the 1 x 200 file yields a 50 x 200 object.
    rig.drag({5, 5}, {5, 5});
    ASSERT_EQ(rig.board.editor().objects.size(), 1u);
    EXPECT_EQ(rig.board.editor().objects[0].rect().size(), QSize(50, 200));
}

TEST(DrawingBoard, TheEditorTakesTheResultAsOneUndoStepAndKeepsTheStyles) {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    auto platform = desktop.createPlatform("board-editor");
    TProgramSettings settings;
    EditorContext context{settings, *platform, QRect(0, 0, 1920, 1080)};
    // Both folder entries point at the temporary directory, which is where TBSettings.db is looked
    // for below.
    context.folders = {dir.path() + "/", dir.path() + "/"};
    {
        TMainWin editor(context);
        editor.LoadCapture(White(), 96);
        TimgFrame* frame = editor.ImageFrame();
        // OK without objects leaves the picture and its undo alone.
        AnswerModals({[](QWidget* w) { qobject_cast<TTextBoard*>(w)->BntOK->click(); }});
        frame->action(EditorCommand::Draw)->trigger();
        EXPECT_FALSE(frame->ImageEn()->undo().CanUndo());

        AnswerModals({[](QWidget* w) {
            auto* board = qobject_cast<TTextBoard*>(w);
            board->ChooseTool(Tool::FilledRect);
            BoardEditor& e = board->editor();
            // The rectangle from (10, 10) to (50, 40) is drawn through the editor directly,
            // without mouse events. Afterwards (30, 25) lies inside its fill and (10, 25) lies on
            // its left border.
            e.press({10, 10}, 1);
            e.release({50, 40});
            qobject_cast<QCheckBox*>(board->control("Rect2Shadow"))->setChecked(false);
            board->ChkAntialias->setChecked(false);
            board->BntOK->click();
        }});
        frame->action(EditorCommand::Draw)->trigger();
        EXPECT_EQ(frame->ImageEn()->image().pixel(30, 25), qRgb(255, 255, 255))
            << "the default fill is white";
        EXPECT_EQ(frame->ImageEn()->image().pixel(10, 25), qRgb(255, 0, 0)) << "red border";
        EXPECT_TRUE(frame->ImageEn()->undo().CanUndo());
        EXPECT_FALSE(frame->BoardSettings().AntiAlias);
        // The board hands back a picture without transparency: what is deleted afterwards is
        // white, as in any picture without it.
        EXPECT_FALSE(frame->ImageEn()->image().hasAlphaChannel());
        // Select all and delete must leave opaque white, because the picture handed back has no
        // alpha channel.
        frame->action(EditorCommand::SelectAll)->trigger();
        frame->action(EditorCommand::Delete)->trigger();
        const QImage deleted = frame->ImageEn()->image();
        EXPECT_FALSE(deleted.hasAlphaChannel());
        EXPECT_EQ(deleted.pixel(10, 25), qRgba(255, 255, 255, 255));
        EXPECT_EQ(deleted.pixel(100, 100), qRgba(255, 255, 255, 255));
    }
    // The file exists only after the TMainWin above was destroyed, and a new main window reads the
    // antialias and shadow choices back from it.
    EXPECT_TRUE(QFile::exists(dir.filePath("TBSettings.db"))) << "written when the editor went";
    TMainWin next(context);
    EXPECT_FALSE(next.ImageFrame()->BoardSettings().AntiAlias) << "the next editor reads it";
    EXPECT_FALSE(next.ImageFrame()->BoardSettings().Rect2Shadow);
}

TEST(DrawingBoard, TheTextStyleWindowStylesTheSelectedCharactersAndTheTypingPosition) {
    BoardRig rig;
    rig.board.ChooseTool(Tool::Text);
    rig.drag({10, 10}, {10, 10});
    ASSERT_TRUE(rig.board.editingText());
    TTextOptionsWin* style = rig.board.TextOptions;
    QTextEdit* text = rig.board.TextEditor;
    int givenBack = 0;
    // focusBack is wrapped while keeping the original call, so the test counts how often the style
    // window hands the keyboard back to the text.
    const auto giveBack = style->focusBack;
    style->focusBack = [&] {
        ++givenBack;
        giveBack();
    };
    EXPECT_TRUE(style->isVisible());
    EXPECT_TRUE(style->BoldButton->isChecked()) << "the default text is bold";
    EXPECT_EQ(style->FontSize->currentText(), "14");
    QTest::keyClicks(text, "Hello");
    // Home, Right and three Shift+Right select characters 1 to 3 of "Hello", that is "ell".
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);

    // "ell" selected: plain, then 30 typed into the size box, then 20 picked from its list.
    style->BoldButton->click();
    EXPECT_EQ(givenBack, 1) << "a button gives the keyboard back to the text";
    QLineEdit* sizeText = style->FontSize->lineEdit();
    sizeText->selectAll();
    QTest::keyClicks(sizeText, "30");
    QTest::keyClick(sizeText, Qt::Key_Return);
    EXPECT_EQ(givenBack, 1) << "a typed size keeps the keyboard in the size box";
    // The list holds 17 sizes. A typed 30 applies to the selection but does not grow the list.
    EXPECT_EQ(style->FontSize->count(), 17) << "a typed size is not added to the list";
    style->FontSize->showPopup();
    QAbstractItemView* list = style->FontSize->view();
    const QModelIndex twenty = list->model()->index(style->FontSize->findText("20"), 0);
    list->scrollTo(twenty);
    // The entry is scrolled into view and clicked at its visual centre, so the popup's own pick
    // path runs, and 20 replaces 30 on "ell".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(twenty).center());
    EXPECT_EQ(givenBack, 2) << "a size picked from the list gives the keyboard back";
    sizeText->selectAll();
    QTest::keyClicks(sizeText, "abc");
    QTest::keyClick(sizeText, Qt::Key_Return);
    EXPECT_EQ(style->FontSize->currentText(), "") << "not a size: cleared";

    // The window follows the cursor: "o" is still bold 14, "e" plain 20.
    QTest::keyClick(text, Qt::Key_End);
    EXPECT_TRUE(style->BoldButton->isChecked());
    EXPECT_EQ(style->FontSize->currentText(), "14");
    // After Home and two Rights the cursor follows "e", and the window shows that character's
    // style.
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_Right);
    EXPECT_FALSE(style->BoldButton->isChecked());
    EXPECT_EQ(style->FontSize->currentText(), "20");

    // Without a selection a change styles what is typed next, and the alignment every line.
    QTest::keyClick(text, Qt::Key_End);
    style->ItalicButton->click();
    style->CenterAlign->click();
    QTest::keyClicks(text, "X");
    int presetSize = 0;
    // The font dialog is only inspected and rejected. The size box is emptied first so that the
    // point size the dialog opens on can be checked.
    AnswerModals({[&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFontDialog*>(w))
            presetSize = dialog->currentFont().pointSize();
        static_cast<QDialog*>(w)->reject();
    }});
    style->FontSize->setEditText(QString());
    style->BntFont->click();
    EXPECT_EQ(presetSize, 8) << "the font dialog opens on 8 points without a size";

    rig.board.EndTextEditing();
    EXPECT_FALSE(style->isVisible());
    const BoardObject& box = rig.board.editor().objects[0];
    EXPECT_EQ(box.text, "HelloX");
    EXPECT_TRUE(box.font.bold());
    EXPECT_EQ(box.font.pointSize(), 14);
    EXPECT_EQ(box.alignment, TextAlignment::Centre);
    // Runs cover only characters styled apart from the box font. "ell" is the run at 1 with length
    // 3, and the typed "X" is the run at 5, after the five letters of "Hello", italic and still
    // bold.
    ASSERT_EQ(box.runs.size(), 2u);
    EXPECT_EQ(box.runs[0].start, 1);
    EXPECT_EQ(box.runs[0].length, 3);
    EXPECT_FALSE(box.runs[0].font.bold());
    EXPECT_EQ(box.runs[0].font.pointSize(), 20);
    EXPECT_EQ(box.runs[1].start, 5);
    EXPECT_EQ(box.runs[1].length, 1);
    EXPECT_TRUE(box.runs[1].font.italic());
    EXPECT_TRUE(box.runs[1].font.bold());

    // Edited again, the characters keep their styles.
    rig.board.StartTextEditing(0);
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_Right);
    EXPECT_EQ(style->FontSize->currentText(), "20");
    rig.board.EndTextEditing();
    EXPECT_EQ(rig.board.editor().objects[0].runs, box.runs);
    rig.board.reject();
    // TextAlign 1 is the centre alignment chosen above, kept for the next box.
    EXPECT_EQ(rig.settings.TextAlign, 1) << "the last style is the next box's";
    EXPECT_TRUE(rig.settings.TextItalic);
}

TEST(DrawingBoard, TextBorderControlsFollowTheBackgroundAndPicturesTheirBackground) {
    QTemporaryDir dir;
    QImage stamp(10, 10, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    stamp.setPixel(2, 2, qRgb(0, 0, 255));
    ASSERT_TRUE(stamp.save(dir.filePath("stamp.png")));

    BoardRig rig;
    rig.board.ChooseTool(Tool::Text);
    auto* background = qobject_cast<QCheckBox*>(rig.board.control("ChkTextBackground"));
    ASSERT_TRUE(background->isChecked());
    EXPECT_TRUE(rig.board.control("TextWeight")->isVisible());
    background->setChecked(false);
    EXPECT_FALSE(rig.board.control("TextWeight")->isVisible());
    EXPECT_FALSE(rig.board.control("TextBorderColor")->isVisible());
    EXPECT_TRUE(rig.board.control("TextSpace")->isVisible());

    ASSERT_TRUE(rig.board.LoadPicture(dir.filePath("stamp.png")));
    rig.drag({5, 5}, {5, 5});
    ASSERT_EQ(rig.board.editor().selected, 0);
    // picture refers into objects and stays valid because no object is added or removed after this
    // point.
    const BoardObject& picture = rig.board.editor().objects[0];
    // The stamp's corner pixel is white, and that colour is made transparent when the picture is
    // placed without its background. Checking WatermarkBackground reloads it opaque and with a
    // solid brush.
    EXPECT_EQ(qAlpha(picture.bitmap.pixel(0, 0)), 0) << "the corner colour is see-through";
    qobject_cast<QCheckBox*>(rig.board.control("WatermarkBackground"))->setChecked(true);
    EXPECT_EQ(qAlpha(picture.bitmap.pixel(0, 0)), 255) << "read again with its background";
    EXPECT_TRUE(picture.brushSolid);
}

// Shift picks the filled rectangle and ellipse, while Shift+T and Shift+S pick the same tools as T
// and S. Each key must also check the matching tool button.
TEST(DrawingBoard, LettersChooseTheTools) {
    BoardRig rig;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        Tool tool;
    } cases[] = {
        {Qt::Key_T, Qt::NoModifier, Tool::Text},
        {Qt::Key_P, Qt::NoModifier, Tool::Pen},
        {Qt::Key_L, Qt::NoModifier, Tool::Line},
        {Qt::Key_R, Qt::NoModifier, Tool::OutlineRect},
        {Qt::Key_R, Qt::ShiftModifier, Tool::FilledRect},
        {Qt::Key_E, Qt::NoModifier, Tool::OutlineEllipse},
        {Qt::Key_E, Qt::ShiftModifier, Tool::FilledEllipse},
        {Qt::Key_H, Qt::NoModifier, Tool::Highlighter},
        {Qt::Key_S, Qt::NoModifier, Tool::Select},
        {Qt::Key_T, Qt::ShiftModifier, Tool::Text},
        {Qt::Key_S, Qt::ShiftModifier, Tool::Select},
    };
    for (const Case& c : cases) {
        QTest::keyClick(rig.board.view(), c.key, c.mods);
        EXPECT_EQ(rig.board.editor().tool, c.tool)
            << QKeySequence(c.key | c.mods).toString().toStdString();
        EXPECT_TRUE(rig.board.ToolButtons[size_t(c.tool)]->isChecked());
    }
}

// Every kind of change is one step that Ctrl+Z takes back and Ctrl+Y (or Ctrl+Shift+Z) brings
// again, the keys pressed on the board as the user presses them.
TEST(DrawingBoard, CtrlZAndCtrlYUndoAndRedoEveryKindOfChange) {
    BoardRig rig;
    TTextBoard& board = rig.board;
    QWidget* vp = board.view()->viewport();
    // states starts with the empty board and gets a snapshot after each user step. Consecutive
    // snapshots must differ, so every step is a real change.
    std::vector<std::vector<BoardObject>> states{board.editor().objects};
    const auto stepDone = [&] { states.push_back(board.editor().objects); };

    board.ToolButtons[size_t(Tool::OutlineRect)]->click();
    rig.drag({20, 20}, {80, 60}); // added
    stepDone();
    auto* weight = qobject_cast<QSpinBox*>(board.control("RectWeight"));
    weight->setValue(7);
    weight->setValue(9); // restyled: one step however many values it went through
    stepDone();
    board.view()->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(board.view(), Qt::Key_Right);               // moved by keys: one step
    QTest::keyClick(board.view(), Qt::Key_Down, Qt::ShiftModifier); // resized
    stepDone();
    board.ToolButtons[size_t(Tool::FilledEllipse)]->click();
    rig.drag({100, 80}, {150, 120});
    stepDone();
    // (125, 80) is the top point of the ellipse spanning 100..150 by 80..120, so the click selects
    // it before the drag moves it.
    QTest::mouseClick(vp, Qt::LeftButton, {}, rig.at(125, 80));
    rig.drag({125, 80}, {135, 90}); // moved by the mouse
    stepDone();
    QTest::mouseClick(vp, Qt::LeftButton, {}, rig.at(50, 20)); // the rectangle's top side
    ASSERT_EQ(board.editor().selected, 0);
    board.ObjectMenu->actions().first()->trigger(); // to the front
    stepDone();
    QTest::keyClick(board.view(), Qt::Key_Delete);
    stepDone();
    board.ChooseTool(Tool::Text);
    rig.drag({10, 60}, {10, 60});
    ASSERT_TRUE(board.editingText());
    QTest::keyClicks(board.TextEditor, "Hi");
    QTest::keyClick(board.TextEditor, Qt::Key_Escape); // a new box and its text: one step
    stepDone();
    ASSERT_EQ(board.editor().objects.size(), 2u);
    ASSERT_EQ(board.editor().objects[1].text, "Hi");
    for (size_t i = 1; i < states.size(); ++i)
        ASSERT_NE(states[i], states[i - 1]) << "step " << i << " changed nothing";

    board.view()->setFocus();
    // Ctrl+Z is sent to the board itself, walking back from the last snapshot to the first. One
    // more press on the empty board changes nothing.
    for (size_t i = states.size() - 1; i > 0; --i) {
        QTest::keyClick(&board, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(board.editor().objects, states[i - 1]) << "undone to step " << i - 1;
    }
    QTest::keyClick(&board, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(board.editor().objects.empty()) << "nothing before the first step";
    for (size_t i = 1; i < states.size(); ++i) {
        // Odd steps are redone with Ctrl+Y and even ones with Ctrl+Shift+Z, so both redo keys are
        // covered.
        if (i % 2)
            QTest::keyClick(&board, Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(&board, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(board.editor().objects, states[i]) << "redone to step " << i;
    }

    // Ctrl+Z in the text being edited is the text's own undo, not the board's.
    board.StartTextEditing(1);
    QTest::keyClicks(board.TextEditor, "!");
    QTest::keyClick(board.TextEditor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(board.editor().objects, states.back()) << "the board is untouched";
    QTest::keyClick(board.TextEditor, Qt::Key_Escape);
    EXPECT_EQ(board.editor().objects[1].text, "Hi");

    // A step undone, then a new change: the undone step is gone for good.
    QTest::keyClick(&board, Qt::Key_Z, Qt::ControlModifier);
    board.ChooseTool(Tool::Line);
    rig.drag({5, 5}, {40, 40});
    QTest::keyClick(&board, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(board.editor().objects.size(), 2u) << "nothing to redo after a new change";
    EXPECT_EQ(board.editor().objects.back().kind, ObjectKind::Line);
}
