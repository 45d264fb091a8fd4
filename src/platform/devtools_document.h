#pragma once
// Browser documents reached through the debugging protocol of Chromium-family browsers: a
// browser started with a remote-debugging port serves its pages over a WebSocket on the local
// machine. Only a browser of this user is spoken to, on the loopback address.

#include "platform.h"

namespace kvc::platform {

// Where a browser process serves its debugging protocol: the port of its command line
// (`--remote-debugging-port=N`), or, for port 0, the one it wrote to "DevToolsActivePort" in
// its profile folder. 0 when it serves none.
int DebuggingPortOf(const QStringList& commandLine, const QString& homeFolder);

// Whether a socket of user `uid` listens on 127.0.0.1:`port`, by a table in the format of
// /proc/net/tcp.
bool LoopbackListenerOwnedBy(const QByteArray& tcpTable, int port, uint uid);

// The page target of a window titled `windowTitle` in the browser's list of targets (its
// /json/list answer): the page whose title the window's title starts with, or the only page.
// An empty id when none fits; ids are checked to be plain tokens.
QString PageTargetFor(const QByteArray& targetList, const QString& windowTitle);

// Where the page's visible area lies inside the browser window `window` (screen pixels), from
// the page's inner and outer sizes, its root element's client size and its pixel ratio.
QRect ViewportOnScreen(const QRect& window, double innerWidth, double innerHeight,
                       double outerWidth, double outerHeight, double clientWidth,
                       double clientHeight, double ratio);

// The document of the browser process `pid` showing the window `window`; null when the
// process is not this user's, serves no debugging port or has no page for the window.
std::unique_ptr<WebDocument> ConnectDevToolsDocument(qint64 pid, const WindowInfo& window);

} // namespace kvc::platform
