// The Wayland backend against a real compositor: a headless sway (it refuses to run as root, so
// under a user of its own when the tests run as root), a window of ours with a known picture on
// it, and the full-screen capture of the command line compared with grim's picture of the same
// output, pixel for pixel.
#include "x_server.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <unistd.h>

using namespace kvc;

namespace {

const QString kProgram = QStringLiteral(KVC_PROGRAM_PATH);
const QString kProbe = QStringLiteral(KVC_SCROLL_PROBE_PATH);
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
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("KVC_BACKEND", "wayland");
        env.insert("SWAYSOCK", ipc);
        return env;
    }
};

} // namespace

TEST(WaylandBackend, TheFullScreenAndActiveWindowCapturesAreGrimsPictures) {
    if (QStandardPaths::findExecutable("sway").isEmpty() ||
        QStandardPaths::findExecutable("grim").isEmpty())
        GTEST_SKIP() << "sway or grim is not installed";
    Sway sway;
    if (!sway.why.isEmpty())
        GTEST_SKIP() << sway.why.toStdString();
    QTemporaryDir own;
    QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QProcessEnvironment env = sway.client(own.path());

    // A window with a picture of noise, so that every pixel counts.
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(kProbe, {"0", "0", "1024", "768", "1024", "768"});
    ASSERT_TRUE(probe.waitForStarted());
    QThread::msleep(2500); // mapped and drawn

    auto run = [&](const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(30000);
        return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()));
    };
    const auto [code, err] =
        run(kProgram, {"capture", "full", "--output", own.filePath("ours.png")});
    ASSERT_EQ(code, 0) << err.toStdString();
    ASSERT_EQ(run("grim", {own.filePath("grim.png")}).first, 0);
    const QImage ours = QImage(own.filePath("ours.png")).convertToFormat(QImage::Format_RGB32);
    const QImage grim = QImage(own.filePath("grim.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ours.size(), QSize(1024, 768));
    ASSERT_EQ(grim.size(), ours.size());
    EXPECT_TRUE(ours == grim);

    // A second window splits the output; the focused one is the active window, as sway's
    // layout places it.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(kProbe, {"0", "0", "400", "300", "800", "600"});
    ASSERT_TRUE(second.waitForStarted());
    QThread::msleep(2500);
    QProcess tree;
    tree.setProcessEnvironment(env);
    tree.start("swaymsg", {"-s", sway.ipc, "-t", "get_tree", "-r"});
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
    ASSERT_EQ(run("grim", {"-g",
                           QStringLiteral("%1,%2 %3x%4")
                               .arg(focused.x())
                               .arg(focused.y())
                               .arg(focused.width())
                               .arg(focused.height()),
                           own.filePath("grim-active.png")})
                  .first,
              0);
    const QImage active = QImage(own.filePath("active.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(active.size(), focused.size());
    EXPECT_TRUE(active ==
                QImage(own.filePath("grim-active.png")).convertToFormat(QImage::Format_RGB32));
    second.kill();
    second.waitForFinished();

    // What the backend cannot do yet is said, never a black picture.
    const auto [panelCode, panelErr] =
        run(kProgram, {"capture", "rect", "--output", own.filePath("rect.png")});
    EXPECT_EQ(panelCode, 2);
    EXPECT_TRUE(panelErr.contains("KVC_BACKEND=x11")) << panelErr.toStdString();
    EXPECT_FALSE(QFile::exists(own.filePath("rect.png")));
    probe.kill();
    probe.waitForFinished();
}
