/*
 * Lists sway's windows from its layout tree and drives them with commands over IPC. Collect walks
 * the tree depth first and keeps visible nodes that carry a pid. views() then converts their
 * layout rectangles to screen coordinates with the scale. activate, focusedOutput and
 * spreadOverMonitors each send their own request and read its reply.
 */
#include "sway_windows.h"

#include "sway_ipc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace kvc::platform::sway {
namespace {

template <typename View> void Collect(const QJsonObject& node, QVector<View>& found) {
    // Nodes with a pid are application views. Invisible ones are skipped, but their children are
    // still searched.
    if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("visible")).toBool()) {
        View v;
        v.info.id = WindowId(node.value(QStringLiteral("id")).toInteger());
        v.info.rect = RectOf(node.value(QStringLiteral("rect")).toObject());
        v.info.viewable = v.info.topLevel = true;
        v.info.title = node.value(QStringLiteral("name")).toString();
        v.focused = node.value(QStringLiteral("focused")).toBool();
        v.pid = node.value(QStringLiteral("pid")).toInteger();
        found << v;
    }
    // At each level a node comes before its children, and tiled children come before floating
    // ones.
    for (const char* key : {"nodes", "floating_nodes"}) {
        const QJsonArray children = node.value(QLatin1String(key)).toArray();
        for (const auto& child : children)
            Collect(child.toObject(), found);
    }
}

} // namespace

QVector<SwayWindows::View> SwayWindows::views() const {
    QVector<View> found;
    // An empty or malformed answer parses to an empty object, giving no views.
    Collect(QJsonDocument::fromJson(Request(socket_, Message::GetTree)).object(), found);
    for (View& v : found)
        v.info.rect = toScreen(v.info.rect);
    return found;
}

bool SwayWindows::activate(WindowId id) {
    Request(socket_, Message::RunCommand, QStringLiteral("[con_id=%1] focus").arg(id).toUtf8());
    // Succeeds only when the window in the foreground after the command is the one asked for; the
    // command's own reply is not read.
    return foregroundWindow() == id;
}

std::optional<QRect> SwayWindows::focusedOutput() const {
    const QJsonArray outputs =
        QJsonDocument::fromJson(Request(socket_, Message::GetOutputs)).array();
    for (const auto& o : outputs) {
        const QJsonObject output = o.toObject();
        // The first output marked focused wins. No answer, or no focused output, gives nullopt.
        if (output.value(QStringLiteral("focused")).toBool())
            return toScreen(RectOf(output.value(QStringLiteral("rect")).toObject()));
    }
    return std::nullopt;
}

bool SwayWindows::spreadOverMonitors(const QString& title) {
    // The window is in the tree once sway has mapped it, which takes the toolkit's drawing of
    // it: its events run meanwhile, the user's input kept for later in its order.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        for (const View& v : views())
            if (v.pid == QCoreApplication::applicationPid() && v.info.title == title) {
                const QByteArray answer = Request(
                    socket_, Message::RunCommand,
                    QStringLiteral("[con_id=%1] fullscreen enable global").arg(v.info.id).toUtf8());
                // The success field counts with or without a space after the colon.
                return answer.contains("\"success\": true") || answer.contains("\"success\":true");
            }
        // Lets the toolkit handle its events for up to 20 ms, then sleeps 10 ms, until 2 s have
        // passed; a window not found by then gives false.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
    return false;
}

} // namespace kvc::platform::sway
