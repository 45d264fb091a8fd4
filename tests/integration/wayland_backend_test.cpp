// The Wayland backend against a real compositor: a headless sway (it refuses to run as root, so
// under a user of its own when the tests run as root), a window of ours with a known picture on
// it, and the program's pictures compared with grim's of the same place, pixel for pixel. Input
// comes from a virtual mouse and wtype, as a user's devices would give it.
#include "test_pictures.h"
#include "text_lines.h"
#include "x_server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygon>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <pwd.h>
#include <unistd.h>

using namespace kvc;

namespace {

const QString kProgram = QStringLiteral(KVC_PROGRAM_PATH);
const QString kProbe = QStringLiteral(KVC_SCROLL_PROBE_PATH);
const QString kPointerDevice = QStringLiteral(KVC_POINTER_PROBE_PATH);
const QString kShortcutsPortal = QStringLiteral(KVC_SHORTCUTS_PORTAL_PATH);
const char* const kUser = "kvc-wayland";

// A headless sway on a socket of its own; `why` says why it could not start.
struct Sway {
    QTemporaryDir home;
    QString runtime;
    QString socket;
    QString ipc; // sway's own socket, for swaymsg and the window geometry
    QProcess process;
    QString why;

    Sway() {
        runtime = home.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile conf(home.path() + QStringLiteral("/config"));
        conf.open(QIODevice::WriteOnly);
        conf.write("output HEADLESS-1 resolution 1024x768 position 0,0\ndefault_border none\n");
        conf.close();
        QStringList command = {QStringLiteral("sway"), QStringLiteral("-c"), conf.fileName()};
        if (geteuid() == 0) {
            if (!getpwnam(kUser) &&
                QProcess::execute(QStringLiteral("useradd"),
                                  {"--system", "--no-create-home", kUser}) != 0) {
                why = QStringLiteral("cannot create the user sway runs as");
                return;
            }
            const passwd* user = getpwnam(kUser);
            if (!user || chown(QFile::encodeName(home.path()).constData(), user->pw_uid, 0) != 0 ||
                chown(QFile::encodeName(runtime).constData(), user->pw_uid, 0) != 0 ||
                chown(QFile::encodeName(conf.fileName()).constData(), user->pw_uid, 0) != 0) {
                why = QStringLiteral("cannot give sway its folders");
                return;
            }
            command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                                  QString::fromLatin1(kUser), QStringLiteral("--")} +
                      command;
        }
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env;
        env.insert("HOME", home.path());
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("WLR_BACKENDS", "headless");
        env.insert("WLR_RENDERER", "pixman");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        process.setProcessEnvironment(env);
        process.start(command.takeFirst(), command);
        if (!xtest::WaitFor(
                [&] {
                    const QStringList found = QDir(runtime)
                                                  .entryList({"wayland-*"}, QDir::System)
                                                  .filter(QRegularExpression("^wayland-[0-9]+$"));
                    const QStringList ipcs =
                        QDir(runtime).entryList({"sway-ipc.*.sock"}, QDir::System);
                    if (!found.isEmpty() && !ipcs.isEmpty()) {
                        socket = runtime + QLatin1Char('/') + found.first();
                        ipc = runtime + QLatin1Char('/') + ipcs.first();
                    }
                    return !socket.isEmpty();
                },
                20000))
            why = QStringLiteral("sway did not start: ") +
                  QString::fromLocal8Bit(process.readAllStandardError()).right(400);
    }
    ~Sway() {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
    // The environment of a client of this compositor (its own runtime folder).
    QProcessEnvironment client(const QString& ownRuntime) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("WAYLAND_DISPLAY", socket);
        env.insert("XDG_RUNTIME_DIR", ownRuntime);
        // The backend, and the toolkit's plugin with it, follow the session, as on a user's
        // desktop.
        env.remove("QT_QPA_PLATFORM");
        env.remove("KVC_BACKEND");
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("SWAYSOCK", ipc);
        return env;
    }
};

// A test's compositor, its client environment and the commands it drives it with.
class WaylandBackend : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("sway").isEmpty() ||
            QStandardPaths::findExecutable("grim").isEmpty())
            GTEST_SKIP() << "sway or grim is not installed";
        sway = std::make_unique<Sway>();
        if (!sway->why.isEmpty())
            GTEST_SKIP() << sway->why.toStdString();
        QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = sway->client(own.path());
        env.insert("XDG_CONFIG_HOME", own.filePath("config"));
        // The seat's mouse, before any program starts, as on a user's desktop.
        mouse = start(kPointerDevice, {});
        ASSERT_TRUE(mouse->waitForReadyRead(10000)) << "no virtual pointer on this compositor";
        mouse->readAll();
    }
    void TearDown() override {
        for (auto& p : started) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

    std::pair<int, QString> run(const QString& program, const QStringList& args,
                                int timeoutMs = 30000) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(timeoutMs))
            p.kill();
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    QProcess* start(const QString& program, const QStringList& args) {
        started.push_back(std::make_unique<QProcess>());
        QProcess* p = started.back().get();
        QProcessEnvironment own = env;
        if (program == kProbe) // our test window, not the program: told its plugin
            own.insert("QT_QPA_PLATFORM", "wayland");
        p->setProcessEnvironment(own);
        p->start(program, args);
        p->waitForStarted();
        return p;
    }
    // A window of ours with noise on it, filling the output as sway tiles it. sway draws its
    // pointer into the output: it rests in the top right corner, out of the tests' way.
    void showNoise() {
        start(kProbe, {"0", "0", "1024", "768", "1024", "768"});
        mouseDoes({"move 1020 4"});
        QThread::msleep(2500); // mapped and drawn
    }
    // The mouse: "move X Y", "press", "release", each taken in by the compositor before the
    // next. Sway's own cursor commands warp the pointer, which ends a drag.
    void mouseDoes(const QStringList& actions) {
        for (QString a : actions) {
            if (a.startsWith("move") && a.count(QLatin1Char(' ')) == 2)
                a += QStringLiteral(" 1024 768");
            mouse->write((a + QLatin1Char('\n')).toUtf8());
            while (!mouse->canReadLine() && mouse->waitForReadyRead(5000)) {
            }
            mouse->readLine();
        }
    }
    void click(int x, int y) {
        mouseDoes({QStringLiteral("move %1 %2").arg(x).arg(y), "press", "release"});
    }
    QImage grim(const QRect& r = {}) {
        QStringList args;
        if (!r.isNull())
            args << "-g"
                 << QStringLiteral("%1,%2 %3x%4")
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height());
        const QString file = own.filePath(QStringLiteral("grim-%1.png").arg(grims++));
        run("grim", args << file);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    QImage picture(const QString& name) {
        return QImage(own.filePath(name)).convertToFormat(QImage::Format_RGB32);
    }
    // A session bus of the test's own for the programs it starts from now on.
    bool privateBus() {
        const QString bus = QStringLiteral("unix:path=") + own.filePath("bus");
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
        start("dbus-daemon", {"--session", "--nofork", "--address=" + bus});
        return xtest::WaitFor([&] { return QFile::exists(own.filePath("bus")); }, 10000);
    }
    // Whether sway's tree holds `text` (a window's title among others).
    bool inTree(const QString& text) {
        return xtest::WaitFor(
            [&] {
                QProcess tree;
                tree.setProcessEnvironment(env);
                tree.start("swaymsg", {"-s", sway->ipc, "-t", "get_tree", "-r"});
                tree.waitForFinished(10000);
                return QString::fromUtf8(tree.readAllStandardOutput()).contains(text);
            },
            20000);
    }
    // Whether a window with `title` is shown (sway's tree).
    bool shown(const QString& title) {
        return inTree(QStringLiteral("\"name\": \"%1\"").arg(title));
    }

    std::unique_ptr<Sway> sway;
    QTemporaryDir own;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> started;
    QProcess* mouse = nullptr;
    int grims = 0;
};

} // namespace

TEST_F(WaylandBackend, TheFullScreenAndActiveWindowCapturesAreGrimsPictures) {
    showNoise();
    const auto [code, err] =
        run(kProgram, {"capture", "full", "--output", own.filePath("ours.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    const QImage ours = picture("ours.png");
    ASSERT_EQ(ours.size(), QSize(1024, 768));
    EXPECT_TRUE(ours == grim());

    // A second window splits the output; the focused one is the active window, as sway's
    // layout places it.
    start(kProbe, {"0", "0", "400", "300", "800", "600"});
    QThread::msleep(2500);
    QProcess tree;
    tree.setProcessEnvironment(env);
    tree.start("swaymsg", {"-s", sway->ipc, "-t", "get_tree", "-r"});
    tree.waitForFinished(10000);
    QRect focused;
    std::function<void(const QJsonObject&)> find = [&](const QJsonObject& node) {
        if (node.value("focused").toBool() && node.contains("pid")) {
            const QJsonObject r = node.value("rect").toObject();
            focused = QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                            r.value("height").toInt());
        }
        for (const auto& child : node.value("nodes").toArray())
            find(child.toObject());
    };
    find(QJsonDocument::fromJson(tree.readAllStandardOutput()).object());
    ASSERT_FALSE(focused.isEmpty());
    ASSERT_LT(focused.width(), 1024) << "the output is split";
    const auto [activeCode, activeErr] =
        run(kProgram, {"capture", "active", "--output", own.filePath("active.png")});
    ASSERT_EQ(activeCode, 0) << activeErr.toStdString();
    const QImage active = picture("active.png");
    ASSERT_EQ(active.size(), focused.size());
    EXPECT_TRUE(active == grim(focused));

    // A compositor that tells no window's place (sway without its socket, as GNOME or KDE):
    // the command says so and names the rectangle capture, no picture of something else.
    env.remove("SWAYSOCK");
    const auto [blindCode, blindErr] =
        run(kProgram, {"capture", "active", "--output", own.filePath("blind.png")});
    EXPECT_EQ(blindCode, 2);
    EXPECT_TRUE(blindErr.contains("capture rect")) << blindErr.toStdString();
    EXPECT_FALSE(QFile::exists(own.filePath("blind.png")));
}

// The overlays come up full screen over the frozen output and read their own window's input,
// slow or queued in the socket while the program is stopped.
TEST_F(WaylandBackend, RectangleAndFreehandOverlaysGiveTheExactPixels) {
    showNoise();
    const QImage screen = grim();
    int n = 0;
    for (const bool queued : {false, true}) {
        const QString out = QStringLiteral("rect%1.png").arg(n++);
        QProcess* capture = start(kProgram, {"capture", "rect", "--output", own.filePath(out)});
        ASSERT_TRUE(shown("Capture Rectangle"));
        QThread::msleep(300);
        if (queued)
            ::kill(pid_t(capture->processId()), SIGSTOP);
        mouseDoes({"move 101 103", "press", "move 200 180", "move 301 251", "release"});
        run("wtype", {"-k", "Return"});
        mouseDoes({"move 1020 4"});
        if (queued)
            ::kill(pid_t(capture->processId()), SIGCONT);
        ASSERT_TRUE(capture->waitForFinished(15000)) << queued;
        ASSERT_EQ(capture->exitCode(), 0) << capture->readAllStandardError().toStdString();
        const QRect expected(QPoint(101, 103), QPoint(301, 251));
        const QImage got = picture(out);
        ASSERT_EQ(got.size(), expected.size()) << queued;
        EXPECT_TRUE(got == screen.copy(expected)) << queued;
    }

    // A triangle clicked vertex by vertex and closed with Enter: its bounds, the pixels inside
    // it as they were on the screen.
    QProcess* freehand =
        start(kProgram, {"capture", "freehand", "--output", own.filePath("free.png")});
    ASSERT_TRUE(shown(QString::fromUtf8("擷取手繪")));
    QThread::msleep(300);
    const QPolygon triangle({QPoint(100, 100), QPoint(300, 100), QPoint(200, 250)});
    for (const QPoint& p : triangle)
        click(p.x(), p.y());
    run("wtype", {"-k", "Return"});
    mouseDoes({"move 1020 4"});
    ASSERT_TRUE(freehand->waitForFinished(15000));
    ASSERT_EQ(freehand->exitCode(), 0) << freehand->readAllStandardError().toStdString();
    const QImage cut = picture("free.png");
    ASSERT_EQ(cut.size(), triangle.boundingRect().size());
    int inside = 0, wrong = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            const QPoint at = QPoint(x, y) + triangle.boundingRect().topLeft();
            // Away from the outline, whose pixels depend on the rule that fills it.
            bool deep = true;
            for (const QPoint d : {QPoint(-2, -2), QPoint(2, -2), QPoint(-2, 2), QPoint(2, 2)})
                deep = deep && triangle.containsPoint(at + d, Qt::OddEvenFill);
            if (!deep)
                continue;
            ++inside;
            wrong += cut.pixel(x, y) != screen.pixel(at);
        }
    EXPECT_GT(inside, 10000);
    EXPECT_EQ(wrong, 0);
}

// The scrolling capture moves and wheels through the compositor's virtual pointer; the
// pointer sway draws into its outputs stays out of the picture.
TEST_F(WaylandBackend, AScrollingWindowComesOutWholeAndExact) {
    start(kProbe, {"0", "0", "1024", "768", "1024", "2600"});
    QThread::msleep(2500);
    QProcess* capture =
        start(kProgram, {"capture", "scroll", "--output", own.filePath("scroll.png")});
    ASSERT_TRUE(shown(QString::fromUtf8("擷取捲動視窗")));
    QThread::msleep(300);
    click(500, 400);
    ASSERT_TRUE(capture->waitForFinished(60000));
    ASSERT_EQ(capture->exitCode(), 0) << capture->readAllStandardError().toStdString();
    const QImage got = picture("scroll.png");
    const QImage expected = testing_support::Noise(1024, 2600);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

// The panel runs as the tray instance; a later command is forwarded to it; a picture put on the
// clipboard by a command stays there after the command ended.
TEST_F(WaylandBackend, TheInstanceTakesForwardedCommandsAndTheClipboardOutlivesTheCommand) {
    if (QStandardPaths::findExecutable("wl-paste").isEmpty())
        GTEST_SKIP() << "wl-clipboard is not installed";
    showNoise();
    const QImage screen = grim();
    QProcess* panel = start(kProgram, {});
    ASSERT_TRUE(xtest::WaitFor(
        [&] { return !QDir(own.path()).entryList({"VADezavar-*.sock"}, QDir::System).isEmpty(); },
        20000))
        << panel->readAllStandardError().toStdString();
    const auto [code, err] =
        run(kProgram, {"capture", "full", "--output", own.filePath("forwarded.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(panel->state(), QProcess::Running) << "the command went to the running instance";
    // The panel floats over the noise and steps out of its own capture.
    EXPECT_TRUE(picture("forwarded.png") == screen);
    run(kProgram, {"--quit"});
    ASSERT_TRUE(panel->waitForFinished(15000));

    const auto [clipCode, clipErr] = run(kProgram, {"capture", "full", "--dest", "clipboard"});
    ASSERT_EQ(clipCode, 0) << clipErr.toStdString();
    QProcess paste;
    paste.setProcessEnvironment(env);
    paste.start("wl-paste", {"--type", "image/png"});
    ASSERT_TRUE(paste.waitForFinished(15000));
    QImage pasted;
    pasted.loadFromData(paste.readAllStandardOutput(), "PNG");
    EXPECT_TRUE(pasted.convertToFormat(QImage::Format_RGB32) == screen);
}

// Where the compositor lets no client copy its outputs, the desktop portal gives the picture:
// forced here on sway, whose portal (through PipeWire and a session bus of the test's own)
// pictures the desktop as grim does.
TEST_F(WaylandBackend, TheDesktopPortalGivesTheFullScreenCaptureAsWell) {
    for (const char* tool : {"dbus-daemon", "pipewire"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    if (!QFile::exists("/usr/libexec/xdg-desktop-portal") ||
        !QFile::exists("/usr/libexec/xdg-desktop-portal-wlr"))
        GTEST_SKIP() << "xdg-desktop-portal or xdg-desktop-portal-wlr is not installed";
    env.insert("XDG_CURRENT_DESKTOP", "sway"); // the portal picks its sway backend by it
    ASSERT_TRUE(privateBus());
    start("pipewire", {});
    QThread::msleep(500);
    showNoise();
    env.insert("KVC_WAYLAND_GRAB", "portal");
    // The portal hands its picture over in a file of its own choosing, in the temporary folder or
    // the user's pictures: none may be left behind.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto leftBehind = [&] {
        QStringList files;
        const QString home = env.value("HOME");
        for (const QString& folder : {QDir::tempPath(), home, home + "/Pictures"})
            for (const QFileInfo& f :
                 QDir(folder).entryInfoList({"*.png"}, QDir::Files | QDir::NoDotAndDotDot))
                if (f.lastModified() >= before)
                    files << f.filePath();
        return files;
    };
    const auto [code, err] = run(kProgram, {"capture", "full", "--output", own.filePath("p.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(picture("p.png") == grim());
    EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(' ').toStdString();
}

// Two outputs of different scales: the full-screen capture of each is its own pixels, as grim
// takes them; the rectangle overlay spreads over both, and a rectangle on the denser output
// is its pixels one for one.
TEST_F(WaylandBackend, TwoOutputsOfDifferentScalesAreEachCapturedExactly) {
    run("swaymsg", {"-s", sway->ipc, "create_output"});
    run("swaymsg", {"-s", sway->ipc, "output", "HEADLESS-2", "resolution", "800x600", "position",
                    "1024", "0", "scale", "2"});
    showNoise();
    run("swaymsg", {"-s", sway->ipc, "focus", "output", "HEADLESS-2"});
    start(kProbe, {"0", "0", "400", "300", "800", "600"});
    QThread::msleep(2500);
    for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
        run("swaymsg", {"-s", sway->ipc, "focus", "output", output});
        const QString file = QStringLiteral("%1.png").arg(output);
        const auto [code, err] = run(kProgram, {"capture", "full", "--output", own.filePath(file)});
        ASSERT_EQ(code, 0) << err.toStdString();
        const QString theirs = own.filePath(QStringLiteral("grim-%1.png").arg(output));
        run("grim", {"-o", output, theirs});
        const QImage expected = QImage(theirs).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(picture(file).size(),
                  QString(output) == "HEADLESS-1" ? QSize(1024, 768) : QSize(800, 600));
        EXPECT_TRUE(picture(file) == expected) << output;
    }

    QProcess* capture = start(kProgram, {"capture", "rect", "--output", own.filePath("r.png")});
    ASSERT_TRUE(shown("Capture Rectangle"));
    QThread::msleep(500);
    // The layout is 1424 x 768; the second output's logical pixels are two screen pixels.
    const auto move = [](int x, int y) {
        return QStringLiteral("move %1 %2 1424 768").arg(x).arg(y);
    };
    mouseDoes({move(1100, 50), "press", move(1200, 100), move(1300, 200), "release"});
    run("wtype", {"-k", "Return"});
    ASSERT_TRUE(capture->waitForFinished(15000));
    ASSERT_EQ(capture->exitCode(), 0) << capture->readAllStandardError().toStdString();
    const QImage got = picture("r.png");
    ASSERT_EQ(got.size(), QSize(401, 301)) << "from (2200,100) to (2600,400) inclusive";
    mouseDoes({move(10, 700)}); // sway draws the pointer into the output: out of grim's way
    EXPECT_TRUE(got.copy(0, 0, 400, 300) == grim(QRect(1100, 50, 200, 150)));
}

// A desktop whose portal binds global shortcuts: the panel asks it for its hotkeys, with the
// keys of its settings and what each does, and a key the desktop reports pressed runs its
// capture, here the full screen into the editor. Without such a portal the panel binds
// nothing itself (the settings window then says how to bind the commands).
TEST_F(WaylandBackend, HotkeysAreBoundThroughTheDesktopsPortal) {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(privateBus());
    QProcess* portal = start(kShortcutsPortal, {});
    ASSERT_TRUE(portal->waitForReadyRead(10000));
    portal->readLine();
    showNoise();
    // A capture from the command line binds nothing, and opens no session with the portal.
    const auto [code, err] = run(kProgram, {"capture", "full", "--output", own.filePath("a.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    portal->waitForReadyRead(300);
    EXPECT_FALSE(portal->readAll().contains("session")) << "a one-shot command opened a session";
    QProcess* panel = start(kProgram, {});
    QStringList bound;
    ASSERT_TRUE(xtest::WaitFor(
        [&] {
            while (portal->canReadLine())
                bound << QString::fromUtf8(portal->readLine()).trimmed();
            portal->waitForReadyRead(100);
            return bound.filter(QRegularExpression("^bound ")).size() >= 5;
        },
        20000))
        << panel->readAllStandardError().toStdString();
    const QStringList fullScreen = bound.filter(QRegularExpression("^bound hotkey-5 "));
    ASSERT_EQ(fullScreen.size(), 1) << bound.join('\n').toStdString();
    EXPECT_TRUE(fullScreen.first().contains(QString::fromUtf8("擷取全螢幕")))
        << fullScreen.first().toStdString();
    portal->write("activate hotkey-5\n");
    portal->waitForBytesWritten(5000);
    EXPECT_TRUE(inTree(QString::fromUtf8("編輯器"))) << "the capture opened in the editor";
    run(kProgram, {"--quit"});
    panel->waitForFinished(15000);
}

// A program we did not write, in its ordinary state: zenity's text window (GTK, its own title
// bar drawn by itself, its buttons below the text) on the compositor. The active window is
// grim's picture of it, and the scrolling capture holds every line of its text once, in order.
TEST_F(WaylandBackend, AGtkTextWindowIsCapturedAsItShows) {
    const QString zenity = QStandardPaths::findExecutable(QStringLiteral("zenity"));
    if (zenity.isEmpty())
        GTEST_SKIP() << "no zenity on this machine";
    QTemporaryDir text;
    started.push_back(std::make_unique<QProcess>());
    QProcess* gtk = started.back().get();
    xtest::StartGtkTextWindowOnWayland(*gtk, zenity, env, text);
    ASSERT_TRUE(shown("GtkText")) << gtk->readAllStandardError().toStdString();
    mouseDoes({"move 1020 4"});
    QThread::msleep(1000);

    QProcess tree;
    tree.setProcessEnvironment(env);
    tree.start("swaymsg", {"-s", sway->ipc, "-t", "get_tree", "-r"});
    tree.waitForFinished(10000);
    QRect window;
    std::function<void(const QJsonObject&)> find = [&](const QJsonObject& node) {
        if (node.value("name").toString() == "GtkText") {
            const QJsonObject r = node.value("rect").toObject();
            window = QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                           r.value("height").toInt());
        }
        for (const char* key : {"nodes", "floating_nodes"})
            for (const auto& child : node.value(key).toArray())
                find(child.toObject());
    };
    find(QJsonDocument::fromJson(tree.readAllStandardOutput()).object());
    ASSERT_FALSE(window.isEmpty());
    const auto [code, err] =
        run(kProgram, {"capture", "active", "--output", own.filePath("gtk.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(picture("gtk.png") == grim(window));

    // Scrolled through the overlay, its text comes out whole: every line once, in order.
    QProcess* capture =
        start(kProgram, {"capture", "scroll", "--output", own.filePath("lines.png")});
    ASSERT_TRUE(shown(QString::fromUtf8("擷取捲動視窗")));
    QThread::msleep(300);
    click(window.center().x(), window.center().y() - 60);
    ASSERT_TRUE(capture->waitForFinished(60000));
    ASSERT_EQ(capture->exitCode(), 0) << capture->readAllStandardError().toStdString();
    const auto [above, below] = xtest::ExpectLinesOnce(picture("lines.png"));
    EXPECT_LE(above, 2) << "only the window's own title above the text";
    EXPECT_LE(below, 3) << "only the buttons' captions below the text";
}
