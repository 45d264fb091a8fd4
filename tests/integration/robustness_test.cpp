// The real program against what a full disk, special files, a crowd of idle connections and
// other local users do to it: no capture or setting is lost, nothing hangs, every command gets an
// answer.
#include "base/settings/program_settings.h"
#include "program_driver.h"
#include "x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kvc;

namespace {

using xtest::kProgram;

struct Outcome {
    int exitCode = -1; // -1: still running after the time allowed (killed)
    QString err;
};

Outcome RunKvc(const QProcessEnvironment& env, const QStringList& args, int ms = 20000,
               const QString& program = kProgram) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString::fromLocal8Bit(p.readAllStandardError())};
    }
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

Outcome RunKvc(const xtest::XServer& server, const QStringList& args, int ms = 20000) {
    return RunKvc(server.environment(), args, ms);
}

// The program started through prlimit, so that its files may grow to `bytes` at most: the disk
// is full for it.
QStringList OnAFullDisk(const QStringList& args, int bytes = 512) {
    return QStringList{QStringLiteral("--fsize=%1").arg(bytes), kProgram} + args;
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString SocketIn(const QString& folder) {
    const QStringList socks = QDir(folder).entryList({"VADezavar-*.sock"}, QDir::System);
    return socks.isEmpty() ? QString() : folder + QLatin1Char('/') + socks.first();
}

bool StartInstance(QProcess& instance, const QProcessEnvironment& env, const QString& runtime,
                   const QString& program = kProgram, const QStringList& args = {"-Silent"}) {
    // A socket left by a process killed earlier must not pass for the new one's.
    while (!SocketIn(runtime).isEmpty())
        QFile::remove(SocketIn(runtime));
    instance.setProcessEnvironment(env);
    instance.start(program, args);
    return instance.waitForStarted() &&
           xtest::WaitFor([&] { return !SocketIn(runtime).isEmpty(); }, 15000);
}

// How many visible windows are titled exactly `title`.
int VisibleWindowsTitled(const xtest::XServer& server, const QString& title) {
    QProcess find;
    find.setProcessEnvironment(server.environment());
    find.start(QStringLiteral("xdotool"),
               {"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')});
    find.waitForFinished(10000);
    return int(
        QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size());
}

// Output of a command run on `server`'s display.
QString OutputOf(const xtest::XServer& server, const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(server.environment());
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The visible message window titled `title`. The panel carries the program's title too and is
// in sight when no window manager took its minimising at the start (one that came up later):
// only a window of the dialog type is the message.
QString MessageWindow(const xtest::XServer& server, const QString& title) {
    const QStringList windows =
        OutputOf(server, "xdotool",
                 {"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')})
            .split('\n', Qt::SkipEmptyParts);
    for (const QString& id : windows)
        if (OutputOf(server, "xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains("DIALOG"))
            return id;
    return {};
}

// Answers the message titled `title` with `key` and waits until it is gone.
bool Answer(const xtest::XServer& server, const QString& title, const QString& key = "Return") {
    // A process of its own starts the toolkit and the panel before the message: give a loaded
    // machine its time.
    QString message;
    if (!xtest::WaitFor([&] { return !(message = MessageWindow(server, title)).isEmpty(); }, 40000))
        return false;
    // No window manager gives the message the focus here: the test gives it, as a click would.
    // A key that arrives before the toolkit has taken the focus is lost: then again.
    return xtest::WaitFor(
        [&] {
            if (xtest::XDoTool(server, {"windowfocus", message}))
                xtest::XDoTool(server, {"key", key});
            return xtest::WaitFor([&] { return MessageWindow(server, title) != message; }, 500);
        },
        15000);
}

} // namespace

TEST(FullDisk, ACaptureThatCannotBeWrittenOpensInTheEditorAndTheSettingsFileStaysWhole) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    xtest::WriteSettings(server, [](TProgramSettings& s) { s.AudioNotification = false; });
    const QString settingsFile = server.configHome() + "/Korvelant/KVC/kvc.db";
    const QByteArray goodSettings = Contents(settingsFile);
    ASSERT_GT(goodSettings.size(), 512);
    QTemporaryDir out;

    // Without a running instance: the reason on the error output, the picture in the editor,
    // and no empty file under the name asked for.
    QProcess standalone;
    standalone.setProcessEnvironment(server.environment());
    standalone.start("prlimit",
                     OnAFullDisk({"capture", "full", "--output", out.filePath("a.png")}));
    ASSERT_TRUE(standalone.waitForStarted());
    ASSERT_TRUE(Answer(server, "Korvelant Capture")) << "no message about the failed write";
    const QString editor = QString::fromUtf8("Korvelant 編輯器");
    EXPECT_TRUE(xtest::WindowShown(server, editor, 15000)) << "the picture is not in the editor";
    EXPECT_FALSE(QFileInfo::exists(out.filePath("a.png")));
    // The picture was never saved: Esc in the editor asks before it goes (the question has the
    // editor's title too).
    ASSERT_TRUE(xtest::XDoTool(server, {"search", "--onlyvisible", "--name",
                                        QLatin1Char('^') + editor + QLatin1Char('$'), "windowfocus",
                                        "--sync"}));
    ASSERT_TRUE(xtest::XDoTool(server, {"key", "Escape"}));
    EXPECT_TRUE(xtest::WaitFor([&] { return VisibleWindowsTitled(server, editor) == 2; }, 10000))
        << "no question before the unsaved capture goes";
    EXPECT_EQ(standalone.state(), QProcess::Running);
    standalone.kill();
    standalone.waitForFinished();
    const QString said = QString::fromLocal8Bit(standalone.readAllStandardError());
    EXPECT_TRUE(said.contains("cannot write") && said.contains("editor")) << said.toStdString();

    // An instance on a full disk: closing it leaves the settings file as it was.
    QProcess instance;
    ASSERT_TRUE(StartInstance(instance, server.environment(), server.runtimeDir(), "prlimit",
                              OnAFullDisk({"-Silent"})));
    EXPECT_EQ(RunKvc(server, {"--quit"}).exitCode, 0);
    ASSERT_TRUE(instance.waitForFinished(15000));
    EXPECT_EQ(Contents(settingsFile), goodSettings);
}

TEST(SpecialFiles, PipesDevicesAndNonPicturesAreRefusedWithAnAnswer) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = dir.filePath("notes.png");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all\n");
    }

    // A file larger than any picture the program reads (sparse: it takes no room).
    const QString huge = dir.filePath("huge.png");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1100) << 20));
    }

    // Without an instance: no hang, no endless read, no message waiting for an answer while
    // the command holds the single-instance lock: exit 2 at once, the reason on stderr.
    for (const QString& file : {fifo, QStringLiteral("/dev/zero"), huge}) {
        for (const char* command : {"open", "view"}) {
            SCOPED_TRACE(file.toStdString() + " " + command);
            const Outcome refused = RunKvc(server, {command, file}, 15000);
            EXPECT_EQ(refused.exitCode, 2);
            EXPECT_FALSE(refused.err.isEmpty());
        }
    }

    // A settings file that is a pipe: the program starts with defaults and answers. It waits in
    // the tray of the window manager's panel, as on a desktop.
    xtest::Running wm(server, QStringLiteral("icewm"), {});
    const QString settingsFolder = server.configHome() + "/Korvelant/KVC";
    QDir().mkpath(settingsFolder);
    QFile::remove(settingsFolder + "/kvc.db"); // written by the commands above
    ASSERT_EQ(::mkfifo(QFile::encodeName(settingsFolder + "/kvc.db").constData(), 0600), 0);
    QProcess instance;
    ASSERT_TRUE(StartInstance(instance, server.environment(), server.runtimeDir()))
        << "the start hung on the settings file";

    // Through the instance: the answer waits until the file has been read, so a file that is
    // no picture is a failure, and the instance goes on serving.
    const Outcome open = RunKvc(server, {"open", text});
    EXPECT_EQ(open.exitCode, 2) << open.err.toStdString();
    EXPECT_TRUE(open.err.contains("cannot read")) << open.err.toStdString();
    ASSERT_TRUE(Answer(server, "Korvelant Capture"));
    const Outcome view = RunKvc(server, {"view", text});
    EXPECT_EQ(view.exitCode, 2) << view.err.toStdString();
    EXPECT_TRUE(view.err.contains("cannot read")) << view.err.toStdString();
    ASSERT_TRUE(Answer(server, "Korvelant Capture"));
    EXPECT_EQ(RunKvc(server, {"open", fifo}).exitCode, 2);
    EXPECT_EQ(RunKvc(server, {"capture", "full", "--output", dir.filePath("ok.png")}).exitCode, 0);
    EXPECT_EQ(RunKvc(server, {"--quit"}).exitCode, 0);
    EXPECT_TRUE(instance.waitForFinished(15000));
}

TEST(SpecialFiles, TheMessageForACommandStaysInSightWhileTheInstanceStartsMinimised) {
    // A window manager without a tray: a silent start minimises the panel. A command that comes
    // the moment the instance listens is answered by a message the user must see: one owned by
    // the panel would be minimised with it, and the instance would wait on it unseen.
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.png");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all\n");
    }
    QDir().mkpath(dir.filePath("icewm"));
    {
        QFile prefs(dir.filePath("icewm/preferences"));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write("TaskBarEnableSystemTray=0\n");
    }
    xtest::Running wm(server, QStringLiteral("icewm"), {},
                      {QStringLiteral("ICEWM_PRIVCFG=") + dir.filePath("icewm")});
    ASSERT_TRUE(wm.process.waitForStarted(10000));
    // The window manager has taken the screen once it names itself on the root window.
    ASSERT_TRUE(xtest::WaitFor(
        [&] {
            return OutputOf(server, "xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                .contains("window id");
        },
        20000));
    for (int start = 0; start < 6; ++start) {
        SCOPED_TRACE(start);
        QProcess instance;
        ASSERT_TRUE(StartInstance(instance, server.environment(), server.runtimeDir()));
        const Outcome open = RunKvc(server, {"open", text});
        EXPECT_EQ(open.exitCode, 2) << open.err.toStdString();
        EXPECT_TRUE(Answer(server, "Korvelant Capture")) << "the message is out of sight";
        EXPECT_EQ(RunKvc(server, {"--quit"}).exitCode, 0);
        if (!instance.waitForFinished(15000))
            instance.kill();
    }
}

TEST(InstanceChannel, IdleConnectionsNeitherExhaustTheInstanceNorStayForEver) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    // Few descriptors for the instance, so that a crowd of idle connections would use them up.
    QProcess instance;
    ASSERT_TRUE(StartInstance(instance, server.environment(), server.runtimeDir(), "prlimit",
                              {"--nofile=200", kProgram, "-Silent"}));
    const QString socket = SocketIn(server.runtimeDir());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 400; ++i) {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(socket);
        s->waitForConnected(1000);
        idle.push_back(std::move(s));
    }
    QThread::msleep(500);
    QTemporaryDir out;
    const Outcome capture = RunKvc(server, {"capture", "full", "--output", out.filePath("a.png")});
    EXPECT_EQ(capture.exitCode, 0) << capture.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(socket)) << "the instance stopped listening";

    // A connection that never sends its request is closed by the instance after a while.
    QLocalSocket silent;
    silent.connectToServer(socket);
    ASSERT_TRUE(silent.waitForConnected(3000));
    EXPECT_TRUE(silent.waitForDisconnected(20000));
    idle.clear();
    EXPECT_EQ(RunKvc(server, {"--quit"}).exitCode, 0);
    EXPECT_TRUE(instance.waitForFinished(15000));
}

TEST(InstanceChannel, ACommandRunningInAProcessOfItsOwnAnswersThatItIsBusy) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    xtest::WriteSettings(server, [](TProgramSettings& s) { s.AudioNotification = false; });
    QProcess rect;
    ASSERT_TRUE(StartInstance(rect, server.environment(), server.runtimeDir(), kProgram,
                              {"capture", "rect"}));
    const Outcome plain = RunKvc(server, {});
    EXPECT_EQ(plain.exitCode, 2);
    EXPECT_TRUE(plain.err.contains("command is running")) << plain.err.toStdString();
    const Outcome capture = RunKvc(server, {"capture", "full", "--output", "/tmp/never.png"});
    EXPECT_EQ(capture.exitCode, 2);
    EXPECT_TRUE(capture.err.contains("command is running")) << capture.err.toStdString();
    EXPECT_EQ(rect.state(), QProcess::Running);
    rect.kill();
    rect.waitForFinished();
}

TEST(InstanceChannel, AFolderAnotherUserMadeFirstDoesNotTurnSingleInstanceOff) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make a folder in another user's name";
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir temp;
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 01777), 0);
    const QString taken = temp.path() + QStringLiteral("/korvelant-%1").arg(::getuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(taken).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    QProcessEnvironment env = server.environment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", temp.path());

    // With a home of its own the program keeps its channel there, where no one else makes
    // names; without one, the next free name in the temporary folder.
    QTemporaryDir home;
    struct Case {
        const char* what;
        QString home; // empty: no $HOME
        QString folder;
    } cases[] = {{"home", home.path(), home.path() + "/.cache/korvelant-capture"},
                 {"no home", QString(), taken + ".1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.home.isEmpty())
            env.remove("HOME");
        else
            env.insert("HOME", c.home);
        QProcess instance;
        ASSERT_TRUE(StartInstance(instance, env, c.folder));
        const Outcome second = RunKvc(env, {"--quit"});
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_TRUE(instance.waitForFinished(15000)) << "the second start did not reach the first";
        if (instance.state() != QProcess::NotRunning)
            instance.kill();
    }
}

TEST(ClipboardKeeper, TakesOnlyThePicturesTheProgramHandedToIt) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    const QString precious = dir.filePath("kvc-clipboard-1.png");
    QImage(4, 4, QImage::Format_RGB32).save(precious);
    const QString inRuntime = server.runtimeDir() + "/notes.png";
    QImage(4, 4, QImage::Format_RGB32).save(inRuntime);
    for (const QString& file : {precious, inRuntime}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(RunKvc(server, {"--serve-clipboard", file}, 10000).exitCode, 2);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}
