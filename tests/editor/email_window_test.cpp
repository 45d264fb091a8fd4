// The e-mail dialog with the simulated desktop's mail hand-over: the stored format, names that
// are refused, the attachment written in the private folder and handed over, and a hand-over
// that fails.
#include "editor/forms/email_window.h"

#include "imaging/image_io.h"
#include "modal_answers.h"
#include "platform/sim/sim_desktop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

// The simulated desktop records each mail handed over and can be told to fail; the platform
// created from it supplies the shell the dialog sends through. The temporary folder is the
// dialog's folder, and the attachment goes into its Email subfolder.
struct MailFixture {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform();
    TProgramSettings settings{96};
    QImage picture{120, 80, QImage::Format_RGB32};
    MailFixture() { picture.fill(qRgb(10, 200, 30)); }
    // Ends in a slash because the dialog is given a folder prefix for joining file names.
    QString folder() const { return dir.path() + "/"; }
};

// Answers the next message box, recording its text.
QString* AnswerNextBox() {
    // Static so that the returned pointer outlives the call and the caller can read what the
    // callback stored; each call clears the previous text. Only a message box's text is recorded,
    // but any modal is closed.
    static QString text;
    text.clear();
    testing_support::AnswerModals({[](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            text = box->text();
        w->close();
    }});
    return &text;
}

} // namespace

TEST(EmailWindow, AStoredFormatOutOfRangeOpensWithPngAndTheChoicesAreKept) {
    MailFixture f;
    // An out-of-range stored format opens with PNG, and the attachment starts with the PNG
    // signature.
    f.settings.EmailFormat = 9;
    f.settings.FilenameTemplate = "shot";
    TEmailWindow dialog(f.settings, f.picture, 96, f.folder(), *f.platform->shell);
    EXPECT_EQ(dialog.FormatList->currentText(), "PNG");
    EXPECT_EQ(dialog.Filename->text(), "shot.png");
    EXPECT_TRUE(dialog.attachment().startsWith("\x89PNG"));
    EXPECT_TRUE(dialog.Filesize->text().endsWith("KB"));
    // Choosing index 2 renames the file to .jpg, encodes the attachment as JPEG and changes the
    // label beside the value field.
    dialog.FormatList->setCurrentIndex(2);
    EXPECT_EQ(dialog.Filename->text(), "shot.jpg");
    EXPECT_TRUE(dialog.attachment().startsWith("\xff\xd8"));
    EXPECT_EQ(dialog.Label3->text(), QString::fromUtf8("品質 :"));
    // The chosen format is written back to the settings even when the dialog is rejected.
    dialog.reject();
    EXPECT_EQ(f.settings.EmailFormat, 2) << "kept on cancel too";
}

TEST(EmailWindow, NamesThatLeaveTheFolderAreRefused) {
    MailFixture f;
    // A file the attachment must never replace.
    QFile precious(f.dir.filePath("kvc.db"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("settings");
    precious.close();
    // A blank name, a name climbing out of the folder, one with a subfolder, and ".." must each be
    // refused with the same message.
    for (const char* name : {"   ", "../kvc.db", "sub/x.png", ".."}) {
        TEmailWindow dialog(f.settings, f.picture, 96, f.folder(), *f.platform->shell);
        dialog.Filename->setText(QString::fromUtf8(name));
        // Set up before the click because the refusal box is modal and would otherwise block the
        // test.
        QString* shown = AnswerNextBox();
        EXPECT_FALSE(dialog.BntSendClick()) << name;
        EXPECT_EQ(*shown, QString::fromUtf8("無效的檔案名")) << name;
    }
    EXPECT_TRUE(f.desktop.sentMail.isEmpty());
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "settings");
}

TEST(EmailWindow, TheAttachmentIsHandedOverOrRemovedWhenTheHandOverFails) {
    MailFixture f;
    {
        TEmailWindow dialog(f.settings, f.picture, 96, f.folder(), *f.platform->shell);
        // Index 1 is GIF; the long name checks that the file name is kept at its full length.
        dialog.FormatList->setCurrentIndex(1); // GIF
        dialog.Filename->setText("a long name with spaces and more than enough characters to "
                                 "show that no fixed-size copy cuts it short.gif");
        // The braces end the dialog before the checks, showing that the attachment outlives it.
        EXPECT_TRUE(dialog.BntSendClick());
    }
    ASSERT_EQ(f.desktop.sentMail.size(), 1);
    const QStringList attachments = f.desktop.sentMail.first().attachments;
    ASSERT_EQ(attachments.size(), 1);
    // The attachment is expected in the Email subfolder of the given folder.
    EXPECT_EQ(QFileInfo(attachments.first()).absolutePath(),
              QDir(f.dir.filePath("Email")).absolutePath());
    QFile sent(attachments.first());
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly)) << "kept for the mail program to read";
    EXPECT_EQ(imaging::ReadImage(sent.readAll()).size(), QSize(120, 80));

    // The hand-over fails at the start: the click returns false, shows the error, and removes the
    // attachment it wrote.
    f.desktop.mailCannotStart = true; // no tool to reach a mail program
    TEmailWindow failing(f.settings, f.picture, 96, f.folder(), *f.platform->shell);
    failing.Filename->setText("second.png");
    QString* shown = AnswerNextBox();
    EXPECT_FALSE(failing.BntSendClick());
    EXPECT_EQ(*shown, QString::fromUtf8("傳送圖像時發生錯誤: 不支援"));
    EXPECT_FALSE(QFile::exists(f.dir.filePath("Email/second.png")));
}

TEST(EmailWindow, AHandOverThatEndsInAnErrorIsSaidLaterWithoutBlockingAndKeepsTheAttachment) {
    MailFixture f;
    // Here the hand-over starts and reports its error only later, so the click returns true at
    // once.
    f.desktop.mailStatus = 3; // the hand-over found no mail program, once it ran
    {
        TEmailWindow dialog(f.settings, f.picture, 96, f.folder(), *f.platform->shell);
        dialog.Filename->setText("third.png");
        EXPECT_TRUE(dialog.BntSendClick()) << "nothing waited for the hand-over";
    }
    QMessageBox* box = nullptr;
    // The error box appears asynchronously, so the visible top-level widgets are polled until a
    // message box shows.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->text(), QString::fromUtf8("傳送圖像時發生錯誤: 不支援"));
    // The box must be non-modal, and the attachment stays because the mail program may still be
    // reading it.
    EXPECT_FALSE(box->isModal()) << "the error must not hold the program";
    EXPECT_TRUE(QFile::exists(f.dir.filePath("Email/third.png")))
        << "the mail program may still read it";
    box->close();
}

TEST(EmailWindow, APictureThatCannotBeEncodedIsNeverSent) {
    MailFixture f;
    // A null picture cannot be encoded, so the send fails with a message and no file or mail is
    // produced.
    TEmailWindow dialog(f.settings, QImage(), 96, f.folder(), *f.platform->shell);
    dialog.Filename->setText("empty.png");
    QString* shown = AnswerNextBox();
    EXPECT_FALSE(dialog.BntSendClick());
    EXPECT_EQ(*shown, QString::fromUtf8("準備附件失敗"));
    EXPECT_TRUE(f.desktop.sentMail.isEmpty());
    EXPECT_FALSE(QFile::exists(f.dir.filePath("Email/empty.png")));
}

TEST(EmailWindow, ThePreviewScrollsAHundredPixelsAWheelNotchAndIsDraggedWithTheHand) {
    MailFixture f;
    // With BMP the preview is the 2000x1500 picture itself, larger than the view, hence the open
    // hand.
    f.settings.EmailFormat = 0; // BMP: the preview is the picture itself
    QImage big(2000, 1500, QImage::Format_RGB32);
    big.fill(qRgb(30, 60, 90));
    TEmailWindow dialog(f.settings, big, 96, f.folder(), *f.platform->shell);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EmailPreview* preview = dialog.Preview;
    QWidget* shown = dialog.ImageEnView1;
    EXPECT_EQ(shown->cursor().shape(), Qt::OpenHandCursor) << "larger than the view";

    const QPoint at(100, 100);
    // One wheel notch down (-120) is expected to scroll the preview by 100 pixels.
    QWheelEvent down(at, shown->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown, &down);
    EXPECT_EQ(preview->verticalScrollBar()->value(), 100);

    QTest::mousePress(shown, Qt::LeftButton, {}, at);
    EXPECT_EQ(shown->cursor().shape(), Qt::ClosedHandCursor);
    // Dragging 30 left and 40 up scrolls by the same amounts: 0 + 30 across, and 100 + 40 = 140
    // down.
    QMouseEvent move(QEvent::MouseMove, at - QPoint(30, 40),
                     shown->mapToGlobal(at - QPoint(30, 40)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(shown, &move);
    QTest::mouseRelease(shown, Qt::LeftButton, {}, at - QPoint(30, 40));
    EXPECT_EQ(preview->horizontalScrollBar()->value(), 30);
    EXPECT_EQ(preview->verticalScrollBar()->value(), 140);
    EXPECT_EQ(shown->cursor().shape(), Qt::OpenHandCursor);

    // A picture that fits shows the plain pointer.
    preview->setPicture(QImage(40, 30, QImage::Format_RGB32));
    EXPECT_EQ(shown->cursor().shape(), Qt::ArrowCursor);
    dialog.reject();
}
