#include "platform/devtools_document.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>

#include <cmath>
#include <unistd.h>

namespace kvc::platform {
namespace {

// kConnectMs bounds the HTTP transfer, the wait for its reply and the WebSocket connection.
// kCallMs bounds each evaluation.
constexpr int kConnectMs = 1000;
constexpr int kCallMs = 3000;

// Returns the text after "name=" in the first argument that starts with it, or an empty string.
// For example, --remote-debugging-port=9222 gives "9222". A value given as a separate argument is
// not found.
QString OptionValue(const QStringList& commandLine, const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& arg : commandLine)
        if (arg.startsWith(prefix))
            return arg.mid(prefix.size());
    return {};
}

// Runs `loop` until `done` or `ms` pass.
bool WaitUntil(QEventLoop& loop, const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    // Each pass waits at most 20 ms for events, so done and the clock are checked again at least
    // that often.
    while (!done() && clock.elapsed() < ms)
        loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A blocking GET that returns an empty array on timeout or on any network error. The reply is
// declared after the manager, so it is deleted first.
QByteArray Get(const QUrl& url) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(kConnectMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    if (!WaitUntil(
            loop, [&] { return reply->isFinished(); }, kConnectMs) ||
        reply->error() != QNetworkReply::NoError)
        return {};
    return reply->readAll();
}

class DevToolsDocument final : public WebDocument {
public:
    DevToolsDocument(const WindowInfo& window) : window_(window) {}

    // Connects the message handler before waiting, then reports whether the socket reached the
    // connected state within kConnectMs.
    bool open(const QUrl& url) {
        QEventLoop loop;
        socket_.open(url);
        connect_ = QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                                    [this](const QString& text) { received(text); });
        return WaitUntil(
            loop, [&] { return socket_.state() == QAbstractSocket::ConnectedState; }, kConnectMs);
    }

    std::optional<ElementScroll> body() override {
        return metrics(QStringLiteral("document.body"));
    }
    std::optional<ElementScroll> root() override {
        return metrics(QStringLiteral("document.documentElement"));
    }
    bool scrollTo(int x, int y) override { return scroll(QStringLiteral("scrollTo"), x, y); }
    bool scrollBy(int dx, int dy) override { return scroll(QStringLiteral("scrollBy"), dx, dy); }
    // Asks for seven numbers in one call. The seventh, the device pixel ratio, is kept in ratio_,
    // with 1 if it is not a number, and scales the page's CSS sizes to screen pixels.
    std::optional<QRect> viewport() override {
        const QJsonValue v = evaluate(QStringLiteral(
            "[innerWidth, innerHeight, outerWidth, outerHeight, "
            "document.documentElement.clientWidth, document.documentElement.clientHeight, "
            "devicePixelRatio]"));
        const QJsonArray a = v.toArray();
        if (a.size() != 7)
            return std::nullopt;
        ratio_ = a[6].toDouble(1);
        return ViewportOnScreen(window_.rect, a[0].toDouble(), a[1].toDouble(), a[2].toDouble(),
                                a[3].toDouble(), a[4].toDouble(), a[5].toDouble(), ratio_);
    }
    double pixelRatio() override {
        const QJsonValue v = evaluate(QStringLiteral("devicePixelRatio"));
        // 0 stands for no answer.
        return v.isDouble() ? v.toDouble() : 0;
    }

private:
    // A missing element makes the script return null. Its array is then empty, so the result is
    // nullopt. Offsets are rounded in the page because they can be fractional.
    std::optional<ElementScroll> metrics(const QString& element) {
        const QJsonArray a =
            evaluate(
                QStringLiteral("(e => e ? [e.scrollWidth, e.scrollHeight, "
                               "Math.round(e.scrollLeft), Math.round(e.scrollTop)] : null)(%1)")
                    .arg(element))
                .toArray();
        if (a.size() != 4)
            return std::nullopt;
        return ElementScroll{a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()};
    }
    // Scrolls at once (whatever the page's smooth-scrolling style) and answers once the browser
    // has drawn two frames, so the screen shows the new position.
    bool scroll(const QString& how, int x, int y) {
        // Only a promise resolved with true counts as a completed scroll. A timeout or an
        // exception gives an undefined value, which converts to false.
        const QJsonValue v = evaluate(
            QStringLiteral("new Promise(done => { window.%1({left: %2, top: %3, behavior: "
                           "'instant'}); requestAnimationFrame(() => requestAnimationFrame(() "
                           "=> done(true))); })")
                .arg(how)
                .arg(x)
                .arg(y));
        return v.toBool();
    }

    // Returns an undefined value when the socket is not connected, no answer came within kCallMs,
    // the protocol reported an error, or the script threw. returnByValue brings arrays back as
    // JSON, and awaitPromise makes the answer wait for scroll's promise.
    QJsonValue evaluate(const QString& expression) {
        if (socket_.state() != QAbstractSocket::ConnectedState)
            return {};
        const int id = ++lastId_;
        const QJsonObject call{
            {QStringLiteral("id"), id},
            {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("expression"), expression},
                                                   {QStringLiteral("returnByValue"), true},
                                                   {QStringLiteral("awaitPromise"), true}}}};
        answers_.remove(id);
        socket_.sendTextMessage(
            QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
        QEventLoop loop;
        if (!WaitUntil(
                loop, [&] { return answers_.contains(id); }, kCallMs))
            return {};
        // take removes the answer, so answers_ holds only replies no call has collected yet.
        const QJsonObject answer = answers_.take(id);
        const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
        if (answer.contains(QStringLiteral("error")) ||
            result.contains(QStringLiteral("exceptionDetails")))
            return {};
        return result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
    }
    // Messages without an id, the browser's events, are dropped. Replies are stored by id for
    // evaluate to collect.
    void received(const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.contains(QStringLiteral("id")))
            answers_.insert(message.value(QStringLiteral("id")).toInt(), message);
    }

    WindowInfo window_;
    QWebSocket socket_;
    QMetaObject::Connection connect_;
    QHash<int, QJsonObject> answers_;
    int lastId_ = 0;
    double ratio_ = 1;
};

} // namespace

// Returns 0 when there is no usable port. A port of 0 means the browser chose the port itself. For
// example, --remote-debugging-port=0 without --user-data-dir reads the first line of
// ~/.config/chromium/DevToolsActivePort.
int DebuggingPortOf(const QStringList& commandLine, const QString& homeFolder) {
    const QString flag = OptionValue(commandLine, QStringLiteral("--remote-debugging-port"));
    if (flag.isEmpty())
        return 0;
    bool ok = false;
    const int port = flag.toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return 0;
    if (port > 0)
        return port;
    // Port 0: the browser chose one and wrote it into its profile folder.
    QString profile = OptionValue(commandLine, QStringLiteral("--user-data-dir"));
    if (profile.isEmpty())
        profile = homeFolder + QStringLiteral("/.config/chromium");
    QFile file(profile + QStringLiteral("/DevToolsActivePort"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const int written = QString::fromLatin1(file.readLine()).trimmed().toInt(&ok);
    return ok && written > 0 && written <= 65535 ? written : 0;
}

bool LoopbackListenerOwnedBy(const QByteArray& tcpTable, int port, uint uid) {
    const QString local =
        QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : tcpTable.split('\n')) {
        // simplified drops leading blanks and collapses runs of spaces, so field 0 is the slot
        // number and field 7 the uid.
        const QList<QByteArray> f = line.simplified().split(' ');
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        if (f.size() > 7 && QString::fromLatin1(f[1]).toUpper() == local && f[3] == "0A")
            return f[7].toUInt() == uid;
    }
    return false;
}

// Keeps only page targets whose id fits the token pattern, since the id goes into the WebSocket
// address. The first page whose title begins the window title wins. Otherwise a lone page is
// taken, and otherwise the result is empty.
QString PageTargetFor(const QByteArray& targetList, const QString& windowTitle) {
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    QStringList pages;
    QString match;
    for (const QJsonValue& v : QJsonDocument::fromJson(targetList).array()) {
        const QJsonObject target = v.toObject();
        const QString id = target.value(QStringLiteral("id")).toString();
        if (target.value(QStringLiteral("type")).toString() != QLatin1String("page") ||
            !token.match(id).hasMatch())
            continue;
        pages << id;
        const QString title = target.value(QStringLiteral("title")).toString();
        if (match.isEmpty() && !title.isEmpty() && windowTitle.startsWith(title))
            match = id;
    }
    if (!match.isEmpty())
        return match;
    return pages.size() == 1 ? pages.first() : QString();
}

QRect ViewportOnScreen(const QRect& window, double innerWidth, double innerHeight,
                       double outerWidth, double outerHeight, double clientWidth,
                       double clientHeight, double ratio) {
    // The browser's own bars sit above the page; its side borders are equal and the bottom
    // one is as thick.
    const double border = std::max(0.0, (outerWidth - innerWidth) / 2);
    const double top = outerHeight - innerHeight - border;
    auto px = [ratio](double v) { return int(std::lround(v * ratio)); };
    return QRect(window.left() + px(border), window.top() + px(top), px(clientWidth),
                 px(clientHeight));
}

std::unique_ptr<WebDocument> ConnectDevToolsDocument(qint64 pid, const WindowInfo& window) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    // The /proc entry of a process is owned by the process's user.
    if (pid <= 0 || QFileInfo(proc).ownerId() != ::getuid())
        return nullptr; // only a browser of this user
    QFile cmdline(proc + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return nullptr;
    QStringList args;
    // The command line is NUL-separated. Its final NUL leaves an empty last argument, which
    // matches no option.
    for (const QByteArray& a : cmdline.readAll().split('\0'))
        args << QString::fromLocal8Bit(a);
    const int port = DebuggingPortOf(args, QDir::homePath());
    if (port == 0)
        return nullptr;
    // The port must be served by this user, so no other user's program can pose as the
    // browser.
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly) || !LoopbackListenerOwnedBy(tcp.readAll(), port, ::getuid()))
        return nullptr;
    const QString base = QStringLiteral("127.0.0.1:%1").arg(port);
    // A failed GET gives empty JSON, so no page is found and the result is null.
    const QString target =
        PageTargetFor(Get(QUrl(QStringLiteral("http://%1/json/list").arg(base))), window.title);
    if (target.isEmpty())
        return nullptr;
    auto document = std::make_unique<DevToolsDocument>(window);
    if (!document->open(QUrl(QStringLiteral("ws://%1/devtools/page/%2").arg(base, target))))
        return nullptr;
    return document;
}

} // namespace kvc::platform
