#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

namespace kvc::xtest {

XServer::XServer(const QString& size) {
    QDir().mkpath(runtimeDir());
    QDir().mkpath(configHome());
    chmod(QFile::encodeName(runtimeDir()).constData(), 0700);
    for (int n = 90 + int(QCoreApplication::applicationPid() % 200); n < 600; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                       size, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("+extension"), QStringLiteral("RANDR")});
        if (!server_.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && server_.state() == QProcess::Running) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                number_ = n;
                running_ = true;
                QThread::msleep(100);
                return;
            }
            QThread::msleep(20);
        }
        server_.kill();
        server_.waitForFinished();
    }
}

XServer::~XServer() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
}

QProcessEnvironment XServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

UseDisplay::UseDisplay(const XServer& server)
    : oldDisplay_(qgetenv("DISPLAY")), oldRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", server.runtimeDir().toLocal8Bit());
}

UseDisplay::~UseDisplay() {
    qputenv("DISPLAY", oldDisplay_);
    if (oldRuntime_.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
}

} // namespace kvc::xtest
