/*
 * Registers the program's hotkeys with KDE's global shortcut service over the session D-Bus and
 * routes the service's pressed signals back to one handler. Each hotkey id becomes an action named
 * "hotkey-<id>" of one fixed component. Registering asks the service to bind the key combination,
 * and the id is kept only if the service answers that it bound exactly that combination. The
 * pressed signal can be joined only once the component exists, which may first happen at the first
 * registration. Every call blocks for up to three seconds.
 */
#include "kde_global_shortcuts.h"

#include "platform/key_names.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QSet>

namespace kvc::platform::kwin {
namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
// The component is the program's launcher entry, as System Settings lists it.
const QString kComponent = QStringLiteral("org.korvelant.Capture");
const QString kComponentName = QStringLiteral("Korvelant Capture");
// What setShortcut is told: the keys are the ones to have now, not ones stored from before.
constexpr uint kSetPresent = 2, kNoAutoloading = 4;

// pressed() compares incoming action names against this, so registration and matching always form
// names the same way.
QString ActionName(int id) {
    return QStringLiteral("hotkey-%1").arg(id);
}

class KdeGlobalShortcuts final : public QObject, public Hotkeys {
    Q_OBJECT
public:
    bool open() {
        // Fails when the bus is down or the service is not registered, which makes
        // CreateKdeGlobalShortcuts return null.
        if (!bus_.isConnected() || !bus_.interface()->isServiceRegistered(kService).value())
            return false;
        listen();
        return true;
    }

    bool registerHotkey(int id, quint32 modifiers, KeyCode key) override {
        const int combination = KeyCombination(modifiers, key);
        if (combination == 0)
            return false;
        const QStringList action = actionId(id);
        // Creates the action, and the component on first use, before a shortcut is set on it.
        call("doRegister", {action});
        const QDBusMessage set =
            call("setShortcut", {action, QVariant::fromValue(QList<int>{combination}),
                                 QVariant::fromValue(uint(kSetPresent | kNoAutoloading))});
        // The component made by doRegister can now be joined; until then no presses arrive.
        if (!listening_)
            listen();
        // The service answers with the keys it actually bound; an error or empty reply counts as
        // none bound.
        const QList<int> given = set.arguments().isEmpty()
                                     ? QList<int>()
                                     : qdbus_cast<QList<int>>(set.arguments().first());
        if (!given.contains(combination)) {
            // Another program holds it: not ours, and not left registered empty.
            unregisterHotkey(id);
            return false;
        }
        registered_.insert(id);
        return true;
    }

    void unregisterHotkey(int id) override {
        registered_.remove(id);
        call("unregister", {kComponent, ActionName(id)});
    }

    void setDescription(int id, const QString& text) override { descriptions_[id] = text; }
    void setHandler(std::function<void(int)> handler) override { handler_ = std::move(handler); }
    // This backend never reports a lost hotkey, so the handler is dropped.
    void setLostHandler(std::function<void(int)>) override {}

private Q_SLOTS:
    void pressed(const QString& component, const QString& action, qlonglong) {
        if (component != kComponent || !handler_)
            return;
        // Only ids still registered fire, so a press arriving after unregisterHotkey is ignored.
        for (int id : std::as_const(registered_))
            if (ActionName(id) == action)
                handler_(id);
    }

private:
    // The four strings the service takes for an action; the shown description falls back to the
    // action name, so setDescription must come before registerHotkey to be shown.
    QStringList actionId(int id) const {
        return {kComponent, ActionName(id), kComponentName,
                descriptions_.value(id, ActionName(id))};
    }
    QDBusMessage call(const char* method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        m.setArguments(args);
        // Waits up to 3000 ms; a timeout or error comes back as an error-type reply, which the
        // callers treat as failure.
        return bus_.call(m, QDBus::Block, 3000);
    }
    // Joins the pressed signal of the program's component. A component the service does not
    // know yet has no object: it is made at the first registration, and joined then.
    void listen() {
        const QDBusMessage answer = call("getComponent", {kComponent});
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            return;
        const QString path = qdbus_cast<QDBusObjectPath>(answer.arguments().first()).path();
        // Stays false when the path is empty or connecting fails, so the next registration tries
        // again.
        listening_ = !path.isEmpty() &&
                     bus_.connect(kService, path, QStringLiteral("org.kde.kglobalaccel.Component"),
                                  QStringLiteral("globalShortcutPressed"), this,
                                  SLOT(pressed(QString, QString, qlonglong)));
    }

    QDBusConnection bus_ = QDBusConnection::sessionBus();
    bool listening_ = false;
    QSet<int> registered_;
    QHash<int, QString> descriptions_;
    std::function<void(int)> handler_;
};

} // namespace

// Example: key 0x74 with ModControl gives Qt::Key_F1 + 4, which is Qt::Key_F5, ORed with
// Qt::ControlModifier. Letters and digits pass through as their ASCII codes.
int KeyCombination(quint32 modifiers, KeyCode key) {
    int qtKey = 0;
    if (IsLetterOrDigit(key))
        qtKey = int(key); // the toolkit's letters and digits are their ASCII codes
    else if (IsFunctionKey(key))
        qtKey = Qt::Key_F1 + int(key - 0x70);
    else if (const NamedKey* named = NamedKeyOf(key))
        qtKey = named->qtKey;
    // Any other key has no combination, and registerHotkey then fails without calling the service.
    if (qtKey == 0)
        return 0;
    int combination = qtKey;
    if (modifiers & ModControl)
        combination |= Qt::ControlModifier;
    if (modifiers & ModAlt)
        combination |= Qt::AltModifier;
    if (modifiers & ModShift)
        combination |= Qt::ShiftModifier;
    if (modifiers & ModWin)
        combination |= Qt::MetaModifier;
    return combination;
}

std::unique_ptr<Hotkeys> CreateKdeGlobalShortcuts() {
    auto shortcuts = std::make_unique<KdeGlobalShortcuts>();
    if (!shortcuts->open())
        return nullptr;
    return shortcuts;
}

} // namespace kvc::platform::kwin

#include "kde_global_shortcuts.moc"
