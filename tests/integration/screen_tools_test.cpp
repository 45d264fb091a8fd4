// The colour picker and the magnifier of the real program on private X servers, driven with
// XTest: the picked colour printed by the command line, and the lens compared pixel for pixel
// with the enlargement of the frozen desktop, on one monitor and on the second of two.
#include "capture/magnifier_rules.h"
#include "pattern_window.h"
#include "program_driver.h"

#include "platform/platform.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::xtest;

namespace {

QString PickLine(QRgb c) {
    return QStringLiteral("RGB=%1,%2,%3 Dec=%4 Hex=%5")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(qRed(c) + 256 * qGreen(c) + 65536 * qBlue(c))
        .arg(QStringLiteral("%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')).toUpper());
}

} // namespace

TEST(ColourPicker, TheCommandLinePrintsThePixelClickedOrEnteredAtAnyScaleAndEscapeCancels) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    const QRect area(100, 80, 400, 300);
    PatternWindow pattern(area);
    struct Case {
        QPoint at;
        QStringList act; // after the pointer is there
        QString scale;   // the toolkit's scale factor
        QPoint nudged{}; // how far the arrow keys moved the pointer before the pick
    } cases[] = {{{237, 191}, {"click", "1"}, "1"},
                 {{450, 333}, {"key", "Return"}, "1"},
                 {{301, 117}, {"click", "1"}, "2"},
                 // Arrow keys queued at once with Enter: the colour under the moved pointer.
                 {{450, 333}, {"key", "Right", "Right", "Right", "Down", "Return"}, "1", {3, 1}}};
    for (const Case& c : cases) {
        Running pick(server, kProgram, {"pick"}, {"QT_SCALE_FACTOR=" + c.scale});
        ASSERT_TRUE(WindowShown(server, QString::fromUtf8("螢幕取色器"), 30000));
        ASSERT_TRUE(XDoTool(
            server, QStringList{"mousemove", QString::number(c.at.x()), QString::number(c.at.y())} +
                        c.act));
        ASSERT_TRUE(pick.process.waitForFinished(20000));
        EXPECT_EQ(pick.process.exitCode(), 0);
        const QPoint picked = c.at + c.nudged;
        const QRgb expected = PatternWindow::expected(picked.x() - area.x(), picked.y() - area.y());
        EXPECT_EQ(QString::fromUtf8(pick.process.readAllStandardOutput()).trimmed(),
                  PickLine(expected))
            << "scale " << c.scale.toStdString();
    }
    Running cancelled(server, kProgram, {"pick"});
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("螢幕取色器"), 30000));
    ASSERT_TRUE(XDoTool(server, {"key", "Escape"}));
    ASSERT_TRUE(cancelled.process.waitForFinished(20000));
    EXPECT_EQ(cancelled.process.exitCode(), 1);
    EXPECT_TRUE(cancelled.process.readAllStandardOutput().isEmpty());
}

namespace {

// The lens as the screen shows it, once it shows the expected picture (or what it showed
// last).
QImage LensOnScreen(platform::Platform& p, const QRect& lens, const QImage& expected) {
    QImage shown;
    WaitFor([&] {
        shown = p.grabber->grab(lens);
        return shown == expected;
    });
    return shown;
}

// What a lens of `side` (0: the whole monitor) shows with the pointer at `at`: the monitor's
// part of `frozen` enlarged twice with pixels replicated, grey where the enlargement ends.
QImage ExpectedLens(const QImage& frozen, const QRect& monitor, const QRect& lens, const QPoint& at,
                    int side) {
    const QImage zoomed = frozen.copy(monitor).scaled(monitor.size() * 2, Qt::IgnoreAspectRatio,
                                                      Qt::FastTransformation);
    const double fx = side > 0 ? 0.5 : double(at.x()) / frozen.width();
    const double fy = side > 0 ? 0.5 : double(at.y()) / frozen.height();
    const LensBlock block =
        LensSource(lens.size(), 2, at - monitor.topLeft(), fx, fy, zoomed.size());
    QImage out(lens.size(), QImage::Format_RGB32);
    out.fill(qRgb(128, 128, 128));
    QPainter painter(&out);
    painter.drawImage(block.destination, zoomed, block.source);
    return out;
}

void CheckMagnifier(XServer& server, platform::Platform* p, const QRect& monitor, const QPoint& at,
                    int sizeSetting, const QString& scale = QStringLiteral("1")) {
    ASSERT_NE(p, nullptr);
    const QImage frozen = p->grabber->grab(p->desktop->virtualDesktop());
    WriteSettings(server, [&](TProgramSettings& s) {
        s.MagnifierSize = sizeSetting;
        s.MagnifierShape = 0;
        s.MagnifierRatio = 1; // 2x
        s.SmoothMagnifier = false;
    });
    Running magnifier(server, kProgram, {"magnifier"}, {"QT_SCALE_FACTOR=" + scale});
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("螢幕放大鏡"), 30000));
    ASSERT_TRUE(XDoTool(
        server, {"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"}));
    const int side = MagnifierLensSide(sizeSetting);
    const QRect lens = LensRect(side, at, monitor);
    // The part of the lens on the monitor is what the screen shows.
    const QRect shown = lens & monitor;
    const QImage expected =
        ExpectedLens(frozen, monitor, lens, at, side).copy(shown.translated(-lens.topLeft()));
    EXPECT_TRUE(LensOnScreen(*p, shown, expected) == expected)
        << "lens " << lens.x() << "," << lens.y();
    // While the button is held the pointer stays on its monitor.
    ASSERT_TRUE(XDoTool(server, {"mousemove", "--", QString::number(monitor.left() - 300),
                                 QString::number(at.y())}));
    EXPECT_TRUE(WaitFor([&] { return monitor.contains(p->cursor->position()); }))
        << p->cursor->position().x() << "," << p->cursor->position().y();
    ASSERT_TRUE(XDoTool(server, {"mouseup", "1", "key", "Escape"}));
    ASSERT_TRUE(magnifier.process.waitForFinished(20000));
    EXPECT_EQ(magnifier.process.exitCode(), 0);
    // The thread's priority is raised and restored without a word from the toolkit.
    const QString err = QString::fromUtf8(magnifier.process.readAllStandardError());
    EXPECT_FALSE(err.contains(QStringLiteral("QThread"))) << err.toStdString();
}

} // namespace

TEST(Magnifier, TheLensShowsTheEnlargedDesktopAtThePointer) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    PatternWindow pattern(QRect(0, 0, 800, 600));
    const QRect monitor(0, 0, 800, 600);
    CheckMagnifier(server, p.get(), monitor, QPoint(300, 250), 2); // a 200-pixel lens
    CheckMagnifier(server, p.get(), monitor, QPoint(40, 30), 2);   // grey beyond the edge
    CheckMagnifier(server, p.get(), monitor, QPoint(333, 271), 1, QStringLiteral("2"));
}

TEST(Magnifier, OnTheSecondOfTwoMonitorsWithItsOwnEnlargement) {
    auto server = XServer::Dummy(
        "1280x1024", {{"--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0"}});
    ASSERT_TRUE(server->isRunning());
    UseDisplay use(*server);
    auto p = platform::CreateNativePlatform();
    const QRect second(1280, 0, 1024, 768);
    PatternWindow pattern(second);
    CheckMagnifier(*server, p.get(), second, QPoint(1700, 400), 9); // the whole monitor
}
