/*
 * Runs a private X server for one test and stops it when the object is destroyed. Both
 * constructors first create the runtime and config folders under the temporary home and make the
 * runtime folder owner-only. startServer picks a display number that is not in use and launches
 * either Xvfb or Xorg with the dummy driver. It accepts a number only once the lock file names its
 * own process. Dummy then lays out the outputs by running xrandr with environment(). UseDisplay
 * points this process at the server for its own lifetime, and WaitFor and WindowShown poll with
 * short sleeps.
 */
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>

namespace kvc::xtest {

XServer::XServer(const QString& size) {
    QDir().mkpath(runtimeDir());
    QDir().mkpath(configHome());
    // XDG_RUNTIME_DIR is expected to be reachable only by its owner, hence mode 0700.
    chmod(QFile::encodeName(runtimeDir()).constData(), 0700);
    // The lambda is called once for each candidate display number n, and `size` becomes the
    // geometry of screen 0, for example "1920x1080x24".
    startServer(QStringLiteral("Xvfb"), [&](int n) {
        return QStringList{QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                           QStringLiteral("0"), size, QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("+extension"),
                           QStringLiteral("RANDR"),
                           // A desktop always has clients (a window manager, a session); a
                           // bare server resets when its last client leaves and refuses the
                           // next one meanwhile, as between a capture's connection and the
                           // editor's.
                           QStringLiteral("-noreset")};
    });
}

// Only prepares the folders and starts no server, so running_ stays false until Dummy sets it.
XServer::XServer(DummyTag) {
    QDir().mkpath(runtimeDir());
    QDir().mkpath(configHome());
    chmod(QFile::encodeName(runtimeDir()).constData(), 0700);
}

// The object is returned even when a step fails, so the caller must check isRunning().
std::unique_ptr<XServer> XServer::Dummy(const QString& primaryMode,
                                        const QList<QStringList>& more) {
    std::unique_ptr<XServer> x(new XServer(DummyTag{}));
    const QString dir = x->home_.path();
    QFile conf(dir + QStringLiteral("/xorg.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return x;
    // "Virtual 4000 2200" bounds the combined desktop, so all outputs placed by xrandr must fit
    // inside it.
    conf.write("Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
               "  VideoRam 256000\nEndSection\n"
               "Section \"Monitor\"\n  Identifier \"Monitor0\"\n  HorizSync 5.0-1000.0\n"
               "  VertRefresh 5.0-200.0\nEndSection\n"
               "Section \"Screen\"\n  Identifier \"Screen0\"\n  Device \"dummy\"\n"
               "  Monitor \"Monitor0\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
               "    Depth 24\n    Virtual 4000 2200\n  EndSubSection\nEndSection\n");
    conf.close();
    // An empty folder is passed as -configdir in place of the default one.
    QDir().mkpath(dir + QStringLiteral("/conf.d"));
    const bool started = x->startServer(QStringLiteral("Xorg"), [&](int n) {
        return QStringList{QStringLiteral(":%1").arg(n),       QStringLiteral("-config"),
                           dir + QStringLiteral("/xorg.conf"), QStringLiteral("-configdir"),
                           dir + QStringLiteral("/conf.d"),    QStringLiteral("-logfile"),
                           dir + QStringLiteral("/xorg.log"),  QStringLiteral("-noreset"),
                           QStringLiteral("-nolisten"),        QStringLiteral("tcp")};
    });
    if (!started)
        return x;
    // The primary output is always DUMMY0 and gets primaryMode.
    bool ok = x->xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY0"),
                         QStringLiteral("--mode"), primaryMode, QStringLiteral("--primary")});
    // Extra outputs are named by their position in `more`: the first entry is DUMMY1, the second
    // DUMMY2, and so on.
    int output = 1;
    for (const QStringList& args : more) {
        const QString name = QStringLiteral("DUMMY%1").arg(output++);
        // If the entry has a value after "--mode", that mode is first added to the output. For
        // {"--output","DUMMY1","--mode","1280x1024",...} this runs "xrandr --addmode DUMMY1
        // 1280x1024" before the entry's own arguments.
        const qsizetype mode = args.indexOf(QStringLiteral("--mode"));
        if (mode >= 0 && mode + 1 < args.size())
            ok = ok && x->xrandr({QStringLiteral("--addmode"), name, args[mode + 1]});
        // Because of the short-circuit `ok && ...`, every xrandr call after a failure is skipped.
        ok = ok && x->xrandr(args);
    }
    // Overrides the true set by startServer whenever any xrandr call failed. The destructor still
    // stops the process, because it checks the process state rather than running_.
    x->running_ = ok;
    return x;
}

// Succeeds only if xrandr exits normally with code 0 within 10 seconds.
bool XServer::xrandr(const QStringList& args) const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("xrandr"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

namespace {
// Returns the PID written in the display's lock file, or -1 when the file cannot be read or does
// not hold a number.
qint64 LockOwner(int display) {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display));
    if (!lock.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 pid = lock.readAll().trimmed().toLongLong(&ok);
    return ok ? pid : -1;
}
} // namespace

// The scan starts at 90 plus the PID modulo 200, so test processes running at the same time tend
// to start far apart. For PID 12345 the scan starts at 235 and runs up to 599. Numbers that
// already have a lock file or socket are skipped.
bool XServer::startServer(const QString& program, const std::function<QStringList(int)>& args) {
    for (int n = 90 + int(QCoreApplication::applicationPid() % 200); n < 600; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(program, args(n));
        // A program that fails to launch fails the whole search; no further number is tried.
        if (!server_.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        // Waits up to 15 seconds. If the server exits early, for example after losing the number
        // to another server, the loop ends and the next number is tried.
        while (clock.elapsed() < 15000 && server_.state() == QProcess::Running) {
            // The display is ours only when the lock names our server: another test may have
            // started a server on the same number a moment before, and ours then gives up.
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                LockOwner(n) == server_.processId()) {
                number_ = n;
                running_ = true;
                QThread::msleep(200);
                return true;
            }
            QThread::msleep(20);
        }
        // The process is killed and reaped before the next number, so server_ can be started
        // again.
        server_.kill();
        server_.waitForFinished();
    }
    return false;
}

// Asks the server to terminate and falls back to kill if it has not finished within 3 seconds.
XServer::~XServer() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
}

// Child processes started with this environment reach only this server. Qt is forced onto xcb and
// WAYLAND_DISPLAY is removed, so nothing connects to a Wayland session.
QProcessEnvironment XServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KVC_BACKEND"), QStringLiteral("x11"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// Saves the old values before overwriting them, so the destructor can restore them.
UseDisplay::UseDisplay(const XServer& server)
    : oldDisplay_(qgetenv("DISPLAY")), oldRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", server.runtimeDir().toLocal8Bit());
}

UseDisplay::~UseDisplay() {
    // An unset DISPLAY comes back set to an empty value, while an empty runtime folder is unset.
    qputenv("DISPLAY", oldDisplay_);
    if (oldRuntime_.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
}

// Checks once more after the time is up, so a condition that became true during the last 50 ms
// sleep still counts. With ms 0 it checks exactly once.
bool WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

bool WindowShown(const XServer& server, const QString& title, int ms) {
    return WaitFor(
        [&] {
            QProcess p;
            p.setProcessEnvironment(server.environment());
            // The title is anchored with ^ and $ so that only an exact title matches, not one that
            // merely contains it.
            p.start(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
            p.waitForFinished();
            // xdotool prints one id per matching window, so any output means the window is
            // visible.
            return !p.readAllStandardOutput().trimmed().isEmpty();
        },
        ms);
}

} // namespace kvc::xtest
