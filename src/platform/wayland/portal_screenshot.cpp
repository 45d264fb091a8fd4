#include "portal_screenshot.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace kvc::platform::wayland {

// Hears the one Response signal of a portal request.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    // The code stays 2 if no Response ever arrives; 0 means the portal gave a picture.
    uint code = 2; // the portal's "ended some other way" until it answers
    QVariantMap results;
    bool answered = false;
    // This loop runs only when the Screenshot call returns before the Response has been heard.
    QEventLoop loop;

public Q_SLOTS:
    void response(uint answer, const QVariantMap& values) {
        code = answer;
        results = values;
        answered = true;
        loop.quit();
    }
};

// The function returns a null image on failure and writes the reason to `why` only when a pointer
// is given. It can block for up to about a minute: thirty seconds for the call and thirty for the
// answer.
QImage PortalScreenshot(QString* why) {
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return QImage();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("no session bus to reach the desktop portal on"));
    // The request's object path is known before the call, so its answer cannot be missed.
    const QString token = QStringLiteral("kvc%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                      QLatin1Char('0'));
    // The bus's unique name, such as :1.42, loses its colon and has its dots replaced to give
    // 1_42. This gives the request path that the portal will use,
    // /org/freedesktop/portal/desktop/request/1_42/kvc0a1b2c3d.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    PortalResponse response;
    // The subscription is made before the call, so a Response sent while the call is still
    // blocking is not lost.
    if (!bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), path,
                     QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                     &response, SLOT(response(uint, QVariantMap))))
        return fail(QStringLiteral("the desktop portal's answer cannot be heard"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    // handle_token is what makes the portal use the path computed above.
    call << QString() // no parent window
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false},
                        {QStringLiteral("modal"), false}};
    // The call blocks for at most 30000 ms. The reply only confirms the request; the picture
    // arrives later in the Response signal.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fail(QStringLiteral("the desktop portal offers no screenshot (%1)")
                        .arg(reply.errorMessage()));
    if (!response.answered) {
        // The timer ends the wait after 30 seconds if no Response comes. Otherwise response()
        // quits the loop as soon as the answer arrives.
        QTimer::singleShot(30000, &response.loop, &QEventLoop::quit);
        response.loop.exec();
    }
    // The connection is dropped before `response` goes out of scope, so a late signal cannot reach
    // a destroyed object.
    bus.disconnect(QStringLiteral("org.freedesktop.portal.Desktop"), path,
                   QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                   &response, SLOT(response(uint, QVariantMap)));
    if (!response.answered)
        return fail(QStringLiteral("the desktop portal did not answer"));
    if (response.code != 0)
        return fail(QStringLiteral("the desktop refused the screenshot"));
    // The portal returns a file URL; toLocalFile turns it into a path that QImage can load.
    const QUrl uri(response.results.value(QStringLiteral("uri")).toString());
    const QImage picture(uri.toLocalFile());
    if (picture.isNull())
        return fail(QStringLiteral("the desktop portal's picture cannot be read"));
    // The conversion gives callers a single pixel format, whatever format the file on disk uses.
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace kvc::platform::wayland

#include "portal_screenshot.moc"
