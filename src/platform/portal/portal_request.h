#pragma once
// One request to the desktop portal (org.freedesktop.portal.Desktop on the session bus): the
// caller puts the request's token among the call's options, and the portal answers with the
// Response signal on the request's own object path, which is known before the call so that the
// answer cannot be missed.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

namespace kvc::platform::portal {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");

struct PortalRequest {
    QString token; // the "handle_token" option
    QString path;  // where the Response signal comes
};
PortalRequest NewPortalRequest(const QDBusConnection& bus);

// How a request the caller waits for ended.
struct PortalAnswer {
    enum class Outcome { Unheard, CallFailed, NoAnswer, Refused, Answered };
    Outcome outcome = Outcome::Unheard;
    QString error;       // CallFailed: the bus's message
    QVariantMap results; // Answered
};
// Sends `call` for `request` and waits, up to `timeoutMs`, for the portal's Response; the
// program's events run meanwhile.
PortalAnswer AskPortal(QDBusConnection& bus, const PortalRequest& request, const QDBusMessage& call,
                       int timeoutMs);

} // namespace kvc::platform::portal
