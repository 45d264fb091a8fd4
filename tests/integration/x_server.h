#pragma once
// A private X server for one test: Xvfb on a free display number, gone when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kvc::xtest {

class XServer {
public:
    // Starts Xvfb with one screen of `size` ("1920x1080x24"). isRunning() tells the outcome.
    explicit XServer(const QString& size = QStringLiteral("1920x1080x24"));
    // Starts Xorg with the dummy driver and sets up monitors with xrandr: each entry is a
    // list of xrandr arguments for one output after the first, for example
    // {"--output", "DUMMY1", "--mode", "1280x1024", "--left-of", "DUMMY0"}.
    static std::unique_ptr<XServer> Dummy(const QString& primaryMode,
                                          const QList<QStringList>& more);
    ~XServer();

    bool isRunning() const { return running_; }
    QString display() const { return QStringLiteral(":%1").arg(number_); }
    // An environment for programs on this server, with private runtime and config folders.
    QProcessEnvironment environment() const;
    QString runtimeDir() const { return home_.path() + QStringLiteral("/runtime"); }
    QString configHome() const { return home_.path() + QStringLiteral("/config"); }

private:
    struct DummyTag {};
    explicit XServer(DummyTag);
    bool startServer(const QString& program, const std::function<QStringList(int)>& args);
    bool xrandr(const QStringList& args) const;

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

// Polls `condition` every 50 ms for up to `ms`; true as soon as it holds.
bool WaitFor(const std::function<bool()>& condition, int ms = 10000);
// Waits until a visible window titled exactly `title` is on the server's screen.
bool WindowShown(const XServer& server, const QString& title, int ms = 10000);

} // namespace kvc::xtest
