// The real program on a private X server: one instance per display, "Show Me" from a second
// start, other texts ignored, --quit closing it with its settings saved.
#include "base/settings/component_stream.h"
#include "base/settings/program_settings.h"
#include "platform/platform.h"
#include "program_driver.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

const QString kProgram = QStringLiteral(KVC_PROGRAM_PATH);

bool PanelVisible(platform::Platform& p) {
    for (const platform::WindowInfo& w : p.windows->snapshot())
        if (w.title == QLatin1String("Korvelant Capture") && w.viewable && w.rect.width() > 10)
            return true;
    return false;
}

// Sends one raw text frame over the instance socket, as any local program of the user could.
bool SendRawText(const QString& socketPath, const QByteArray& text) {
    QLocalSocket s;
    s.connectToServer(socketPath);
    if (!s.waitForConnected(3000))
        return false;
    QByteArray frame(4, '\0');
    qToLittleEndian<quint32>(quint32(text.size()), frame.data());
    s.write(frame + text);
    s.waitForBytesWritten(3000);
    return s.waitForReadyRead(5000);
}

struct ProgramRun {
    int exitCode;
    QString out;
    QString err;
};
ProgramRun RunProgram(const xtest::XServer& server, const QStringList& args, int ms = 15000,
                      const QString& workingFolder = {}) {
    QProcess p;
    p.setProcessEnvironment(server.environment());
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(kProgram, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, {}};
    }
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(SingleInstance, SecondStartShowsTheHiddenPanelAndQuitSaves) {
    xtest::XServer server;
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    // A desktop with a tray (the window manager's panel), where the silent start waits.
    xtest::Running wm(server, QStringLiteral("icewm"), {});
    auto probe = platform::CreateNativePlatform();
    ASSERT_NE(probe, nullptr);

    QProcess first;
    first.setProcessEnvironment(server.environment());
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(kProgram, {QStringLiteral("-sIlEnT")});
    ASSERT_TRUE(first.waitForStarted());

    QString socketPath;
    ASSERT_TRUE(xtest::WaitFor([&] {
        const QStringList socks =
            QDir(server.runtimeDir()).entryList({"VADezavar-*.sock"}, QDir::System | QDir::Files);
        if (!socks.isEmpty())
            socketPath = server.runtimeDir() + "/" + socks.first();
        return !socks.isEmpty();
    }));
    QThread::msleep(300); // past the silent start's hide
    EXPECT_FALSE(PanelVisible(*probe)) << "silent start hides the panel";

    // A text that is not exactly "Show Me" does nothing.
    ASSERT_TRUE(SendRawText(socketPath, "show me"));
    ASSERT_TRUE(SendRawText(socketPath, "Show Me please"));
    QThread::msleep(300);
    EXPECT_FALSE(PanelVisible(*probe));

    // A second start: exits 0 at once, and the first instance shows its panel.
    const ProgramRun second = RunProgram(server, {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(xtest::WaitFor([&] { return PanelVisible(*probe); }, 5000));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A third start while the panel is visible changes nothing and still exits 0.
    EXPECT_EQ(RunProgram(server, {"-Silent"}).exitCode, 0);
    EXPECT_TRUE(PanelVisible(*probe));

    // A command that cannot be carried out says why, through the running instance.
    const ProgramRun missing = RunProgram(server, {"view", "no-such-picture.png"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("no such file")) << missing.err.toStdString();

    // Files named relative to the caller's working folder are the caller's files, not the
    // running instance's: the capture lands beside the caller, the viewer shows its picture.
    QTemporaryDir callerFolder;
    const ProgramRun capture =
        RunProgram(server, {"capture", "full", "--output", "shot.png"}, 15000, callerFolder.path());
    EXPECT_EQ(capture.exitCode, 0) << capture.err.toStdString();
    EXPECT_EQ(QImage(callerFolder.filePath("shot.png")).size(), QSize(1920, 1080));
    const ProgramRun view = RunProgram(server, {"view", "shot.png"}, 15000, callerFolder.path());
    EXPECT_EQ(view.exitCode, 0) << view.err.toStdString();
    EXPECT_TRUE(xtest::WindowShown(server, QString::fromUtf8("全螢幕預覽"), 10000));
    xtest::XDoTool(server, {"key", "Escape"});
    EXPECT_TRUE(xtest::WaitFor([&] {
        return !xtest::WindowShown(server, QString::fromUtf8("全螢幕預覽"), 100);
    })) << "Esc closes the viewer";

    // --quit closes it as the exit item does, with the settings written.
    const ProgramRun quit = RunProgram(server, {"--quit"});
    EXPECT_EQ(quit.exitCode, 0);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    QFile saved(server.configHome() + "/Korvelant/KVC/kvc.db");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    TProgramSettings settings(96);
    EXPECT_TRUE(ReadComponent(saved.readAll(), settings));
    EXPECT_EQ(settings.LastDeskWidth, 1920);

    // With nothing running, --quit has nothing to do.
    EXPECT_EQ(RunProgram(server, {"--quit"}).exitCode, 0);
}

// Without a tray the silent start minimises the panel; a second start must bring it back as it
// does from the tray.
TEST(SingleInstance, SecondStartRestoresThePanelMinimisedForWantOfATray) {
    xtest::XServer server;
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    QTemporaryDir wmFolder;
    QFile prefs(wmFolder.filePath("preferences"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("ShowTaskBar=0\nTaskBarEnableSystemTray=0\n");
    prefs.close();
    xtest::Running wm(server, QStringLiteral("icewm"), {"-c", prefs.fileName()});
    auto probe = platform::CreateNativePlatform();
    ASSERT_NE(probe, nullptr);

    xtest::Running first(server, kProgram, {QStringLiteral("-Silent")});
    ASSERT_TRUE(first.process.waitForStarted());
    ASSERT_TRUE(xtest::WaitFor([&] {
        return !QDir(server.runtimeDir()).entryList({"VADezavar-*.sock"}, QDir::System).isEmpty();
    }));
    QThread::msleep(300);
    EXPECT_FALSE(PanelVisible(*probe)) << "the silent start minimises the panel";

    EXPECT_EQ(RunProgram(server, {}).exitCode, 0);
    EXPECT_TRUE(xtest::WaitFor([&] { return PanelVisible(*probe); }, 5000));
    EXPECT_EQ(RunProgram(server, {"--quit"}).exitCode, 0);
    EXPECT_TRUE(first.process.waitForFinished(10000));
}

TEST(SingleInstance, HelpVersionAndBadArgumentsNeedNoDisplay) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(kProgram, {"--version"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("korvelant-capture "));
    p.start(kProgram, {"--help"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("capture active|window"));
    p.start(kProgram, {"--bogus"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("unknown argument: --bogus"));
}

TEST(SingleInstance, TerminationSignalClosesWithSettingsSaved) {
    xtest::XServer server;
    ASSERT_TRUE(server.isRunning());
    QProcess first;
    first.setProcessEnvironment(server.environment());
    first.start(kProgram, {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(xtest::WaitFor([&] {
        return !QDir(server.runtimeDir()).entryList({"VADezavar-*.sock"}, QDir::System).isEmpty();
    }));
    QThread::msleep(300);
    const QString file = server.configHome() + "/Korvelant/KVC/kvc.db";
    QFile::remove(file);
    first.terminate(); // SIGTERM, as a session ending or a service manager sends it
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    TProgramSettings settings(96);
    EXPECT_TRUE(ReadComponent(saved.readAll(), settings));
}
