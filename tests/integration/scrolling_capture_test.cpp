// The scrolling capture of the real program on a private X server: a window of ours with a
// known picture taller (or wider) than itself is pointed at and clicked, and the capture
// written by the command line must be that picture, pixel for pixel.
#include "program_driver.h"
#include "test_pictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::xtest;

namespace {

const QString kProbe = QStringLiteral(KVC_SCROLL_PROBE_PATH);
const QString kOverlayTitle = QString::fromUtf8("擷取捲動視窗");

struct Running {
    QProcess process;
    explicit Running(const XServer& server, const QString& program, const QStringList& args) {
        process.setProcessEnvironment(server.environment());
        process.start(program, args);
    }
    ~Running() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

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
    XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    for (const Case& c : cases) {
        Running probe(server, kProbe,
                      {QString::number(c.window.x()), QString::number(c.window.y()),
                       QString::number(c.window.width()), QString::number(c.window.height()),
                       QString::number(c.content.width()), QString::number(c.content.height())});
        ASSERT_TRUE(WindowShown(server, QStringLiteral("Scroll Probe"))) << c.name;
        const QString out = dir.filePath(QStringLiteral("%1.png").arg(c.content.width()));
        Running capture(server, kProgram, {"capture", "scroll", "--output", out});
        ASSERT_TRUE(WindowShown(server, kOverlayTitle)) << c.name;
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

TEST(ScrollingCapture, AKeyBeforeTheClickCancels) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    Running capture(server, kProgram, {"capture", "scroll", "--output", dir.filePath("x.png")});
    ASSERT_TRUE(WindowShown(server, kOverlayTitle));
    ASSERT_TRUE(XDoTool(server, {"key", "a"}));
    ASSERT_TRUE(capture.process.waitForFinished(20000));
    EXPECT_EQ(capture.process.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}
