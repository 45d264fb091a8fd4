// The scrolling capture of the real program on a private X server: a window of ours with a
// known picture taller (or wider) than itself is pointed at and clicked, and the capture
// written by the command line must be that picture, pixel for pixel.
#include "program_driver.h"
#include "test_pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::xtest;

namespace {

const QString kProbe = QStringLiteral(KVC_SCROLL_PROBE_PATH);
const QString kOverlayTitle = QString::fromUtf8("擷取捲動視窗");

} // namespace

TEST(ScrollingCapture, OurScrollableWindowComesOutWholeAndExact) {
    struct Case {
        const char* name;
        QRect window;
        QSize content;
    } cases[] = {
        {"taller than the window", {120, 90, 400, 300}, {400, 2000}},
        {"wider than the window: columns", {120, 90, 400, 300}, {900, 1100}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        XServer server("1024x768x24");
        ASSERT_TRUE(server.isRunning());
        Running probe(server, kProbe,
                      {QString::number(c.window.x()), QString::number(c.window.y()),
                       QString::number(c.window.width()), QString::number(c.window.height()),
                       QString::number(c.content.width()), QString::number(c.content.height())});
        ASSERT_TRUE(WindowShown(server, QStringLiteral("Scroll Probe"), 30000))
            << c.name << probe.process.readAllStandardError().toStdString();
        const QString out = dir.filePath(QStringLiteral("%1.png").arg(c.content.width()));
        Running capture(server, kProgram, {"capture", "scroll", "--output", out});
        ASSERT_TRUE(WindowShown(server, kOverlayTitle, 30000)) << c.name;
        const QPoint centre = c.window.center();
        ASSERT_TRUE(XDoTool(server, {"mousemove", QString::number(centre.x()),
                                     QString::number(centre.y()), "click", "1"}));
        ASSERT_TRUE(capture.process.waitForFinished(60000)) << c.name;
        EXPECT_EQ(capture.process.exitCode(), 0)
            << c.name << capture.process.readAllStandardError().toStdString();
        const QImage got = QImage(out).convertToFormat(QImage::Format_RGB32);
        const QImage expected = testing_support::Noise(c.content.width(), c.content.height());
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        EXPECT_TRUE(got == expected) << c.name;
    }
}

TEST(ScrollingCapture, AKeyWhileScrollingKeepsThePartCaptured) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    const QSize content(400, 30000);
    Running probe(server, kProbe, {"100", "100", "400", "300", "400", "30000"});
    ASSERT_TRUE(WindowShown(server, QStringLiteral("Scroll Probe"), 30000));
    const QString out = dir.filePath("part.png");
    Running capture(server, kProgram, {"capture", "scroll", "--output", out});
    ASSERT_TRUE(WindowShown(server, kOverlayTitle, 30000));
    ASSERT_TRUE(XDoTool(server, {"mousemove", "300", "250", "click", "1"}));
    // Once the window has scrolled a few screens, a key.
    int top = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            probe.process.waitForReadyRead(20);
            while (probe.process.canReadLine()) {
                const QByteArray line = probe.process.readLine().trimmed();
                if (line.startsWith("top "))
                    top = std::max(top, line.mid(4).toInt());
            }
            return top >= 900;
        },
        30000));
    ASSERT_TRUE(XDoTool(server, {"key", "a"}));
    ASSERT_TRUE(capture.process.waitForFinished(30000));
    EXPECT_EQ(capture.process.exitCode(), 0) << "the part captured is the capture";
    const QImage got = QImage(out).convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(got.height(), 300);
    ASSERT_LT(got.height(), content.height());
    const int whole = got.height() - 300; // rows above the strip in progress
    EXPECT_TRUE(got.copy(0, 0, 400, whole) ==
                testing_support::Noise(content.width(), content.height()).copy(0, 0, 400, whole));
}

TEST(ScrollingCapture, TheHotkeyOfARunningInstanceUnderAWindowManager) {
    XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir out;
    WriteSettings(server, [&](TProgramSettings& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = out.path() + "/";
        s.FilenameTemplate = "page#";
        s.AutoOutputFormat = 3;
        s.AudioNotification = false;
    });
    Running wm(server, QStringLiteral("icewm"), {});
    Running program(server, kProgram, {"-SILENT"});
    Running probe(server, kProbe, {"200", "150", "420", "320", "420", "1500"});
    ASSERT_TRUE(WindowShown(server, QStringLiteral("Scroll Probe"), 30000));
    // The window manager may still be framing the window a moment after it shows.
    QRect window;
    ASSERT_TRUE(WaitFor([&] {
        return !(window = WindowGeometry(server, QStringLiteral("Scroll Probe"))).isEmpty();
    }));
    // The hotkey of the scrolling capture; the instance may still be registering it. A press
    // while the overlay is still coming would cancel it, so each press waits long enough for a
    // loaded machine (the suite runs two tests at once, one of them a browser) to show it.
    bool shown = false;
    for (int press = 0; press < 4 && !shown; ++press) {
        XDoTool(server, {"key", "ctrl+alt+Print"});
        shown = WindowShown(server, kOverlayTitle, 15000);
    }
    ASSERT_TRUE(shown);
    const QPoint centre = window.center();
    ASSERT_TRUE(XDoTool(server, {"mousemove", QString::number(centre.x()),
                                 QString::number(centre.y()), "click", "1"}));
    QImage got;
    ASSERT_TRUE(
        WaitFor([&] { return !(got = QImage(out.filePath("page1.png"))).isNull(); }, 60000));
    EXPECT_TRUE(got.convertToFormat(QImage::Format_RGB32) == testing_support::Noise(420, 1500));
}

TEST(ScrollingCapture, AKeyBeforeTheClickCancels) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    Running capture(server, kProgram, {"capture", "scroll", "--output", dir.filePath("x.png")});
    ASSERT_TRUE(WindowShown(server, kOverlayTitle, 30000));
    ASSERT_TRUE(XDoTool(server, {"key", "a"}));
    ASSERT_TRUE(capture.process.waitForFinished(20000));
    EXPECT_EQ(capture.process.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}
