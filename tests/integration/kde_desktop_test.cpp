// The program on KDE Plasma's compositor, headless: KWin on a virtual output, a session bus that
// KWin and the test's programs share, and a launcher entry that grants the program KWin's
// screenshot service, as the installed entry does. Windows of ours with known pictures on them
// are captured and compared pixel for pixel with what they show.
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "test_pictures.h"
#include "text_lines.h"
#include "x_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace kvc;

namespace {

const QString kProgram = QStringLiteral(KVC_PROGRAM_PATH);
const QString kProbe = QStringLiteral(KVC_SCROLL_PROBE_PATH);
const QString kPointerDevice = QStringLiteral(KVC_POINTER_PROBE_PATH);

void WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

// KWin on a virtual output of 1024 × 768 and the session bus it serves; `why` says why it
// could not start.
struct HeadlessKWin {
    QTemporaryDir root;
    QString runtime, socket, bus;
    QProcess busDaemon, kwin;
    QString why;

    HeadlessKWin() {
        runtime = root.filePath("run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Every user may join the bus: the compositor and the programs under test.
        bus = root.filePath("bus");
        WriteFile(
            root.filePath("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
            "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=" +
                bus.toUtf8() +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow user=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                "<allow own=\"*\"/>"
                "</policy></busconfig>\n");
        busDaemon.start("dbus-daemon", {"--nofork", "--config-file=" + root.filePath("bus.conf")});
        if (!xtest::WaitFor([&] { return QFile::exists(bus); }, 10000)) {
            why = QStringLiteral("no session bus");
            return;
        }
        // The program's launcher entry, as installed: KWin grants its screenshot service and its
        // fake input to the program whose full path the entry names. The test's mouse is let in
        // the same way.
        WriteFile(
            root.filePath("home/.local/share/applications/org.korvelant.Capture.desktop"),
            "[Desktop Entry]\nType=Application\nName=Korvelant Capture\nExec=" + kProgram.toUtf8() +
                "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n"
                "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
        WriteFile(root.filePath("home/.local/share/applications/kvc-test-mouse.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Test mouse\nNoDisplay=true\nExec=" +
                      kPointerDevice.toUtf8() +
                      "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
        // The installed compositor carries a file capability the machine may not allow to be
        // raised: a copy of it runs as any program does.
        const QString copy = root.filePath("kwin_wayland");
        QFile::copy(QStandardPaths::findExecutable("kwin_wayland"), copy);
        QProcessEnvironment env;
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("home/.config"));
        env.insert("XDG_CACHE_HOME", root.filePath("home/.cache"));
        env.insert("XDG_DATA_HOME", root.filePath("home/.local/share"));
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus);
        kwin.setProcessEnvironment(env);
        kwin.start(copy, {"--virtual", "--width", "1024", "--height", "768", "--no-lockscreen",
                          "--socket", "kwin-test"});
        socket = runtime + QStringLiteral("/kwin-test");
        if (!xtest::WaitFor([&] { return QFile::exists(socket) && kwinOnTheBus(); }, 20000))
            why = QStringLiteral("KWin did not start: ") +
                  QString::fromLocal8Bit(kwin.readAllStandardError()).right(400);
    }
    ~HeadlessKWin() {
        for (QProcess* p : {&kwin, &busDaemon}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
    bool kwinOnTheBus() const {
        QProcess ask;
        ask.start("dbus-send", {"--bus=unix:path=" + bus, "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.kde.KWin"});
        ask.waitForFinished(5000);
        return ask.readAllStandardOutput().contains("boolean true");
    }
    // The environment of a program of this desktop session, with its own home and runtime
    // folder.
    QProcessEnvironment client(const QString& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.remove("KVC_BACKEND");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_RUNTIME_DIR", home + "/run");
        env.insert("WAYLAND_DISPLAY", socket);
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus);
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("XDG_CURRENT_DESKTOP", "KDE");
        return env;
    }
};

class KdePlasma : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"kwin_wayland", "dbus-daemon", "dbus-send"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        kwin = std::make_unique<HeadlessKWin>();
        if (!kwin->why.isEmpty())
            GTEST_SKIP() << kwin->why.toStdString();
        QDir().mkpath(home.filePath("run"));
        QFile::setPermissions(home.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = kwin->client(home.path());
    }
    void TearDown() override {
        for (auto& p : started) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    std::pair<int, QString> run(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, args);
        if (!p.waitForFinished(30000))
            p.kill();
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    // A window of ours showing Noise(width, contentHeight) from its top, placed where KWin puts
    // new windows (the middle of the output); it has the focus once shown.
    void showNoise(int width, int height, int contentHeight = 0) {
        started.push_back(std::make_unique<QProcess>());
        QProcessEnvironment own = env;
        own.insert("QT_QPA_PLATFORM", "wayland");
        started.back()->setProcessEnvironment(own);
        started.back()->start(kProbe, {"0", "0", QString::number(width), QString::number(height),
                                       QString::number(width),
                                       QString::number(contentHeight ? contentHeight : height)});
        started.back()->waitForStarted();
        QThread::msleep(2500); // mapped and drawn
    }
    // The test's mouse: a click at (x, y) of KWin's layout, taken in before it returns.
    bool click(int x, int y) {
        return mouseDoes({QStringLiteral("move %1 %2 1024 768").arg(x).arg(y),
                          QStringLiteral("press"), QStringLiteral("release")});
    }
    // The test's mouse and keyboard: each line taken in before the next.
    bool mouseDoes(const QStringList& lines) {
        if (!mouse) {
            mouse = start(kPointerDevice);
            if (!mouse->waitForReadyRead(10000) || !mouse->readAll().contains("ready"))
                return false;
        }
        for (const QString& line : lines) {
            mouse->write((line + QLatin1Char('\n')).toUtf8());
            while (!mouse->canReadLine())
                if (!mouse->waitForReadyRead(5000))
                    return false;
            mouse->readLine();
        }
        return true;
    }
    QProcess* start(const QString& program, const QStringList& args = {}) {
        started.push_back(std::make_unique<QProcess>());
        started.back()->setProcessEnvironment(env);
        started.back()->start(program, args);
        started.back()->waitForStarted();
        return started.back().get();
    }
    // The settings the program reads at its start, in its home.
    void writeSettings(const std::function<void(TProgramSettings&)>& change) {
        TProgramSettings s(96);
        s.AudioNotification = false;
        change(s);
        const QString folder = home.filePath(".config/Korvelant/KVC/");
        QDir().mkpath(folder);
        ASSERT_TRUE(SaveSettings(s, SettingsFolders{folder, folder}));
    }
    // What KDE's shortcut service binds to `key` (the toolkit's number of the combination).
    QString holderOf(int key) {
        QProcess ask;
        ask.start("dbus-send",
                  {"--bus=unix:path=" + kwin->bus, "--print-reply", "--dest=org.kde.kglobalaccel",
                   "/kglobalaccel", "org.kde.KGlobalAccel.getGlobalShortcutsByKey",
                   QStringLiteral("int32:%1").arg(key)});
        ask.waitForFinished(5000);
        return QString::fromUtf8(ask.readAllStandardOutput());
    }
    QImage picture(const QString& name) {
        return QImage(home.filePath(name)).convertToFormat(QImage::Format_RGB32);
    }
    // The pictures left anywhere in the program's home.
    QStringList picturesLeft() {
        QStringList found;
        QDirIterator it(home.path(), {"*.png", "*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    std::unique_ptr<HeadlessKWin> kwin;
    QTemporaryDir home;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> started;
    QProcess* mouse = nullptr;
};

// Where `part` stands in `whole`, pixel for pixel; none when nowhere.
std::optional<QPoint> Find(const QImage& whole, const QImage& part) {
    for (int y = 0; y + part.height() <= whole.height(); ++y)
        for (int x = 0; x + part.width() <= whole.width(); ++x)
            if (whole.pixel(x, y) == part.pixel(0, 0) &&
                whole.pixel(x + 1, y) == part.pixel(1, 0) &&
                whole.copy(x, y, part.width(), part.height()) == part)
                return QPoint(x, y);
    return std::nullopt;
}

} // namespace

// The full screen and the active window come from KWin's own pictures (the entry grants them):
// exact, and no file of the desktop's is left behind.
TEST_F(KdePlasma, TheFullScreenAndTheActiveWindowAreExactAndLeaveNothingBehind) {
    const QImage big = testing_support::Noise(500, 400);
    showNoise(500, 400);
    const auto [code, err] = run({"capture", "full", "--output", home.filePath("full.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    const QImage full = picture("full.png");
    ASSERT_EQ(full.size(), QSize(1024, 768));
    const std::optional<QPoint> at = Find(full, big);
    EXPECT_TRUE(at) << "the window's picture is in the screen's, pixel for pixel";

    // A second window takes the focus: the active window is it, whole and alone.
    const QImage small = testing_support::Noise(300, 200);
    showNoise(300, 200);
    const auto [activeCode, activeErr] =
        run({"capture", "active", "--output", home.filePath("active.png")});
    ASSERT_EQ(activeCode, 0) << activeErr.toStdString();
    EXPECT_TRUE(picture("active.png") == small);

    // The pictures written are the two asked for, nothing else anywhere in the home.
    QStringList left = picturesLeft();
    left.removeAll(home.filePath("full.png"));
    left.removeAll(home.filePath("active.png"));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// The scrolling capture wheels the window through KWin's fake input (the entry lets the program
// in) and stitches the content whole and exact.
TEST_F(KdePlasma, AScrollingWindowComesOutWholeAndExact) {
    showNoise(600, 400, 1500);
    QProcess* capture =
        start(kProgram, {"capture", "scroll", "--output", home.filePath("scroll.png")});
    QThread::msleep(2500); // the overlay is up
    ASSERT_TRUE(click(512, 384)) << "the test's mouse is not let in";
    ASSERT_TRUE(capture->waitForFinished(60000));
    ASSERT_EQ(capture->exitCode(), 0) << capture->readAllStandardError().toStdString();
    const QImage got = picture("scroll.png");
    const QImage expected = testing_support::Noise(600, 1500);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

// The panel's hotkeys are KDE's global shortcuts, registered under the program's launcher entry
// (where System Settings shows them): pressed anywhere, they run their capture.
TEST_F(KdePlasma, AHotkeyPressedRunsItsCapture) {
    const QString out = home.filePath("out");
    QDir().mkpath(out);
    writeSettings([&](TProgramSettings& s) {
        s.CaptureDestination = 3; // saved at once, under the name below
        s.AutoOutputFolder = out + "/";
        s.FilenameTemplate = "latest";
        s.AutoOutputFormat = 3; // PNG
    });
    showNoise(500, 400);
    start(kProgram);
    // Print (the toolkit's 0x01000009) runs the full-screen capture, hotkey 5.
    const auto bound = [&] {
        const QString holder = holderOf(0x01000009);
        return holder.contains("\"org.korvelant.Capture\"") && holder.contains("\"hotkey-5\"");
    };
    ASSERT_TRUE(xtest::WaitFor(bound, 20000)) << holderOf(0x01000009).toStdString();
    ASSERT_TRUE(mouseDoes({"keys 99"}));
    const QString file = out + "/latest.png";
    ASSERT_TRUE(xtest::WaitFor([&] { return !QImage(file).isNull(); }, 20000));
    const QImage full = QImage(file).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(full.size(), QSize(1024, 768));
    EXPECT_TRUE(Find(full, testing_support::Noise(500, 400)));
}

// A program we did not write, in its ordinary state: zenity's text window (GTK, its own title
// bar drawn by itself, its buttons below the text). The active window is the part of KWin's
// screen it covers, and the scrolling capture holds every line of its text once, in order.
TEST_F(KdePlasma, AGtkTextWindowIsCapturedAsItShows) {
    const QString zenity = QStandardPaths::findExecutable(QStringLiteral("zenity"));
    if (zenity.isEmpty())
        GTEST_SKIP() << "no zenity on this machine";
    QTemporaryDir text;
    started.push_back(std::make_unique<QProcess>());
    QProcess* gtk = started.back().get();
    xtest::StartGtkTextWindowOnWayland(*gtk, zenity, env, text);
    QThread::msleep(3000); // mapped, drawn and focused

    const auto [code, err] = run({"capture", "active", "--output", home.filePath("gtk.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    const QImage window = picture("gtk.png");
    ASSERT_GT(window.width(), 400) << "the text window, not something else";
    const auto [fullCode, fullErr] = run({"capture", "full", "--output", home.filePath("all.png")});
    ASSERT_EQ(fullCode, 0) << fullErr.toStdString();
    const std::optional<QPoint> at = Find(picture("all.png"), window);
    ASSERT_TRUE(at) << "the active window is the screen's pixels where it stands";

    // Scrolled through the overlay, its text comes out whole: every line once, in order.
    QProcess* capture =
        start(kProgram, {"capture", "scroll", "--output", home.filePath("lines.png")});
    QThread::msleep(2500); // the overlay is up
    const QPoint centre = QRect(*at, window.size()).center();
    ASSERT_TRUE(click(centre.x(), centre.y() - 60));
    ASSERT_TRUE(capture->waitForFinished(60000));
    ASSERT_EQ(capture->exitCode(), 0) << capture->readAllStandardError().toStdString();
    const auto [above, below] = xtest::ExpectLinesOnce(picture("lines.png"));
    EXPECT_LE(above, 2) << "only the window's own title above the text";
    EXPECT_LE(below, 3) << "only the buttons' captions below the text";
}
