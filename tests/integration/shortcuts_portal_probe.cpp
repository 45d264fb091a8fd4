// A desktop portal that offers global shortcuts and nothing else, on the session bus it is
// started with, as a desktop that binds them would: it grants every request, prints each
// binding ("bound ID TRIGGER DESCRIPTION"), and sends the Activated signal for every
// "activate ID" line of its standard input, as if the user pressed the keys.
//   shortcuts_portal_probe   (with $DBUS_SESSION_BUS_ADDRESS)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cstdio>
#include <unistd.h>

namespace {

// A virtual D-Bus object at the portal path answers Get with version 1. It handles CreateSession
// and BindShortcuts by replying with a request object path, then emitting that request's Response
// signal with code 0. CreateSession stores the session path in the Portal, and main later uses it
// as the first argument of each Activated signal built from an "activate ID" line on standard
// input. main prints "ready" only after both the object and the well-known name are registered.
// Each output line is flushed at once, so a test reading the pipe sees it as it happens.
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

class Portal : public QDBusVirtualObject {
public:
    // Holds the path built by the latest CreateSession; a later session replaces it.
    QString session;

    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.freedesktop.portal.GlobalShortcuts\"/>");
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        // Any Get, whatever property it asks for, is answered with version 1.
        if (m.member() == QLatin1String("Get")) {
            bus.send(m.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        // Both handled methods carry their options map as the last argument.
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().constLast());
        // The sender's unique name loses its leading colon and has dots turned into underscores,
        // so ":1.42" becomes "1_42" in the request and session paths.
        QString sender = m.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value("handle_token").toString());
        QVariantMap results;
        if (m.member() == QLatin1String("CreateSession")) {
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(sender, options.value("session_handle_token").toString());
            results.insert("session_handle", session);
            std::printf("session\n");
            std::fflush(stdout);
        } else if (m.member() == QLatin1String("BindShortcuts")) {
            // Argument 1 is the array of shortcuts, each a structure of an id and a property map.
            const QDBusArgument shortcuts = m.arguments().at(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                std::printf("bound %s %s %s\n", qPrintable(id),
                            qPrintable(properties.value("preferred_trigger").toString()),
                            qPrintable(properties.value("description").toString()));
            }
            shortcuts.endArray();
            std::fflush(stdout);
        } else {
            // Any other method is left unhandled by returning false.
            return false;
        }
        // The reply carrying the request path goes out before the Response signal sent on that
        // path.
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // Code 0 reports success; results holds session_handle only for CreateSession and is empty
        // for BindShortcuts.
        response << 0u << results;
        bus.send(response);
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal;
    if (!bus.registerVirtualObject(kPath, &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[256];
        // One read takes at most 255 bytes, leaving room for the terminator, so a line split
        // across two reads is seen as two pieces; end of input or a read error quits the program.
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        line[n] = 0;
        for (const QString& l : QString::fromUtf8(line).split('\n', Qt::SkipEmptyParts)) {
            if (!l.startsWith("activate "))
                continue;
            QDBusMessage activated =
                QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Activated"));
            // mid(9) drops the nine characters of "activate "; the timestamp is 0 and the options
            // are empty.
            activated << QVariant::fromValue(QDBusObjectPath(portal.session)) << l.mid(9).trimmed()
                      << qulonglong(0) << QVariantMap();
            bus.send(activated);
        }
    });
    return app.exec();
}
