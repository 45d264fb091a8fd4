// The editor's commands in the real program, driven with XTest as a user drives them.
#include "pattern_window.h"
#include "program_driver.h"
#include "x_server.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::xtest;

TEST(EditorCommandsByKeyboard, RotateUndoFlipAndCopyGiveTheChangedPicture) {
    XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 12, 77));
    const QString file = dir.filePath("turn.png");
    ASSERT_TRUE(picture.save(file));

    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"open", file});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("turn.png - Korvelant 編輯器")));
    QThread::msleep(300);
    // R turns the picture clockwise; Ctrl+C copies all of it.
    ASSERT_TRUE(XDoTool(server, {"key", "r", "ctrl+c"}));
    QImage copied;
    ASSERT_TRUE(WaitFor([&] { return (copied = ClipboardImage(server)).size() == QSize(20, 40); }))
        << "the clipboard holds the turned picture";
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) // clockwise: (x, y) of the result is (y, 19 - x) before
            wrong += (copied.pixel(x, y) & 0xFFFFFF) != (picture.pixel(y, 19 - x) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
    // Ctrl+Z takes the turn back; H flips; copied again.
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+z", "h", "ctrl+c"}));
    ASSERT_TRUE(WaitFor([&] {
        copied = ClipboardImage(server);
        return copied.size() == QSize(40, 20) &&
               (copied.pixel(0, 0) & 0xFFFFFF) == (picture.pixel(39, 0) & 0xFFFFFF);
    })) << "undone and flipped";

    // Ctrl+R opens the resize dialog with the focus in the width; 20 keeps the aspect.
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+r"}));
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("調整大小")));
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+a"}));
    ASSERT_TRUE(XDoTool(server, {"type", "20"}));
    ASSERT_TRUE(XDoTool(server, {"key", "Return"}));
    // No window manager hands the focus back to the editor here: the test gives it, as a
    // click would.
    ASSERT_TRUE(WaitFor([&] { return !WindowShown(server, QString::fromUtf8("調整大小"), 100); }));
    ASSERT_TRUE(XDoTool(server, {"search", "--name",
                                 QString::fromUtf8("turn.png - Korvelant 編輯器"), "windowfocus"}));
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+c"}));
    ASSERT_TRUE(WaitFor([&] { return ClipboardImage(server).size() == QSize(20, 10); }))
        << "resized to 20 x 10";
    run.kill();
    run.waitForFinished();
}
