#include "portal_screenshot.h"

#include "portal_request.h"

#include <QUrl>

namespace kvc::platform::portal {

QImage PortalScreenshot(QString* why) {
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return QImage();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("no session bus to reach the desktop portal on"));
    const PortalRequest request = NewPortalRequest(bus);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    call << QString() // no parent window
         << QVariantMap{{QStringLiteral("handle_token"), request.token},
                        {QStringLiteral("interactive"), false},
                        {QStringLiteral("modal"), false}};
    const PortalAnswer answer = AskPortal(bus, request, call, 30000);
    switch (answer.outcome) {
    case PortalAnswer::Outcome::Unheard:
        return fail(QStringLiteral("the desktop portal's answer cannot be heard"));
    case PortalAnswer::Outcome::CallFailed:
        return fail(
            QStringLiteral("the desktop portal offers no screenshot (%1)").arg(answer.error));
    case PortalAnswer::Outcome::NoAnswer:
        return fail(QStringLiteral("the desktop portal did not answer"));
    case PortalAnswer::Outcome::Refused:
        return fail(QStringLiteral("the desktop refused the screenshot"));
    case PortalAnswer::Outcome::Answered:
        break;
    }
    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    const QImage picture(uri.toLocalFile());
    if (picture.isNull())
        return fail(QStringLiteral("the desktop portal's picture cannot be read"));
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace kvc::platform::portal
