#include "portal_screenshot.h"

#include "portal_request.h"

#include "platform/file_access.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace kvc::platform::portal {
namespace {

// The portal answers with a file of its own choosing (a fixed name in the temporary folder, or
// a new file in the user's Pictures): a hand-over, not the user's screenshot, removed once read
// so that no capture leaves a file behind. Only a regular file of this user written since the
// request is removed.
void RemoveHandOver(const QString& path, const QDateTime& asked) {
    const QFileInfo file(path);
    if (!IsRegularFileOfOurs(QFile::encodeName(path).toStdString()) || file.lastModified() < asked)
        return;
    QFile::remove(path);
}

} // namespace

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
    // File times may be a second coarse: a file written in the second of the request is new.
    const QDateTime asked = QDateTime::currentDateTime().addSecs(-1);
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
    RemoveHandOver(uri.toLocalFile(), asked);
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace kvc::platform::portal
