#include "base/ui_helpers.h"
#include "editor/forms/save_options_dialog.h"
#include "editor/forms/size_dialogs.h"
#include "editor/main_win.h"
#include "effects/forms/adjust_color.h"
#include "imaging/codecs/jpeg.h"
#include "platform/sim/sim_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "modal_answers.h"
#include "scripted_prompts.h"

using namespace kvc;

namespace {

// A command's name, for the messages of a failed check.
const char* Name(EditorCommand command) {
    // The name comes from the command's descriptor; it labels failed checks and is also compared
    // with each action's objectName further down.
    return EditorCommandOf(command).name;
}

} // namespace

namespace {

// The program's services as a test gives them: the ones set are offered.
struct StandInServices : EditorServices {
    // A service counts as offered only when its std::function holds a callable; tests assign
    // lambdas to the fields they need and leave the rest empty.
    std::function<bool(QImage&)> stampCaption;
    std::function<bool(QImage&, CaptureShapeState&)> edgeEffects;
    std::function<std::optional<QRgb>()> pickScreenColour;
    std::function<void()> openSettings, openHelp, openAbout;

    // Each Service enumerator reports whether its field is set; the return after the switch covers
    // a value outside the listed enumerators.
    bool offers(Service s) const override {
        switch (s) {
        case Service::Caption:
            return bool(stampCaption);
        case Service::EdgeEffects:
            return bool(edgeEffects);
        case Service::ScreenColour:
            return bool(pickScreenColour);
        case Service::Settings:
            return bool(openSettings);
        case Service::Help:
            return bool(openHelp);
        case Service::About:
            return bool(openAbout);
        }
        return false;
    }
    // The forwarders call the stored function directly; calling an empty std::function throws
    // std::bad_function_call, so these are meant only for services that offers reports.
    bool StampCaption(QImage& picture) override { return stampCaption(picture); }
    bool EdgeEffectsForEditor(QImage& picture, CaptureShapeState& shape) override {
        return edgeEffects(picture, shape);
    }
    std::optional<QRgb> PickScreenColour() override { return pickScreenColour(); }
    void OpenSettings() override { openSettings(); }
    void OpenHelp() override { openHelp(); }
    void OpenAbout() override { openAbout(); }
};

// Members initialise in declaration order, so platform exists before context dereferences it.
// Tests change f.settings and f.services and see the editor read and write them, so the fixture
// must outlive every editor built from its context.
struct EditorFixture {
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform("editor-test");
    TProgramSettings settings;
    StandInServices services;
    EditorContext context{settings, *platform, QRect(0, 0, 1920, 1080), {}, &services};
};

// ASSERT_NE in a void helper returns only from the helper, so a window that is not a message box
// fails the check instead of dereferencing null.
void Press(QWidget* box, QMessageBox::StandardButton which) {
    auto* mb = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(mb, nullptr);
    mb->button(which)->click();
}

// A 64x48 solid picture; tests that need a modified picture save another copy as an undo step.
QImage Picture() {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

} // namespace

TEST(EditorWindow, ModifiedPictureIsNotLostWhenSaveAsIsCancelled) {
    EditorFixture f;
    TMainWin editor(f.context);
    editor.LoadCapture(Picture(), 96);
    editor.show();
    // Any saved undo step makes the editor treat the picture as changed, which is what raises the
    // question on close.
    editor.ImageFrame()->ImageEn()->undo().Save(Picture()); // as any change does

    // Yes, then cancel the Save As dialog: the editor stays open.
    bool sawQuestion = false;
    // Two handlers in order: the first checks the question's text and answers Yes, the second
    // rejects the Save As dialog that Yes opens.
    testing_support::AnswerModals({[&](QWidget* w) {
                                       sawQuestion = qobject_cast<QMessageBox*>(w) &&
                                                     static_cast<QMessageBox*>(w)->text() ==
                                                         ModifiedQuestion();
                                       Press(w, QMessageBox::Yes);
                                   },
                                   [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    editor.close();
    QTest::qWait(50);
    EXPECT_TRUE(sawQuestion);
    EXPECT_TRUE(editor.isVisible()) << "the picture was not written, so the editor stays";

    // Cancel keeps it open too; No closes without saving.
    testing_support::AnswerModals({[](QWidget* w) { Press(w, QMessageBox::Cancel); }});
    editor.close();
    EXPECT_TRUE(editor.isVisible());
    testing_support::AnswerModals({[](QWidget* w) { Press(w, QMessageBox::No); }});
    editor.close();
    EXPECT_FALSE(editor.isVisible());
}

// The editor speaks through the prompts it is given: a test answers at once, no window shown.
TEST(EditorWindow, ItsMessagesAndQuestionsGoThroughItsPrompts) {
    // Expected texts go through translate with the frame's context, so they match whatever the
    // frame shows under the current translation.
    const QString noSelection = QCoreApplication::translate("kvc::TimgFrame", "請首先進行選取!");
    const QString noPicture =
        QCoreApplication::translate("kvc::TimgFrame", "剪貼簿中沒有圖像可貼上");
    // One row per scenario: whether the picture is modified, the scripted answer to a three-way
    // question, the action, the expected message (told) and question (asked), with empty meaning
    // none, and whether the editor stays open.
    struct Case {
        const char* what;
        bool modified;
        Prompts::Answer answer; // to the question on closing
        std::function<void(TMainWin&)> act;
        QString told, asked;
        bool staysOpen;
    } cases[] = {
        {"closing a changed picture, Cancel",
         true,
         Prompts::Answer::Cancel,
         [](TMainWin& e) { e.close(); },
         {},
         ModifiedQuestion(),
         true},
        {"closing a changed picture, No",
         true,
         Prompts::Answer::No,
         [](TMainWin& e) { e.close(); },
         {},
         ModifiedQuestion(),
         false},
        {"closing an unchanged picture",
         false,
         Prompts::Answer::Cancel,
         [](TMainWin& e) { e.close(); },
         {},
         {},
         false},
        {"cropping without a selection",
         false,
         Prompts::Answer::Yes,
         [](TMainWin& e) { e.ImageFrame()->Run(EditorCommand::Crop); },
         noSelection,
         {},
         true},
        {"pasting an empty clipboard",
         false,
         Prompts::Answer::Yes,
         [](TMainWin& e) {
             QGuiApplication::clipboard()->clear();
             e.ImageFrame()->Run(EditorCommand::Paste);
         },
         noPicture,
         {},
         true},
    };
    // A fresh fixture, prompts object and editor per case keep state from crossing cases;
    // ScriptedPrompts answers in place of dialogs, so no AnswerModals is queued.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFixture f;
        testing_support::ScriptedPrompts prompts;
        prompts.threeWayAnswer = c.answer;
        // Set before the editor is constructed, so the editor built from this context uses the
        // scripted prompts.
        f.context.prompts = &prompts;
        TMainWin editor(f.context);
        editor.LoadCapture(Picture(), 96);
        editor.show();
        if (c.modified)
            editor.ImageFrame()->ImageEn()->undo().Save(Picture());
        c.act(editor);
        // An empty expectation means no message at all, not one empty message; the
        // closing-unchanged row expects no question even though it scripts Cancel.
        EXPECT_EQ(prompts.told, c.told.isEmpty() ? QStringList() : QStringList{c.told});
        EXPECT_EQ(prompts.asked, c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        EXPECT_EQ(editor.isVisible(), c.staysOpen);
    }
}

TEST(EditorWindow, YesWritesTheFileThenCloses) {
    EditorFixture f;
    QTemporaryDir dir;
    // The trailing slash matters: the last check expects the setting to keep exactly this form
    // after the save.
    f.settings.lastSaveAsPath = dir.path() + "/";
    TMainWin editor(f.context);
    editor.LoadCapture(Picture(), 120);
    editor.show();
    editor.ImageFrame()->ImageEn()->undo().Save(Picture());
    // The dialog proposes a dated name of the default format in the last folder; accept it.
    testing_support::AnswerModals({[](QWidget* w) { Press(w, QMessageBox::Yes); },
                                   [](QWidget* w) {
                                       auto* fd = qobject_cast<QFileDialog*>(w);
                                       ASSERT_NE(fd, nullptr);
                                       // invokeMethod calls the dialog's accept slot as OK would,
                                       // taking the proposed name and folder unchanged.
                                       QMetaObject::invokeMethod(fd, "accept");
                                   },
                                   [](QWidget* w) {
                                       // The PNG options: as they are.
                                       ASSERT_NE(qobject_cast<TSaveOptionsDialog*>(w), nullptr);
                                       qobject_cast<QDialog*>(w)->accept();
                                   }});
    editor.close();
    QTest::qWait(50);
    EXPECT_FALSE(editor.isVisible());
    // Exactly one PNG shows that the default format and the last folder were used and that nothing
    // else was written there.
    const QStringList written = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QImage back(dir.filePath(written.first()));
    ASSERT_EQ(back.size(), QSize(64, 48));
    // Converts dots per metre back to inches: 120 dpi stores about 4724 dots per metre, and 4724 *
    // 0.0254 = 119.99.
    EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 120, 0.1);
    EXPECT_EQ(f.settings.lastSaveAsPath, dir.path() + "/");
}

TEST(EditorWindow, LoadImageFileAndStatusBar) {
    EditorFixture f;
    QTemporaryDir dir;
    // junk.png begins with the PNG signature but holds no image data, so loading it must fail.
    Picture().save(dir.filePath("a.png"));
    {
        QFile junk(dir.filePath("junk.png"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("\x89PNG\r\n\x1a\n not really a picture");
    }
    TMainWin editor(f.context);
    CaptureShapeState shaped;
    // A shaped capture is loaded first so the test can see that opening a file clears that state.
    shaped.HasCaptureRegion = true;
    editor.LoadCapture(Picture(), 96, {}, shaped);
    TimgFrame* frame = editor.ImageFrame();
    // An undo step saved beforehand lets the test see that opening a file empties the undo
    // history.
    frame->ImageEn()->undo().Save(Picture());
    ASSERT_TRUE(frame->LoadImageFile(dir.filePath("a.png")));
    EXPECT_TRUE(frame->OpenedFromFile);
    EXPECT_FALSE(frame->ImageEn()->undo().CanUndo()) << "a freshly opened file is unmodified";
    EXPECT_FALSE(frame->CaptureShape.HasCaptureRegion) << "a file is no shaped capture";
    EXPECT_EQ(editor.windowTitle(), "a.png - Korvelant 編輯器");
    EXPECT_EQ(f.settings.lastSaveAsPath, dir.path() + "/");
    // Every QLabel under the frame is read, so the check does not depend on which label holds
    // which read-out.
    const auto labels = frame->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels)
        texts << l->text();
    EXPECT_TRUE(texts.contains("大小: 64 x 48"));
    EXPECT_TRUE(texts.contains("縮放: 100%"));

    // An edit, then a file that cannot be read: the edit, its undo, the name and the title stay.
    frame->ImageEn()->undo().Save(frame->ImageEn()->image());
    QImage edited = frame->ImageEn()->image();
    edited.invertPixels();
    frame->ImageEn()->setImage(edited);
    EXPECT_FALSE(frame->LoadImageFile(dir.filePath("junk.png")));
    // The expectation is converted to the view's format first, because the view may hold the
    // picture in a format other than the edited copy's.
    EXPECT_EQ(frame->ImageEn()->image(),
              edited.convertToFormat(frame->ImageEn()->image().format()));
    EXPECT_TRUE(frame->ImageEn()->undo().CanUndo());
    EXPECT_EQ(frame->CurrentFileName, dir.filePath("a.png"));
    EXPECT_EQ(editor.windowTitle(), "a.png - Korvelant 編輯器");
}

TEST(EditorWindow, BadSelectModeIsCorrected) {
    EditorFixture f;
    // 7 is out of range; building the editor writes 1 back into the settings and selects the
    // rectangle mode.
    f.settings.SelectMode = 7;
    TMainWin editor(f.context);
    EXPECT_EQ(f.settings.SelectMode, 1);
    EXPECT_EQ(editor.ImageFrame()->ImageEn()->selectMode(), SelectMode::Rectangle);
}

TEST(EditorWindow, DialogsCentreOnTheEditorsMonitor) {
    EditorFixture f;
    f.desktop.monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QWidget dialog;
    // SetClientSize gives exactly 300x201; the odd height makes the rounding of the centring
    // visible.
    SetClientSize(&dialog, 300, 201);
    EXPECT_EQ(dialog.size(), QSize(300, 201));
    {
        TMainWin editor(f.context);
        // x = 2100 lies on the second monitor, which spans x 1920..3199, so EditorMonitor returns
        // that monitor.
        editor.setGeometry(2100, 100, 800, 600);
        EXPECT_EQ(editor.ImageFrame()->EditorMonitor(), QRect(1920, 0, 1280, 1024));
        CentreOnMonitor(&dialog, editor.ImageFrame()->EditorMonitor());
        // Across, (1280 - 300) / 2 = 490 from the monitor's left edge at 1920.
        EXPECT_EQ(dialog.pos(), QPoint(1920 + 490, 412)) << "(1024 - 201) / 2 rounds to 412";
    }
    dialog.move(5, 6);
    CentreOnMonitor(&dialog, QRect());
    EXPECT_EQ(dialog.pos(), QPoint(5, 6)) << "no monitor: left where it is";
}

// The editor's own dialogs open in the middle of the editor's monitor, wherever that is.
TEST(EditorWindow, TheEditorsDialogsOpenInTheMiddleOfItsMonitor) {
    EditorFixture f;
    f.desktop.monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    TMainWin editor(f.context);
    editor.LoadCapture(Picture(), 96);
    editor.show();
    // QRect::center rounds down: (1920 + 3199) / 2 = 2559 and (0 + 1023) / 2 = 511.
    const QPoint middle = QRect(1920, 0, 1280, 1024).center();
    for (EditorCommand command : {EditorCommand::BCG, EditorCommand::HSL, EditorCommand::RGB,
                                  EditorCommand::SharpenBlur, EditorCommand::Email}) {
        // Geometry is set again each round, so every dialog is measured against the same editor
        // position.
        editor.setGeometry(2100, 100, 800, 600);
        QRect opened;
        testing_support::AnswerModals({[&](QWidget* w) {
            // frameGeometry includes the window frame, so the centre compared is that of the whole
            // window.
            opened = w->frameGeometry();
            static_cast<QDialog*>(w)->reject();
        }});
        editor.ImageFrame()->action(command)->trigger();
        ASSERT_TRUE(opened.isValid()) << Name(command);
        // Placed before the window frame exists: the frame's few pixels are the tolerance.
        EXPECT_LE((opened.center() - middle).manhattanLength(), 6)
            << Name(command) << " at " << opened.x() << "," << opened.y();
    }
}

namespace {

// A 40x20 picture whose top-left 20x10 quarter is qRgb(200,100,50) and the rest qRgb(10,20,30);
// where that block lands after a command tells the commands apart.
QImage Quadrants() {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, qRgb(200, 100, 50));
    return img;
}

// The enabled check comes first because triggering a disabled QAction does nothing, and the
// failure would otherwise surface later with no clear cause.
void Trigger(TimgFrame* frame, EditorCommand command) {
    QAction* a = frame->action(command);
    ASSERT_TRUE(a->isEnabled()) << Name(command);
    a->trigger();
}

} // namespace

TEST(EditorCommands, ChangeThePictureWithOneUndoStepEach) {
    EditorFixture f;
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    TImageView* view = frame->ImageEn();
    struct Case {
        EditorCommand command;
        QRect selection; // empty: none
        QSize size;
        QPoint probe;
        QRgb colour;
    };
    // Rotating left carries the block to the bottom-left, hence (0,39) in 20x40; rotating right to
    // (19,0); the flips to (39,0) and (0,19); cropping at (15,5) makes (0,0) a block pixel;
    // Negative turns 200,100,50 into 55,155,205 inside its 5x5 selection; Delete leaves white.
    for (const Case& c : std::vector<Case>{
             {EditorCommand::RotateLeft, {}, QSize(20, 40), QPoint(0, 39), qRgb(200, 100, 50)},
             {EditorCommand::RotateRight, {}, QSize(20, 40), QPoint(19, 0), qRgb(200, 100, 50)},
             {EditorCommand::FlipHorizontally,
              {},
              QSize(40, 20),
              QPoint(39, 0),
              qRgb(200, 100, 50)},
             {EditorCommand::FlipVertically, {}, QSize(40, 20), QPoint(0, 19), qRgb(200, 100, 50)},
             {EditorCommand::Crop, QRect(15, 5, 10, 10), QSize(10, 10), QPoint(0, 0),
              qRgb(200, 100, 50)},
             {EditorCommand::Negative, QRect(0, 0, 5, 5), QSize(40, 20), QPoint(1, 1),
              qRgb(55, 155, 205)},
             {EditorCommand::Gray, {}, QSize(40, 20), QPoint(30, 15), qRgb(18, 18, 18)},
             {EditorCommand::Delete, QRect(0, 0, 5, 5), QSize(40, 20), QPoint(1, 1),
              qRgb(255, 255, 255)},
         }) {
        // Each case restarts from the same picture with an empty undo stack, so an UndoCount of 1
        // shows that the command added exactly one step.
        view->setImage(Quadrants());
        view->undo().Clear();
        if (!c.selection.isEmpty())
            view->selectRect(c.selection);
        Trigger(frame, c.command);
        EXPECT_EQ(view->image().size(), c.size) << Name(c.command);
        EXPECT_EQ(view->image().pixel(c.probe), c.colour) << Name(c.command);
        EXPECT_EQ(view->undo().UndoCount(), 1) << Name(c.command);
        // Undo must restore the picture exactly; the expectation is converted to the view's format
        // before comparing.
        view->Undo();
        EXPECT_EQ(view->image(), Quadrants().convertToFormat(view->image().format()))
            << Name(c.command);
    }
}

TEST(EditorCommands, CropWithoutSelectionSaysSoAndCopyCutPasteUseTheClipboard) {
    EditorFixture f;
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    editor.show();
    TimgFrame* frame = editor.ImageFrame();
    TImageView* view = frame->ImageEn();
    QString said;
    // The handler keeps the box's text and closes the box, so the message is checked after Trigger
    // returns.
    testing_support::AnswerModals({[&](QWidget* w) {
        said = qobject_cast<QMessageBox*>(w)->text();
        w->close();
    }});
    Trigger(frame, EditorCommand::Crop);
    EXPECT_EQ(said, QString::fromUtf8("請首先進行選取!"));
    EXPECT_EQ(view->image().size(), QSize(40, 20));

    // The 4x4 box at (18,8) straddles the block's corner: its pixel (0,0) is image pixel (18,8)
    // inside the block, and its pixel (3,3) is image pixel (21,11) outside it.
    view->selectRect(QRect(18, 8, 4, 4));
    Trigger(frame, EditorCommand::Cut);
    const QImage cut = QGuiApplication::clipboard()->image();
    ASSERT_EQ(cut.size(), QSize(4, 4));
    EXPECT_EQ(cut.pixel(0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(cut.pixel(3, 3), qRgb(10, 20, 30));
    EXPECT_EQ(view->image().pixel(19, 9), qRgb(255, 255, 255)) << "cut leaves white";

    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(qRgb(1, 2, 3));
    QGuiApplication::clipboard()->setImage(other);
    // Zoom is set to 200 first, so the return to 100 after a paste of another size can be seen.
    view->setZoom(200);
    Trigger(frame, EditorCommand::PasteQuiet);
    EXPECT_EQ(view->image().size(), QSize(7, 5));
    EXPECT_EQ(view->zoom(), 100) << "another size: back to 100 %";

    QGuiApplication::clipboard()->clear();
    said.clear();
    // No handler is queued before this PasteQuiet, so it is expected to open no dialog.
    Trigger(frame, EditorCommand::PasteQuiet);
    EXPECT_EQ(view->image().size(), QSize(7, 5)) << "nothing to paste: nothing changes";
    testing_support::AnswerModals({[&](QWidget* w) {
        said = qobject_cast<QMessageBox*>(w)->text();
        w->close();
    }});
    // Paste runs with an empty clipboard too, but unlike PasteQuiet it reports the empty clipboard
    // in a message box.
    Trigger(frame, EditorCommand::Paste);
    EXPECT_EQ(said, QString::fromUtf8("剪貼簿中沒有圖像可貼上")) << "the button says so";
}

TEST(EditorCommands, BackgroundTransparencyOnlyForTheShapedCaptureAtItsSize) {
    EditorFixture f;
    CaptureShapeState shape;
    shape.HasCaptureRegion = true;
    // The region covers only the left 20x20 of the 40x20 bounds, so (30,5) lies outside the shape
    // and (5,5) inside.
    shape.CaptureRegion = QRegion(0, 0, 20, 20);
    shape.CaptureRegionBounds = QRect(0, 0, 40, 20);
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96, {}, shape);
    TimgFrame* frame = editor.ImageFrame();
    // Pending events are processed before Trigger checks that the Transparency action is enabled.
    QCoreApplication::processEvents();
    Trigger(frame, EditorCommand::Transparency);
    const QImage out = frame->ImageEn()->image();
    EXPECT_EQ(qAlpha(out.pixel(30, 5)), 0) << "outside the shape";
    EXPECT_EQ(qAlpha(out.pixel(5, 5)), 255);
    // Rotating turns the picture to 20x40, which no longer matches the 40x20 bounds the shape was
    // captured with.
    Trigger(frame, EditorCommand::RotateLeft);
    QCoreApplication::processEvents();
    frame->ImageEn()->selectAll(); // any change of state refreshes the commands
    EXPECT_FALSE(frame->action(EditorCommand::Transparency)->isEnabled()) << "the size changed";
}

namespace {

// Each channel varies with position by its own formula, so JPEG compression changes the picture
// and the quality estimate has detail to measure.
QImage Noisy() {
    QImage img(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            img.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 7) % 256));
    return img;
}

// Answers the save dialog with `path` (seen proposed name in `proposed`).
std::function<void(QWidget*)> SaveDialogAnswer(const QString& path, QString* proposed = nullptr) {
    return [=](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        // The name field is found by the object name fileNameEdit, which Qt gives the name field
        // of its widget-based file dialog.
        auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        if (proposed)
            *proposed = name->text();
        // An empty path cancels the dialog, which is how a chain of handlers ends a save that
        // would otherwise ask again.
        if (path.isEmpty()) {
            fd->reject();
            return;
        }
        name->setText(path);
        // Queued: the dialog may ask about an existing file, which the next step answers.
        QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    };
}

} // namespace

TEST(EditorSaveAs, JpegQualityIsProposedRememberedAndTheViewShowsTheFile) {
    EditorFixture f;
    QTemporaryDir dir;
    f.settings.lastSaveAsPath = dir.path() + "/";
    f.settings.JPEGQuality = 5;             // out of range: 90 is proposed
    f.settings.NewImageSaveFormat = ".xyz"; // not a format: JPEG is proposed
    TMainWin editor(f.context);
    editor.LoadCapture(Noisy(), 96);
    TimgFrame* frame = editor.ImageFrame();
    QString proposedName;
    int proposedQuality = 0;
    testing_support::AnswerModals(
        {SaveDialogAnswer(dir.filePath("a.jpg"), &proposedName), [&](QWidget* w) {
             auto* o = qobject_cast<TSaveOptionsDialog*>(w);
             ASSERT_NE(o, nullptr);
             proposedQuality = o->Quality->value();
             o->Quality->setValue(60);
             o->accept();
         }});
    ASSERT_TRUE(frame->BntSaveClick());
    EXPECT_TRUE(proposedName.endsWith(".jpg")) << proposedName.toStdString();
    EXPECT_EQ(proposedQuality, 90);
    EXPECT_EQ(f.settings.JPEGQuality, 60) << "the quality used is remembered";
    EXPECT_EQ(f.settings.NewImageSaveFormat, ".jpg");
    QFile written(dir.filePath("a.jpg"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The quality is estimated from the written bytes; the margin of 2 allows for the estimate's
    // imprecision.
    EXPECT_NEAR(imaging::EstimateJpegQuality(written.readAll()), 60, 2);
    EXPECT_NE(frame->ImageEn()->image(), Noisy().convertToFormat(QImage::Format_RGB32))
        << "the view shows the decoded JPEG, loss included";
    EXPECT_FALSE(frame->ImageEn()->undo().Modified()) << "saved: nothing to undo";

    // Saving the same file again proposes its own quality; keeping it changes no setting.
    f.settings.JPEGQuality = 90;
    // Three steps: the file dialog, the question about replacing the existing file that the queued
    // accept lets arrive, then the options.
    testing_support::AnswerModals({SaveDialogAnswer(dir.filePath("a.jpg")),
                                   [](QWidget* w) { Press(w, QMessageBox::Yes); }, // replace it
                                   [&](QWidget* w) {
                                       auto* o = qobject_cast<TSaveOptionsDialog*>(w);
                                       ASSERT_NE(o, nullptr);
                                       proposedQuality = o->Quality->value();
                                       o->accept();
                                   }});
    ASSERT_TRUE(frame->BntSaveClick());
    EXPECT_NEAR(proposedQuality, 60, 2);
    EXPECT_EQ(f.settings.JPEGQuality, 90) << "the file's own quality kept: the setting stays";
}

TEST(EditorSaveAs, PdfKeepsTheViewAFailedWriteSaysWhyAndAutoCloseOnlyForCaptures) {
    EditorFixture f;
    QTemporaryDir dir;
    f.settings.lastSaveAsPath = dir.path() + "/";
    f.settings.AutoCloseEditor = true;
    TMainWin editor(f.context);
    editor.LoadCapture(Noisy(), 96);
    editor.show();
    TimgFrame* frame = editor.ImageFrame();

    // A folder that does not exist: the reason, then the dialog again; cancelled there.
    QString message;
    // Folder gone does not exist, so the write fails; the steps are the file dialog, the message,
    // then the file dialog again, cancelled by the empty path.
    testing_support::AnswerModals({SaveDialogAnswer(dir.filePath("gone/x.pdf")),
                                   [&](QWidget* w) {
                                       // On a loaded machine the step may meet another window
                                       // first: then the message is missing, not a crash.
                                       if (auto* box = qobject_cast<QMessageBox*>(w))
                                           message = box->text();
                                       w->close();
                                   },
                                   SaveDialogAnswer(QString())});
    // BntSaveClick returns false when nothing was written, here after the second dialog is
    // cancelled.
    EXPECT_FALSE(frame->BntSaveClick());
    EXPECT_TRUE(
        message.startsWith(QString::fromUtf8("無法儲存檔案，它可能是唯讀的或正被其他程式使用。")))
        << message.toStdString();
    EXPECT_TRUE(editor.isVisible()) << "the picture stays";

    // Only the file dialog is answered; no options dialog follows for PDF.
    testing_support::AnswerModals({SaveDialogAnswer(dir.filePath("x.pdf"))});
    ASSERT_TRUE(frame->BntSaveClick());
    EXPECT_EQ(frame->ImageEn()->image(), Noisy().convertToFormat(QImage::Format_RGB32))
        << "after PDF the view keeps the picture";
    // AutoCloseEditor is on and the picture is a capture; the close is not immediate, so the check
    // waits up to 2 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.isVisible(); }, 2000))
        << "a capture's editor closes after Save As when asked to";

    // An editor whose picture came from a file stays open after Save As, even with AutoCloseEditor
    // on.
    TMainWin opened(f.context);
    QImage(10, 10, QImage::Format_RGB32).save(dir.filePath("o.bmp"));
    ASSERT_TRUE(opened.ImageFrame()->LoadImageFile(dir.filePath("o.bmp")));
    opened.show();
    testing_support::AnswerModals({SaveDialogAnswer(dir.filePath("o2.bmp"))});
    ASSERT_TRUE(opened.ImageFrame()->BntSaveClick());
    QTest::qWait(100);
    EXPECT_TRUE(opened.isVisible()) << "an opened file's editor stays";
}

// A write into a special folder fails: the dialog that asks again opens where saving last worked,
// and a special folder listed in it (the kernel's files, which may block a read) is listed from
// the names alone, so that the dialog closes at once.
TEST(EditorSaveAs, AfterAFailedWriteTheDialogOpensWhereSavingWorkedAndNoSpecialFileIsRead) {
    if (!QFileInfo(QStringLiteral("/proc/kmsg")).exists())
        GTEST_SKIP() << "no /proc here";
    EditorFixture f;
    QTemporaryDir dir;
    f.settings.lastSaveAsPath = dir.path() + "/";
    TMainWin editor(f.context);
    editor.LoadCapture(Noisy(), 96);
    editor.show();
    // If the dialog never returns, the watchdog aborts the process after about 90 s (900 checks of
    // 100 ms), turning a hang into a failure.
    std::atomic<bool> finished = false;
    std::thread watchdog([&] {
        for (int i = 0; i < 900 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished) {
            std::fprintf(stderr, "the save dialog hung over /proc\n");
            std::abort();
        }
    });
    QString reopenedIn;
    // Writing into /proc fails; the steps close the message, then inspect the dialog that opens
    // again.
    testing_support::AnswerModals({SaveDialogAnswer(QStringLiteral("/proc/kvc-cannot.bmp")),
                                   [](QWidget* w) { w->close(); }, // the reason
                                   [&](QWidget* w) {
                                       auto* fd = qobject_cast<QFileDialog*>(w);
                                       ASSERT_NE(fd, nullptr);
                                       reopenedIn = fd->directory().absolutePath();
                                       fd->setDirectory(QStringLiteral("/proc"));
                                       // The dialog shows /proc for 1.5 s so its listing runs; if
                                       // the listing blocks, the watchdog ends the run.
                                       QTest::qWait(1500); // listed meanwhile
                                       fd->reject();
                                   }});
    EXPECT_FALSE(editor.ImageFrame()->BntSaveClick());
    // Set before join, so the watchdog loop stops at its next 100 ms check.
    finished = true;
    watchdog.join();
    // The second dialog opens in the folder of lastSaveAsPath, and the failed write leaves that
    // setting as it was.
    EXPECT_EQ(reopenedIn, QDir(dir.path()).absolutePath());
    EXPECT_EQ(f.settings.lastSaveAsPath, dir.path() + "/");
}

// A file whose name is not UTF-8 is listed by the open dialog under the name the toolkit shows
// (U+FFFD for the odd byte); chosen there, it opens.
TEST(EditorOpen, AFileWhoseNameIsNotUtf8OpensFromTheDialog) {
    EditorFixture f;
    QTemporaryDir runtime, dir;
    // Qt expects the runtime directory to have mode 0700, so the temporary one gets that mode
    // before XDG_RUNTIME_DIR points at it.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    ASSERT_TRUE(Noisy().save(dir.filePath("plain.png")));
    // The name is built from raw bytes with a single high byte that is not valid UTF-8, and rename
    // gives the file exactly those bytes on disk.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.png";
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("plain.png")).constData(), raw.constData()),
              0);
    f.settings.lastSaveAsPath = dir.path() + "/";
    TMainWin editor(f.context);
    // The dialog is answered with the shown name, not the raw bytes; the editor must still reach
    // the file on disk.
    const QString shown = QString::fromUtf8("caf\xEF\xBF\xBD.png");
    testing_support::AnswerModals({SaveDialogAnswer(dir.filePath(shown))});
    EXPECT_TRUE(editor.ImageFrame()->BntOpenClick());
    EXPECT_EQ(editor.ImageFrame()->ImageEn()->image().size(), QSize(60, 40));
    EXPECT_EQ(editor.windowTitle(), shown + QString::fromUtf8(" - Korvelant 編輯器"));
    EXPECT_EQ(f.settings.lastSaveAsPath, dir.path() + "/") << "the file's own folder";
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(EditorSizeDialogs, ResizeSelectionSizeAndCanvasFromTheirCommands) {
    EditorFixture f;
    f.settings.LastSelectionW = 640;
    f.settings.LastSelectionH = 480;
    f.settings.ExpandCanvasW = 20;
    f.settings.ExpandCanvasH = 0;
    f.settings.ExpandCanvasPos = 1;
    TMainWin editor(f.context);
    QImage big(1000, 500, QImage::Format_RGB32);
    big.fill(qRgb(40, 50, 60));
    editor.LoadCapture(big, 96);
    TimgFrame* frame = editor.ImageFrame();
    TImageView* view = frame->ImageEn();

    QString lastUse;
    testing_support::AnswerModals({[&](QWidget* w) {
        auto* d = qobject_cast<TSelectionSize*>(w);
        ASSERT_NE(d, nullptr);
        // Item 1 of StandardSize offers the last-used size taken from LastSelectionW and
        // LastSelectionH, 640x480 here.
        lastUse = d->fields.StandardSize->itemText(1);
        d->fields.PixelWidth->setValue(200);
        d->fields.PixelHeight->setValue(100);
        d->accept();
    }});
    Trigger(frame, EditorCommand::SelectionSize);
    EXPECT_EQ(lastUse, "640 x 480 (Last Use)");
    // The new 200x100 box is centred in 1000x500: left (1000 - 200) / 2 = 400, top (500 - 100) / 2
    // = 200.
    EXPECT_EQ(view->selectionBox(), QRect(400, 200, 200, 100));
    EXPECT_EQ(f.settings.LastSelectionW, 200);

    int coupled = 0;
    testing_support::AnswerModals({[&](QWidget* w) {
        auto* d = qobject_cast<TResizeImage*>(w);
        ASSERT_NE(d, nullptr);
        d->fields.PixelWidth->setValue(400);
        // The height is read after the width changes; 400 of 1000 wide keeps 1000:500, so the
        // height moves to 200.
        coupled = d->fields.PixelHeight->value();
        d->accept();
    }});
    Trigger(frame, EditorCommand::Resize);
    EXPECT_EQ(coupled, 200) << "the aspect is kept";
    EXPECT_EQ(view->image().size(), QSize(400, 200));
    // The centre pixel of the resized picture keeps the solid colour.
    EXPECT_EQ(view->image().pixel(200, 100), qRgb(40, 50, 60));

    // The background is picked on the screen through the program's colour picker.
    f.services.pickScreenColour = [] { return std::optional<QRgb>(qRgb(255, 0, 0)); };
    testing_support::AnswerModals({[&](QWidget* w) {
        auto* d = qobject_cast<TExpandCanvas*>(w);
        ASSERT_NE(d, nullptr);
        // ExpandCanvasW 20 and ExpandCanvasH 0 on the 400x200 picture give 420x200.
        EXPECT_EQ(d->SizeLabel->text(), "420 x 200") << "the new canvas read-out";
        ASSERT_NE(d->SpeedButton10, nullptr);
        // Clicking this button takes the colour from the pickScreenColour service set above.
        d->SpeedButton10->click();
        d->accept();
    }});
    Trigger(frame, EditorCommand::ExpandCanvas);
    EXPECT_EQ(view->image().size(), QSize(420, 200));
    // With ExpandCanvasPos 1 the 20 added columns are x 400..419, so x = 410 is new area while
    // (0,0) keeps the old colour.
    EXPECT_EQ(view->image().pixel(410, 10), qRgb(255, 0, 0)) << "new area on the right";
    EXPECT_EQ(view->image().pixel(0, 0), qRgb(40, 50, 60));
    EXPECT_EQ(f.settings.ExpandCanvasColor, 0x0000FF) << "red, stored as 0x00BBGGRR";
    EXPECT_EQ(view->undo().UndoCount(), 2) << "resize and canvas: one snapshot each";
}

TEST(EditorSizeDialogs, FieldsHoldEveryPictureSizeAndTypedTextIsCheckedOnOk) {
    EditorFixture f;
    f.settings.ExpandCanvasW = 20;
    f.settings.ExpandCanvasH = 0;
    TMainWin editor(f.context);
    // 12000 rows checks that the dialogs' fields can hold a height this large without clamping it.
    QImage tall(1000, 12000, QImage::Format_RGB32); // as a long scrolling capture
    tall.fill(qRgb(40, 50, 60));
    editor.LoadCapture(tall, 96);
    TimgFrame* frame = editor.ImageFrame();
    TImageView* view = frame->ImageEn();
    // Clicks the BntOK button with the mouse, so whatever OK checks runs as it does for a user.
    auto clickOk = [](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("BntOK"), Qt::LeftButton);
    };
    // Select all, delete, then type, so the field ends up with exactly the keys given.
    auto type = [](QSpinBox* field, const QString& text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    };

    // OK on the untouched dialogs leaves the picture as it is.
    int shownHeight = 0;
    // The untouched Resize dialog shows the full 12000 height, and OK with unchanged values leaves
    // the picture as it is.
    testing_support::AnswerModals({[&](QWidget* w) {
        shownHeight = qobject_cast<TResizeImage*>(w)->fields.PixelHeight->value();
        clickOk(w);
    }});
    Trigger(frame, EditorCommand::Resize);
    EXPECT_EQ(shownHeight, 12000);

    testing_support::AnswerModals({clickOk});
    Trigger(frame, EditorCommand::CanvasSize);
    EXPECT_EQ(view->image().size(), QSize(1000, 12000));

    // Text that is no number is refused by name; empty fields count as 0.
    QString said;
    testing_support::AnswerModals(
        {[&](QWidget* w) {
             type(qobject_cast<TExpandCanvas*>(w)->fields.PixelWidth, "abc");
             // Clicked once this step is over: the message it opens is the next step's.
             QTimer::singleShot(0, w, [w, clickOk] { clickOk(w); });
         },
         [&](QWidget* w) {
             // If another window turns up first, the text stays empty, so the comparison fails
             // instead of crashing.
             said = qobject_cast<QMessageBox*>(w) ? qobject_cast<QMessageBox*>(w)->text() : "";
             qobject_cast<QDialog*>(w)->accept();
         },
         [&](QWidget* w) {
             auto* d = qobject_cast<TExpandCanvas*>(w);
             ASSERT_NE(d, nullptr) << "the dialog stays open after the message";
             // Both fields emptied count as 0, so OK adds nothing to the picture.
             type(d->fields.PixelWidth, "");
             type(d->fields.PixelHeight, "");
             clickOk(w);
         }});
    Trigger(frame, EditorCommand::ExpandCanvas);
    EXPECT_EQ(said, QString::fromUtf8("無效的寬度!"));
    EXPECT_EQ(view->image().size(), QSize(1000, 12000));
    // ExpandCanvasW drops from 20 to 0: the values accepted on OK are stored even though the
    // picture keeps its size.
    EXPECT_EQ(f.settings.ExpandCanvasW, 0);
}

TEST(EditorCommands, ButtonBarFollowsTheSelectionAndTheClipboardZoomToSelectionFillsTheView) {
    EditorFixture f;
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    editor.resize(800, 600);
    editor.show();
    TimgFrame* frame = editor.ImageFrame();
    TImageView* view = frame->ImageEn();
    // The clipboard is cleared and events processed, so paste starts disabled.
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    // The Edit menu, opened, shows crop and paste as the button bar does.
    QMenu* edit = nullptr;
    for (QAction* a : editor.findChild<QMenuBar*>()->actions())
        if (a->text() == QString::fromUtf8("編輯"))
            edit = a->menu();
    ASSERT_NE(edit, nullptr);
    // The menu is opened before the action is read, because opening it updates crop and paste; the
    // menu is hidden again at once.
    const auto enabledInMenu = [&](EditorCommand command) {
        edit->popup(QPoint(0, 0));
        const bool on = frame->action(command)->isEnabled();
        edit->hide();
        return on;
    };
    EXPECT_FALSE(frame->action(EditorCommand::BntPaste)->isEnabled());
    EXPECT_FALSE(frame->action(EditorCommand::BntCrop)->isEnabled());
    EXPECT_FALSE(enabledInMenu(EditorCommand::PasteQuiet));
    EXPECT_FALSE(enabledInMenu(EditorCommand::Crop));
    EXPECT_TRUE(frame->action(EditorCommand::Crop)->isEnabled())
        << "closed, X still says why it cannot crop";
    QImage other(3, 3, QImage::Format_RGB32);
    other.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(other); // as another program would offer it
    // The clipboard's change is noticed through the event loop, so the check waits up to 2 s.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return frame->action(EditorCommand::BntPaste)->isEnabled(); }, 2000));
    EXPECT_TRUE(enabledInMenu(EditorCommand::PasteQuiet));
    // A selection enables crop and cut on the bar and crop in the opened menu.
    view->selectRect(QRect(10, 5, 10, 5));
    EXPECT_TRUE(frame->action(EditorCommand::BntCrop)->isEnabled());
    EXPECT_TRUE(frame->action(EditorCommand::BntCut)->isEnabled());
    EXPECT_TRUE(enabledInMenu(EditorCommand::Crop));

    view->selectRect(QRect(0, 0, 40, 20));
    Trigger(frame, EditorCommand::ZoomToSelection);
    EXPECT_FALSE(view->hasSelection()) << "the selection goes";
    // A 40x20 selection fills the view at 100 times the smaller of width/40 and height/20; a
    // 760x500 viewport would give min(19, 25) = 1900 %.
    const double expected =
        100.0 * std::min(view->viewport()->width() / 40.0, view->viewport()->height() / 20.0);
    EXPECT_NEAR(view->zoom(), expected, 0.01);
    // Zooming to the selection removes it, so crop on the bar turns off again.
    EXPECT_FALSE(frame->action(EditorCommand::BntCrop)->isEnabled());
}

TEST(EditorSaveAs, SaveSelectionAsWritesTheBoxWithWhiteOutsideTheOutline) {
    EditorFixture f;
    QTemporaryDir dir;
    // With part## and AutoSerial 7 the name is part07, and the serial advances to 8 once the
    // selection is saved.
    f.settings.FilenameTemplate = "part##";
    f.settings.AutoSerial = 7;
    f.settings.NewImageSaveFormat = ".bmp";
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    QPainterPath ellipse;
    // The ellipse is inscribed in the 20x10 block: the corner (0,0) lies outside it and the centre
    // (10,5) inside.
    ellipse.addEllipse(QRectF(0, 0, 20, 10));
    frame->ImageEn()->setSelection(ellipse);
    QString proposed;
    testing_support::AnswerModals({SaveDialogAnswer(dir.filePath("sel.bmp"), &proposed)});
    Trigger(frame, EditorCommand::SaveSelectionAs);
    EXPECT_EQ(proposed, "part07.bmp") << "the template's name, without a folder";
    EXPECT_EQ(f.settings.AutoSerial, 8);
    const QImage part(dir.filePath("sel.bmp"));
    ASSERT_EQ(part.size(), QSize(20, 10));
    EXPECT_EQ(part.pixel(0, 0), qRgb(255, 255, 255)) << "outside the ellipse";
    EXPECT_EQ(part.pixel(10, 5), qRgb(200, 100, 50));
    EXPECT_EQ(frame->ImageEn()->image().size(), QSize(40, 20)) << "the editor keeps its picture";
}

TEST(EditorCommands, TheButtonBarAndTheContextMenusNameTheirCommandsAsTheirOwn) {
    EditorFixture f;
    // The caption and edge services are offered, each returning false, so that their buttons can
    // appear on the bar.
    f.services.stampCaption = [](QImage&) { return false; };
    f.services.edgeEffects = [](QImage&, CaptureShapeState&) { return false; };
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    QStringList bar, withoutIcon;
    // Collects every toolbar action's text, and every non-separator action whose widget is not a
    // QToolButton with an icon.
    for (QToolBar* b : frame->findChildren<QToolBar*>())
        for (QAction* a : b->actions()) {
            bar << a->text();
            // Every button shows an icon above its caption (a drop-down button is a widget).
            QWidget* shown = b->widgetForAction(a);
            auto* button = qobject_cast<QToolButton*>(shown);
            if (!a->isSeparator() && (!button || button->icon().isNull()))
                withoutIcon << (button ? button->text() : a->text());
        }
    EXPECT_TRUE(withoutIcon.isEmpty()) << withoutIcon.join('|').toStdString();
    EXPECT_TRUE(bar.contains(QString::fromUtf8("繪畫"))) << bar.join('|').toStdString();
    EXPECT_TRUE(bar.contains(QString::fromUtf8("邊緣"))) << bar.join('|').toStdString();
    EXPECT_TRUE(frame->action(EditorCommand::BntDraw)->font().bold());
    struct Case {
        EditorCommand command;
        const char* text;
        QKeySequence key;
    } cases[] = {
        {EditorCommand::PopSaveSelectionAs, "選區另存為...", {}},
        {EditorCommand::PopSelectNone, "取消選取", {}},
        {EditorCommand::PopExpandCanvas, "擴大畫布",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)},
        {EditorCommand::PopText, "繪畫", QKeySequence(Qt::Key_T)},
    };
    // Each context-menu action must carry the listed text, the listed shortcut (empty for none)
    // and an objectName equal to its command's name.
    for (const Case& c : cases) {
        QAction* a = frame->action(c.command);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.text)) << Name(c.command);
        EXPECT_EQ(a->shortcut(), c.key) << Name(c.command);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(Name(c.command)))
            << "the action carries its command's name";
    }
    // Ctrl+Shift+U opens the canvas dialog in expand mode without the menu open.
    editor.show();
    // The window must be exposed before a key click can reach the view and fire the shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QString opened;
    testing_support::AnswerModals({[&](QWidget* w) {
        opened = w->windowTitle();
        w->close();
    }});
    QTest::keyClick(frame->ImageEn(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    // The dialog is identified by its title; the wait covers delivery of the shortcut through the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
    EXPECT_EQ(opened, QString::fromUtf8("擴大畫布"));
}

TEST(EditorCommands, HelpAndAboutOpenTheProgramsWindows) {
    EditorFixture f;
    int help = 0, about = 0;
    // Counting calls shows that each command calls its service exactly once.
    f.services.openHelp = [&] { ++help; };
    f.services.openAbout = [&] { ++about; };
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    EXPECT_EQ(frame->action(EditorCommand::Help)->shortcut(), QKeySequence(Qt::Key_F1));
    Trigger(frame, EditorCommand::Help);
    Trigger(frame, EditorCommand::About);
    EXPECT_EQ(help, 1);
    EXPECT_EQ(about, 1);
}

TEST(EditorCommands, SettingsOpensTheProgramsSettingsWindowWhileMarkedModal) {
    EditorFixture f;
    {
        TMainWin editor(f.context);
        // With openSettings unset the service is not offered, and the action is disabled.
        EXPECT_FALSE(editor.ImageFrame()->action(EditorCommand::Settings)->isEnabled())
            << "without a settings window to open";
    }
    bool modalWhileOpen = false;
    TMainWin* shown = nullptr;
    // The callback reads ModalDialogActive during the call: true while the service runs, false
    // once the command returns.
    f.services.openSettings = [&] { modalWhileOpen = shown && shown->ModalDialogActive; };
    TMainWin editor(f.context);
    shown = &editor;
    Trigger(editor.ImageFrame(), EditorCommand::Settings);
    EXPECT_TRUE(modalWhileOpen);
    EXPECT_FALSE(editor.ModalDialogActive);
    EXPECT_EQ(editor.ImageFrame()->action(EditorCommand::Settings)->shortcut(),
              QKeySequence(Qt::Key_F12));
}

TEST(EditorCommands, CaptionStampsThroughTheProgramAsOneUndoStep) {
    EditorFixture f;
    int asked = 0;
    bool confirm = false;
    // copy with y = -10 and height + 10 adds 10 rows above, so a confirmed stamp turns 40x20 into
    // 40x30; the return value says whether it was confirmed.
    f.services.stampCaption = [&](QImage& picture) {
        ++asked;
        if (confirm)
            picture = picture.copy(0, -10, picture.width(), picture.height() + 10);
        return confirm;
    };
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    Trigger(frame, EditorCommand::Caption);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(frame->ImageEn()->image().size(), QSize(40, 20)) << "cancelled: nothing changes";
    EXPECT_FALSE(frame->ImageEn()->undo().CanUndo());
    confirm = true;
    // BntText goes through the same service: with confirm set, the picture grows to 40x30 and one
    // undo step appears.
    Trigger(frame, EditorCommand::BntText);
    EXPECT_EQ(frame->ImageEn()->image().size(), QSize(40, 30));
    EXPECT_TRUE(frame->ImageEn()->undo().CanUndo());
    EXPECT_EQ(frame->action(EditorCommand::Caption)->shortcut(), QKeySequence(Qt::Key_N));
}

TEST(EditorCommands, EdgeEffectsThroughTheProgramAsOneUndoStep) {
    EditorFixture f;
    bool apply = false;
    f.services.edgeEffects = [&](QImage& picture, CaptureShapeState&) {
        if (apply)
            picture = picture.copy(-10, -10, picture.width() + 21, picture.height() + 21);
        return apply;
    };
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    Trigger(frame, EditorCommand::Edge);
    EXPECT_FALSE(frame->ImageEn()->undo().CanUndo()) << "nothing to apply: nothing changes";
    apply = true;
    Trigger(frame, EditorCommand::Edge);
    EXPECT_EQ(frame->ImageEn()->image().size(), QSize(61, 41));
    EXPECT_TRUE(frame->ImageEn()->undo().CanUndo());
    EXPECT_EQ(frame->action(EditorCommand::Edge)->shortcut(), QKeySequence(Qt::Key_G));
}

TEST(EditorCommands, HoldingThePreviewShowsTheResultAndLettingGoKeepsTheDialogAndItsValues) {
    EditorFixture f;
    f.settings.BCGKeepSettings = false;
    TMainWin editor(f.context);
    editor.show();
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    const QRgb before = frame->ImageEn()->image().pixel(0, 0);
    bool hiddenWhileHeld = false, stillRunning = false, shownAgain = false;
    QRgb held = 0;
    AdjustValues kept;
    testing_support::AnswerModals({[&](QWidget* w) {
        auto* dialog = qobject_cast<TAdjustColor*>(w);
        // The values are set inside the handler, before the preview is pressed, so the held
        // preview shows them.
        dialog->setValues({60, 0, 100});
        // Pressed and let go as a user does, each after the step that set the values.
        QTimer::singleShot(0, dialog,
                           [dialog] { QTest::mousePress(dialog->BntPreview, Qt::LeftButton); });
        // Runs 200 ms later with the button still held. It samples the hidden state and the shown
        // pixel, releases over the editor, checks that the dialog is still the active modal and
        // visible with its values, then cancels.
        QTimer::singleShot(200, &editor, [&, dialog] {
            hiddenWhileHeld = !dialog->isVisible() && dialog->previewing();
            held = frame->ImageEn()->image().pixel(0, 0);
            QTest::mouseRelease(&editor, Qt::LeftButton);
            stillRunning = QApplication::activeModalWidget() == dialog;
            shownAgain = dialog->isVisible();
            kept = dialog->values();
            QTest::mouseClick(dialog->BntCancel, Qt::LeftButton);
        });
    }});
    Trigger(frame, EditorCommand::BCG);
    EXPECT_TRUE(hiddenWhileHeld) << "the dialog is out of the way while the button is held";
    EXPECT_GT(qRed(held), qRed(before)) << "the editor shows the brighter picture";
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(stillRunning) << "letting go must not end the dialog";
    EXPECT_EQ(kept, (AdjustValues{60, 0, 100}));
    EXPECT_EQ(frame->ImageEn()->image().pixel(0, 0), before) << "cancelled: the picture as it was";
}

TEST(EditorCommands, ColourDialogsChangeThePictureOrItsSelectionAsOneUndoStep) {
    EditorFixture f;
    f.settings.RGBKeepSettings = false;
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    TimgFrame* frame = editor.ImageFrame();
    testing_support::AnswerModals({[](QWidget* w) {
        auto* dialog = qobject_cast<TAdjustColor*>(w);
        // With {0, 0, 40} pixel (0,0) goes from qRgb(200,100,50) to qRgb(200,100,90): 40 is added
        // to blue only.
        dialog->setValues({0, 0, 40});
        dialog->BntOKClick();
    }});
    Trigger(frame, EditorCommand::RGB);
    EXPECT_EQ(frame->ImageEn()->image().pixel(0, 0), qRgb(200, 100, 90));
    EXPECT_TRUE(frame->ImageEn()->undo().CanUndo());
    // Closing the SharpenBlur dialog counts as cancelling, so the picture keeps the RGB result.
    testing_support::AnswerModals({[](QWidget* w) { w->close(); }});
    Trigger(frame, EditorCommand::SharpenBlur);
    EXPECT_EQ(frame->ImageEn()->image().pixel(0, 0), qRgb(200, 100, 90)) << "cancelled";
    EXPECT_EQ(frame->action(EditorCommand::BCG)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
}

// Keys still queued when Alt+S opens the save dialog are dropped, not typed into it afterwards;
// the editor brought forward under one of its dialogs puts the dialog back in front.
TEST(EditorWindow, AltSDropsQueuedKeysAndADialogStaysInFrontOfTheEditor) {
    EditorFixture f;
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.activateWindow();
    TImageView* view = editor.ImageFrame()->ImageEn();
    editor.ImageFrame()->action(EditorCommand::SelectAll)->trigger();
    QStringList typed;
    // Records the text of every key press that reaches the view; returning false lets each event
    // go on.
    struct KeyLog : QObject {
        QStringList& log;
        explicit KeyLog(QStringList& l) : log(l) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                log << static_cast<QKeyEvent*>(e)->text();
            return false;
        }
    } keyLog(typed);
    view->installEventFilter(&keyLog);
    bool asked = false;
    testing_support::AnswerModals({[&](QWidget* w) {
        asked = true;
        static_cast<QDialog*>(w)->reject();
    }});
    // Posted, so the x is still queued when Alt+S is sent directly and opens the save dialog.
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, {}, "x"));
    QTest::keyClick(view, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 3000));
    // Delivers whatever is left in the queue; the x must have been dropped, not typed now.
    QCoreApplication::processEvents();
    EXPECT_FALSE(typed.contains("x")) << typed.join('|').toStdString();

    bool inFront = false;
    testing_support::AnswerModals({[&](QWidget* w) {
        // Bringing the editor forward while its dialog is up must give activation back to the
        // dialog within 2 s.
        editor.activateWindow();
        inFront = QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 2000);
        static_cast<QDialog*>(w)->reject();
    }});
    editor.ImageFrame()->action(EditorCommand::BCG)->trigger();
    EXPECT_TRUE(inFront);
}

// Every command that opens a dialog marks the editor while the dialog is up.
TEST(EditorWindow, DialogCommandsMarkTheEditorWhileTheirDialogIsUp) {
    EditorFixture f;
    TMainWin editor(f.context);
    editor.LoadCapture(Quadrants(), 96);
    // Select All first, so the commands that need a selection open their dialogs.
    editor.ImageFrame()->action(EditorCommand::SelectAll)->trigger();
    using C = EditorCommand;
    for (C command : {C::Open, C::SaveAs, C::SaveSelectionAs, C::PopSaveSelectionAs,
                      C::SelectionSize, C::Resize, C::CanvasSize, C::ExpandCanvas, C::BCG}) {
        bool opened = false, marked = false;
        testing_support::AnswerModals({[&](QWidget* w) {
            opened = true;
            // Read while the dialog is up; the check after the loop body expects the mark cleared
            // once the dialog is rejected.
            marked = editor.ModalDialogActive;
            static_cast<QDialog*>(w)->reject();
        }});
        editor.ImageFrame()->action(command)->trigger();
        EXPECT_TRUE(opened) << Name(command);
        EXPECT_TRUE(marked) << Name(command);
        EXPECT_FALSE(editor.ModalDialogActive) << Name(command);
    }
}
