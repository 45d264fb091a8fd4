#include "editor/main_win.h"
#include "platform/sim/sim_desktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "modal_answers.h"

using namespace kvc;

namespace {

struct EditorFixture {
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform("editor-test");
    TProgramSettings settings;
    bool regionCleared = false;
    EditorContext context{settings, *platform, QRect(0, 0, 1920, 1080),
                          [this] { regionCleared = true; }};
};

void Press(QWidget* box, QMessageBox::StandardButton which) {
    auto* mb = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(mb, nullptr);
    mb->button(which)->click();
}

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
    editor.ImageFrame()->ImageEn()->undo().Save(Picture()); // as any change does

    // Yes, then cancel the Save As dialog: the editor stays open.
    bool sawQuestion = false;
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

TEST(EditorWindow, YesWritesTheFileThenCloses) {
    EditorFixture f;
    QTemporaryDir dir;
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
                                       QMetaObject::invokeMethod(fd, "accept");
                                   }});
    editor.close();
    QTest::qWait(50);
    EXPECT_FALSE(editor.isVisible());
    const QStringList written = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QImage back(dir.filePath(written.first()));
    ASSERT_EQ(back.size(), QSize(64, 48));
    EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 120, 0.1);
    EXPECT_EQ(f.settings.lastSaveAsPath, dir.path() + "/");
}

TEST(EditorWindow, LoadImageFileAndStatusBar) {
    EditorFixture f;
    QTemporaryDir dir;
    Picture().save(dir.filePath("a.png"));
    {
        QFile junk(dir.filePath("junk.png"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("\x89PNG\r\n\x1a\n not really a picture");
    }
    TMainWin editor(f.context);
    TimgFrame* frame = editor.ImageFrame();
    frame->ImageEn()->undo().Save(Picture());
    ASSERT_TRUE(frame->LoadImageFile(dir.filePath("a.png")));
    EXPECT_TRUE(frame->OpenedFromFile);
    EXPECT_FALSE(frame->ImageEn()->undo().CanUndo()) << "a freshly opened file is unmodified";
    EXPECT_TRUE(f.regionCleared);
    EXPECT_EQ(editor.windowTitle(), "a.png - Korvelant 編輯器");
    EXPECT_EQ(f.settings.lastSaveAsPath, dir.path() + "/");
    const auto labels = frame->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels)
        texts << l->text();
    EXPECT_TRUE(texts.contains("大小: 64 x 48"));
    EXPECT_TRUE(texts.contains("縮放: 100%"));

    EXPECT_FALSE(frame->LoadImageFile(dir.filePath("junk.png")));
    EXPECT_TRUE(frame->ImageEn()->image().isNull());
}

TEST(EditorWindow, BadSelectModeIsCorrected) {
    EditorFixture f;
    f.settings.SelectMode = 7;
    TMainWin editor(f.context);
    EXPECT_EQ(f.settings.SelectMode, 1);
    EXPECT_EQ(editor.ImageFrame()->ImageEn()->selectMode(), SelectMode::Rectangle);
}

TEST(EditorWindow, DialogsCentreOnTheEditorsMonitor) {
    EditorFixture f;
    f.desktop.monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QWidget dialog;
    SetClientSize(&dialog, 300, 201);
    EXPECT_EQ(dialog.size(), QSize(300, 201));
    {
        TMainWin editor(f.context);
        editor.setGeometry(2100, 100, 800, 600);
        CenterOnEditorMonitor(&dialog, *f.platform);
        EXPECT_EQ(dialog.pos(), QPoint(1920 + 490, 412)) << "(1024 - 201) / 2 rounds to 412";
    }
    dialog.move(5, 6);
    CenterOnEditorMonitor(&dialog, *f.platform);
    EXPECT_EQ(dialog.pos(), QPoint(5, 6)) << "no editor: left where it is";
}
