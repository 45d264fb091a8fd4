// The tray menu of the real program under a window manager with a tray (icewm), driven with
// XTest: while a capture waits in the editor, the capture commands of the menu are disabled.
#include "base/settings/component_stream.h"
#include "base/settings/program_settings.h"
#include "x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

const QString kProgram = QStringLiteral(KVC_PROGRAM_PATH);

QString RunTool(const xtest::XServer& server, const QString& program, const QStringList& args,
                int* exitCode = nullptr) {
    QProcess p;
    p.setProcessEnvironment(server.environment());
    p.start(program, args);
    p.waitForFinished(15000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Visible windows whose name matches `regex`.
QStringList Visible(const xtest::XServer& server, const QString& regex) {
    const QString out = RunTool(server, "xdotool", {"search", "--onlyvisible", "--name", regex});
    return out.isEmpty() ? QStringList() : out.split('\n');
}

} // namespace

// The window manager with its tray and the program started under it; `trayIcon` is the
// icon's window once it is embedded.
struct TrayProgram {
    const xtest::XServer& server;
    QProcess wm, program;
    QString trayIcon;

    explicit TrayProgram(const xtest::XServer& s) : server(s) {
        wm.setProcessEnvironment(server.environment());
        program.setProcessEnvironment(server.environment());
    }
    ~TrayProgram() {
        for (QProcess* p : {&program, &wm})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }
    bool start() {
        wm.start("icewm", {});
        if (!wm.waitForStarted())
            return false;
        QThread::msleep(1000);
        program.start(kProgram, {});
        if (!program.waitForStarted())
            return false;
        // The tray icon: a small window of ours embedded in the window manager's tray.
        return xtest::WaitFor([&] {
            const QString ids =
                RunTool(server, "xdotool", {"search", "--class", "korvelant-capture"});
            for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
                const QString geometry = RunTool(server, "xdotool", {"getwindowgeometry", id});
                const QRegularExpressionMatch m =
                    QRegularExpression("Geometry: (\\d+)x(\\d+)").match(geometry);
                const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
                if (w == h && w > 1 && w <= 64) {
                    trayIcon = id;
                    return true;
                }
            }
            return false;
        });
    }
    void openMenu() {
        RunTool(server, "xdotool", {"mousemove", "--window", trayIcon, "10", "10", "click", "3"});
        QThread::msleep(600);
    }
};

TEST(Tray, CaptureCommandsAreDisabledWhileTheEditorIsOpen) {
    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    TrayProgram tray(server);
    ASSERT_TRUE(tray.start()) << "no tray icon";
    QProcess& program = tray.program;

    // With a tray to live in, the panel keeps out of the taskbar.
    // The panel window may get its name a moment after the tray icon appears.
    QString panel;
    ASSERT_TRUE(xtest::WaitFor([&] {
        panel = RunTool(server, "xdotool", {"search", "--name", "^Korvelant Capture$"})
                    .section('\n', 0, 0);
        return !panel.isEmpty();
    })) << "no panel window";
    EXPECT_TRUE(xtest::WaitFor([&] {
        return RunTool(server, "xprop", {"-id", panel, "_NET_WM_STATE"})
            .contains("_NET_WM_STATE_SKIP_TASKBAR");
    }));

    int code = -1;
    RunTool(server, kProgram, {"capture", "full", "--dest", "editor"}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(xtest::WaitFor([&] { return !Visible(server, "編輯器").isEmpty(); }));

    // Open the tray menu and take its third enabled item (after the effects and caption
    // settings).
    tray.openMenu();
    RunTool(server, "xdotool", {"key", "Down", "Down", "Down", "Return"});
    QThread::msleep(800);
    EXPECT_TRUE(Visible(server, "^Korvelant Capture$").isEmpty())
        << "no capture started (it would show the busy message)";

    // Close the editor and the program; the item taken was "include mouse cursor".
    const QStringList editors = Visible(server, "編輯器");
    ASSERT_FALSE(editors.isEmpty());
    RunTool(server, "xdotool", {"windowactivate", "--sync", editors.first(), "key", "Escape"});
    ASSERT_TRUE(xtest::WaitFor([&] { return Visible(server, "編輯器").isEmpty(); }));
    RunTool(server, kProgram, {"--quit"}, &code);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(program.waitForFinished(10000));
    QFile saved(server.configHome() + "/Korvelant/KVC/kvc.db");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    TProgramSettings settings(96);
    ASSERT_TRUE(ReadComponent(saved.readAll(), settings));
    EXPECT_TRUE(settings.DisplayMouseCursor);
}

TEST(Tray, AboutBoxFromTheTrayMenu) {
    xtest::XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    TrayProgram tray(server);
    ASSERT_TRUE(tray.start()) << "no tray icon";
    // From the end of the menu: the exit item, then the about item above it.
    tray.openMenu();
    RunTool(server, "xdotool", {"key", "Up", "Up", "Return"});
    ASSERT_TRUE(xtest::WaitFor([&] {
        return !Visible(server, QString::fromUtf8("^關於$")).isEmpty();
    })) << "no about box";
    const QString about = Visible(server, QString::fromUtf8("^關於$")).first();
    RunTool(server, "xdotool", {"windowactivate", "--sync", about, "key", "Escape"});
    EXPECT_TRUE(
        xtest::WaitFor([&] { return Visible(server, QString::fromUtf8("^關於$")).isEmpty(); }));
    int code = -1;
    RunTool(server, kProgram, {"--quit"}, &code);
    EXPECT_EQ(code, 0) << "the program answers again once the box is closed";
    EXPECT_TRUE(tray.program.waitForFinished(10000));
}
