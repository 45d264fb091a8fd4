// Folders and documents, launchers, mail hand-off, computer and user name, the way the
// freedesktop.org desktops (X11 and Wayland alike) do them.

#include "platform/desktop_shell.h"

#include "platform/xdg_folders.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace kvc::platform {
namespace {

// Quotes one argument for an Exec line. The argument is quoted when it is empty, so it stays an
// argument, or when it holds a reserved character. Every "%" is doubled either way, so it cannot
// be read as a field code. For example, "a%b" becomes a%%b, unquoted, and my "file" becomes "my
// \"file\"".
QString DesktopEntryQuote(const QString& arg) {
    // Quoting rules of desktop entries: reserved characters force double quotes, inside
    // which ", `, $ and \ are escaped.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needs = arg.isEmpty();
    for (const QChar c : arg)
        needs = needs || reserved.contains(c);
    QString escaped = arg;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needs)
        return escaped;
    // Only the four characters escaped here are escaped inside double quotes. Everything else, the
    // doubled percent signs included, is copied as it stands.
    QString out = QStringLiteral("\"");
    for (const QChar c : escaped) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Escapes a plain key value so that it stays on one line. Backslashes are doubled before newlines
// become \n; in the other order the backslash just written for a newline would be doubled too. For
// example, a\b on two lines becomes a\\b\nc.
QString DesktopEntryValue(QString v) {
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return v;
}

class DesktopShell final : public Shell {
public:
    bool openFolder(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool openDocument(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool openWebPage(const QString& address) override {
        // Only a strictly parsed https address is handed to the desktop. Anything else returns
        // false without opening anything.
        const QUrl url(address, QUrl::StrictMode);
        return url.isValid() && url.scheme() == QLatin1String("https") &&
               QDesktopServices::openUrl(url);
    }
    bool createShortcut(const QString& target, const QString& linkFile,
                        const QStringList& arguments, const QString& description) override {
        // The target and each argument are quoted one by one, then joined with single spaces, so
        // an argument holding spaces stays one argument.
        QStringList exec{DesktopEntryQuote(target)};
        for (const QString& a : arguments)
            exec << DesktopEntryQuote(a);
        const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                                            "Exec=%2\nPath=%3\nTerminal=false\n")
                                 .arg(DesktopEntryValue(description), exec.join(QLatin1Char(' ')),
                                      DesktopEntryValue(QFileInfo(target).absolutePath()));
        // The result of mkpath is not checked; a folder that cannot be made shows up as the open
        // below failing.
        QDir().mkpath(QFileInfo(linkFile).absolutePath());
        QFile f(linkFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(text.toUtf8());
        f.close();
        // Success means a file now stands at linkFile.
        return QFileInfo::exists(linkFile);
    }
    // The desktops on X11 follow the freedesktop.org autostart convention.
    QString startupFolder(int kind) const override { return XdgAutostartFolder(kind); }
    // Returns 0 once xdg-email has started, 1 for a recipient that looks like an option, and 3
    // when the tool did not start within five seconds. On 1 and 3, finished is never called.
    // Otherwise it later gets the tool's exit code, or 4 if the tool crashed.
    int sendMail(const MailMessage& m, std::function<void(int status)> finished) override {
        QStringList args;
        if (!m.subject.isEmpty())
            args << QStringLiteral("--subject") << m.subject;
        if (!m.body.isEmpty())
            args << QStringLiteral("--body") << m.body;
        for (const QString& a : m.attachments)
            args << QStringLiteral("--attach") << a;
        for (const QString& to : m.to) {
            if (to.startsWith(QLatin1Char('-')))
                return 1; // never let a recipient be read as an option
            args << to;
        }
        // An argument list, never a shell string. The tool may stay in the foreground while the
        // mail program shows the message: its outcome arrives when it ends.
        auto* handOver = new QProcess(QCoreApplication::instance());
        handOver->start(QStringLiteral("xdg-email"), args);
        if (!handOver->waitForStarted(5000)) {
            delete handOver;
            return 3;
        }
        QObject::connect(handOver, &QProcess::finished, handOver,
                         [handOver, finished](int exitCode, QProcess::ExitStatus status) {
                             if (finished)
                                 finished(status == QProcess::NormalExit ? exitCode : 4);
                             handOver->deleteLater();
                         });
        return 0;
    }
    QString computerName() const override { return QSysInfo::machineHostName(); }
    QString userName() const override {
        // Takes the name from the password database for the real user id, and falls back to the
        // USER variable only when there is no entry.
        if (const passwd* pw = getpwuid(getuid()))
            return QString::fromLocal8Bit(pw->pw_name);
        return QString::fromLocal8Bit(qgetenv("USER"));
    }
};

} // namespace

std::unique_ptr<Shell> CreateDesktopShell() {
    return std::make_unique<DesktopShell>();
}

} // namespace kvc::platform
