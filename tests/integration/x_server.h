#pragma once
// A private X server for one test: Xvfb on a free display number, gone when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kvc::xtest {

class XServer {
public:
    // Starts Xvfb with one screen of `size` ("1920x1080x24"). isRunning() tells the outcome.
    explicit XServer(const QString& size = QStringLiteral("1920x1080x24"));
    ~XServer();

    bool isRunning() const { return running_; }
    QString display() const { return QStringLiteral(":%1").arg(number_); }
    // An environment for programs on this server, with private runtime and config folders.
    QProcessEnvironment environment() const;
    QString runtimeDir() const { return home_.path() + QStringLiteral("/runtime"); }
    QString configHome() const { return home_.path() + QStringLiteral("/config"); }

private:
    QProcess server_;
    QTemporaryDir home_;
    int number_ = -1;
    bool running_ = false;
};

// Sets DISPLAY (and the private folders) of this process to the server while it lives.
class UseDisplay {
public:
    explicit UseDisplay(const XServer& server);
    ~UseDisplay();

private:
    QByteArray oldDisplay_, oldRuntime_;
};

} // namespace kvc::xtest
