#include "portal_shortcuts.h"

#include "platform/key_names.h"

#include "portal_request.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

namespace kvc::platform::portal {

// One shortcut as the portal's BindShortcuts takes it: (s a{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

} // namespace kvc::platform::portal

Q_DECLARE_METATYPE(kvc::platform::portal::PortalShortcut)
Q_DECLARE_METATYPE(QList<kvc::platform::portal::PortalShortcut>)

namespace kvc::platform::portal {
namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

QString ShortcutId(int id) {
    return QStringLiteral("hotkey-%1").arg(id);
}

} // namespace

QString PortalTrigger(quint32 modifiers, KeyCode key) {
    QString name;
    if (IsLetterOrDigit(key))
        name = QChar(char(key)).toLower();
    else if (IsFunctionKey(key))
        name = QStringLiteral("F%1").arg(key - 0x70 + 1);
    else if (const NamedKey* named = NamedKeyOf(key))
        name = QLatin1String(named->xkbName);
    if (name.isEmpty())
        return name;
    QStringList parts;
    if (modifiers & ModControl)
        parts << QStringLiteral("CTRL");
    if (modifiers & ModAlt)
        parts << QStringLiteral("ALT");
    if (modifiers & ModShift)
        parts << QStringLiteral("SHIFT");
    if (modifiers & ModWin)
        parts << QStringLiteral("LOGO");
    return (parts << name).join(QLatin1Char('+'));
}

// A portal session and the hotkeys bound in it. The portal asks the user about the whole set
// at once, so registrations made together are bound together, once the program is idle; the
// binding's answer (the user may take their time in the desktop's dialog) arrives as a signal,
// never waited for.
class PortalShortcuts final : public QObject, public Hotkeys {
    Q_OBJECT
public:
    bool open() {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return bus_.isConnected() && offered();
    }

    bool registerHotkey(int id, quint32 modifiers, KeyCode key) override {
        const QString trigger = PortalTrigger(modifiers, key);
        if (trigger.isEmpty())
            return false;
        wanted_[id] = trigger;
        scheduleBinding();
        return true; // the desktop decides in the end, and may ask the user
    }
    void unregisterHotkey(int id) override { wanted_.remove(id); }
    void setDescription(int id, const QString& text) override { descriptions_[id] = text; }
    void setHandler(std::function<void(int)> handler) override { handler_ = std::move(handler); }
    void setLostHandler(std::function<void(int)>) override {}

private:
    // The portal session, made at the first binding: a command that binds nothing (a capture
    // from the command line) opens none. It is made at once (no dialog is involved) and waited
    // for, briefly.
    bool haveSession() {
        if (!session_.isEmpty())
            return true;
        const PortalRequest request = NewPortalRequest(bus_);
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kInterface,
                                                           QStringLiteral("CreateSession"));
        call << QVariantMap{{QStringLiteral("handle_token"), request.token},
                            {QStringLiteral("session_handle_token"), request.token}};
        const PortalAnswer answer = AskPortal(bus_, request, call, 10000);
        if (answer.outcome == PortalAnswer::Outcome::Answered)
            session_ = answer.results.value(QStringLiteral("session_handle")).toString();
        if (session_.isEmpty() ||
            !bus_.connect(kPortalService, kPortalPath, kInterface, QStringLiteral("Activated"),
                          this,
                          SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)))) {
            qWarning("korvelant-capture: the desktop portal opened no session for the hotkeys");
            session_.clear();
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void bindingAnswered(uint code, const QVariantMap&) {
        bus_.disconnect(kPortalService, bindingPath_, kPortalRequest, QStringLiteral("Response"),
                        this, SLOT(bindingAnswered(uint, QVariantMap)));
        bindingPath_.clear();
        if (code == 0)
            bound_ = sent_;
        // Keys changed while the desktop was asking: bound again, with the new set.
        if (code == 0 && wanted_ != bound_)
            scheduleBinding();
    }
    void activated(const QDBusObjectPath& session, const QString& shortcut, qulonglong,
                   const QVariantMap&) {
        if (session.path() != session_ || !handler_)
            return;
        for (auto it = wanted_.cbegin(); it != wanted_.cend(); ++it)
            if (ShortcutId(it.key()) == shortcut)
                handler_(it.key());
    }

private:
    // Whether a running portal has the interface, asked without starting a portal that is not
    // running: a command-line capture should not wait for one.
    bool offered() {
        const QDBusMessage owner =
            bus_.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("NameHasOwner"))
                          << kPortalService,
                      QDBus::Block, 2000);
        if (owner.type() != QDBusMessage::ReplyMessage || !owner.arguments().value(0).toBool())
            return false;
        const QDBusMessage version =
            bus_.call(QDBusMessage::createMethodCall(
                          kPortalService, kPortalPath,
                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
                          << kInterface << QStringLiteral("version"),
                      QDBus::Block, 2000);
        return version.type() == QDBusMessage::ReplyMessage;
    }

    void scheduleBinding() {
        if (!bindingScheduled_) {
            bindingScheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                bindingScheduled_ = false;
                if (wanted_ != bound_ && bindingPath_.isEmpty())
                    bind();
            });
        }
    }

    void bind() {
        if (!haveSession())
            return;
        QList<PortalShortcut> shortcuts;
        for (auto it = wanted_.cbegin(); it != wanted_.cend(); ++it)
            shortcuts << PortalShortcut{
                ShortcutId(it.key()),
                {{QStringLiteral("description"),
                  descriptions_.value(it.key(),
                                      QStringLiteral("Korvelant Capture %1").arg(it.key()))},
                 {QStringLiteral("preferred_trigger"), it.value()}}};
        const PortalRequest request = NewPortalRequest(bus_);
        bindingPath_ = request.path;
        sent_ = wanted_;
        bus_.connect(kPortalService, bindingPath_, kPortalRequest, QStringLiteral("Response"), this,
                     SLOT(bindingAnswered(uint, QVariantMap)));
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kInterface,
                                                           QStringLiteral("BindShortcuts"));
        call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
             << QString() << QVariantMap{{QStringLiteral("handle_token"), request.token}};
        // A call the portal refuses outright gets no Response: the binding is over then.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, path = bindingPath_](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    if (w->isError() && bindingPath_ == path)
                        bindingAnswered(2, {});
                });
    }

    QDBusConnection bus_ = QDBusConnection::sessionBus();
    QString session_;
    QMap<int, QString> wanted_, sent_, bound_, descriptions_;
    QString bindingPath_; // the binding the portal has not answered yet
    bool bindingScheduled_ = false;
    std::function<void(int)> handler_;
};

std::unique_ptr<Hotkeys> CreatePortalShortcuts() {
    auto shortcuts = std::make_unique<PortalShortcuts>();
    if (!shortcuts->open())
        return nullptr;
    return shortcuts;
}

} // namespace kvc::platform::portal

#include "portal_shortcuts.moc"
