/*
 * Lists and activates windows under KWin by running JavaScript inside KWin through its Scripting
 * D-Bus interface. Each script is written to a temporary file, loaded under a fresh name and
 * started. It answers by calling a slot that this process exports on its own bus connection, and
 * the script is unloaded afterwards. The wait for an answer is bounded to two seconds. KWin's
 * window uuids are mapped to small numeric ids for this object's lifetime, and the listing comes
 * back topmost first, with frames multiplied by scale_.
 */
#include "kwin_windows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace kvc::platform::kwin {
namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
const QString kReplyPath = QStringLiteral("/KorvelantKWinScript");
const QString kReplyInterface = QStringLiteral("org.korvelant.KWinScript");

// Where KWin's script hands its answer: one object on this program's bus connection.
class ScriptAnswer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.korvelant.KWinScript")
public:
    // Empty until the script calls back; RunScript reads it after its wait.
    std::optional<QString> answer;
public Q_SLOTS:
    // Reached over D-Bus from the script's answer() function; taken ends RunScript's wait.
    void take(const QString& text) {
        answer = text;
        Q_EMIT taken();
    }
Q_SIGNALS:
    void taken();
};

// Runs `body` (JavaScript, which ends by calling `answer(text)`) in KWin and gives what it
// answered; none when KWin did not run it or did not answer within two seconds.
std::optional<QString> RunScript(const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    // Exported at a fixed path, so a second RunScript that starts while this one waits fails to
    // register and gets none.
    ScriptAnswer receiver;
    if (!bus.registerObject(kReplyPath, kReplyInterface, &receiver,
                            QDBusConnection::ExportAllSlots))
        return std::nullopt;
    // The file lives until RunScript returns, which covers loading, starting and unloading the
    // script.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/korvelant-kwin-XXXXXX.js"));
    // A new name on each run; the same name is used again below to unload the script.
    const QString name = QStringLiteral("korvelant-") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<QString> result;
    if (file.open()) {
        // Prepends answer(), which calls take on this connection's unique name, so the body only
        // has to call answer(text).
        const QString script =
            QStringLiteral("function answer(text) { callDBus(\"%1\", \"%2\", \"%3\", \"take\", "
                           "text); }\n")
                .arg(bus.baseService(), kReplyPath, kReplyInterface) +
            body;
        file.write(script.toUtf8());
        file.flush();
        QDBusMessage load = QDBusMessage::createMethodCall(kService, QStringLiteral("/Scripting"),
                                                           kScripting, "loadScript");
        load << file.fileName() << name;
        const QDBusMessage loaded = bus.call(load, QDBus::Block, 2000);
        if (loaded.type() == QDBusMessage::ReplyMessage) {
            QEventLoop wait;
            // Connected before start, so an answer that comes during the start call still ends the
            // wait.
            QObject::connect(&receiver, &ScriptAnswer::taken, &wait, &QEventLoop::quit);
            // Bounds the wait to 2000 ms when the script never answers.
            QTimer::singleShot(2000, &wait, &QEventLoop::quit);
            bus.call(QDBusMessage::createMethodCall(kService, QStringLiteral("/Scripting"),
                                                    kScripting, "start"),
                     QDBus::Block, 2000);
            // The loop runs only when no answer has been taken yet.
            if (!receiver.answer)
                wait.exec(QEventLoop::ExcludeUserInputEvents);
            result = receiver.answer;
        }
        // Unloaded whether or not the script answered, as long as the file could be opened.
        QDBusMessage unload = QDBusMessage::createMethodCall(kService, QStringLiteral("/Scripting"),
                                                             kScripting, "unloadScript");
        unload << name;
        bus.call(unload, QDBus::Block, 2000);
    }
    bus.unregisterObject(kReplyPath);
    return result;
}

// The windows a user sees and can capture: not minimised, not the desktop, a panel or a
// notification; each with its frame, caption, focus and place in the stacking.
const char* const kListWindows = R"js(
var list = [];
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i) {
    var c = clients[i];
    if (c.minimized || c.desktopWindow || c.dock || c.specialWindow || c.deleted)
        continue;
    if (!c.onAllDesktops && c.desktop != workspace.currentDesktop)
        continue;
    var g = c.frameGeometry;
    list.push({uuid: c.internalId.toString(), x: g.x, y: g.y, width: g.width, height: g.height,
               active: c.active, caption: c.caption, stacking: c.stackingOrder,
               maximized: g.width >= workspace.workspaceWidth && g.height >= workspace.workspaceHeight});
}
answer(JSON.stringify(list));
)js";

} // namespace

// Each new uuid gets ids_.size() + 1, so the first window seen is 1 and the next is 2.
WindowId KWinWindows::idOf(const QString& uuid) const {
    auto it = ids_.find(uuid);
    if (it == ids_.end())
        it = ids_.insert(uuid, WindowId(ids_.size() + 1));
    return *it;
}

QVector<KWinWindows::View> KWinWindows::views() const {
    // A failed or silent script gives an empty list.
    const std::optional<QString> listed = RunScript(QString::fromUtf8(kListWindows));
    if (!listed)
        return {};
    struct Stacked {
        View view;
        int stacking;
    };
    QVector<Stacked> found;
    for (const auto& entry : QJsonDocument::fromJson(listed->toUtf8()).array()) {
        const QJsonObject w = entry.toObject();
        View v;
        v.info.id = idOf(w.value(QStringLiteral("uuid")).toString());
        const QRect layout(
            w.value(QStringLiteral("x")).toInt(), w.value(QStringLiteral("y")).toInt(),
            w.value(QStringLiteral("width")).toInt(), w.value(QStringLiteral("height")).toInt());
        // Position and size are both multiplied by scale_: at 2, a 100×50 window at (10,20)
        // becomes 200×100 at (20,40).
        v.info.rect = QRect(layout.topLeft() * scale_, layout.size() * scale_);
        // The script already left out minimised and special windows, so each entry counts as a
        // viewable top-level window.
        v.info.viewable = v.info.topLevel = true;
        v.info.maximized = w.value(QStringLiteral("maximized")).toBool();
        v.info.title = w.value(QStringLiteral("caption")).toString();
        v.focused = w.value(QStringLiteral("active")).toBool();
        found.push_back({v, w.value(QStringLiteral("stacking")).toInt()});
    }
    // Higher stacking comes first, so the topmost window leads; stable_sort keeps the script's
    // order among equal values.
    std::stable_sort(found.begin(), found.end(),
                     [](const Stacked& a, const Stacked& b) { return a.stacking > b.stacking; });
    QVector<View> views;
    for (const Stacked& s : found)
        views << s.view;
    return views;
}

bool KWinWindows::activate(WindowId id) {
    // An id that was never handed out gives an empty uuid and fails here.
    const QString uuid = ids_.key(id);
    if (uuid.isEmpty())
        return false;
    // The uuid is placed in a string literal of the script. answer is called even when no window
    // matched, so the wait ends at once.
    RunScript(QStringLiteral("var clients = workspace.clientList();\n"
                             "for (var i = 0; i < clients.length; ++i)\n"
                             "    if (clients[i].internalId.toString() == \"%1\")\n"
                             "        workspace.activeClient = clients[i];\n"
                             "answer(\"done\");\n")
                  .arg(uuid));
    // Success is judged by the foreground window afterwards, not by the script's answer.
    return foregroundWindow() == id;
}

} // namespace kvc::platform::kwin

#include "kwin_windows.moc"
