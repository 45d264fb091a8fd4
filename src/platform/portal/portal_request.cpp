/*
 * Builds a portal request's token and object path and waits for its Response signal. AskPortal
 * connects a PortalResponse to the request's path before the call, makes the call blocking, and,
 * if no answer came yet, runs a local event loop until the signal or a timer quits it. The call's
 * error, a missing answer and the portal's code end up in one PortalAnswer.
 */
#include "portal_request.h"

#include <QEventLoop>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

namespace kvc::platform::portal {

// Hears the one Response signal of a portal request.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    uint code = 2; // the portal's "ended some other way" until it answers
    QVariantMap results;
    bool answered = false;
    QEventLoop loop;

public Q_SLOTS:
    void response(uint answer, const QVariantMap& values) {
        code = answer;
        results = values;
        answered = true;
        loop.quit();
    }
};

PortalRequest NewPortalRequest(const QDBusConnection& bus) {
    // Thirty-two random bits as eight zero-padded hex digits, so the token reads like
    // "kvc00ab12cd".
    const QString token = QStringLiteral("kvc%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                      QLatin1Char('0'));
    // The bus's unique name, such as ":1.42", loses its colon and has dots turned into
    // underscores, giving "1_42" in the path.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return {token,
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token)};
}

PortalAnswer AskPortal(QDBusConnection& bus, const PortalRequest& request, const QDBusMessage& call,
                       int timeoutMs) {
    using Outcome = PortalAnswer::Outcome;
    PortalResponse response;
    // A failed connect returns the default answer, whose outcome is Unheard.
    if (!bus.connect(kPortalService, request.path, kPortalRequest, QStringLiteral("Response"),
                     &response, SLOT(response(uint, QVariantMap))))
        return {};
    PortalAnswer answer;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        answer = {Outcome::CallFailed, reply.errorMessage(), {}};
    } else {
        // The Response may already have come while the call blocked; only otherwise is there a
        // wait, bounded by timeoutMs.
        if (!response.answered) {
            QTimer::singleShot(timeoutMs, &response.loop, &QEventLoop::quit);
            response.loop.exec();
        }
        // Any non-zero response code counts as Refused, and only code 0 as Answered.
        answer.outcome = !response.answered   ? Outcome::NoAnswer
                         : response.code != 0 ? Outcome::Refused
                                              : Outcome::Answered;
        answer.results = response.results;
    }
    // Disconnected on both branches because the response object lives on this stack frame.
    bus.disconnect(kPortalService, request.path, kPortalRequest, QStringLiteral("Response"),
                   &response, SLOT(response(uint, QVariantMap)));
    return answer;
}

} // namespace kvc::platform::portal

#include "portal_request.moc"
