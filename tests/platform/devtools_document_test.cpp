// How the program finds a browser's page: the debugging port of its command line or profile,
// the owner of the port, the page target of a window, and where the page lies in the window.
#include "platform/devtools_document.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc::platform;

TEST(DevToolsDocument, ThePortComesFromTheCommandLineOrTheProfile) {
    QTemporaryDir home;
    QTemporaryDir profile;
    QFile active(profile.filePath("DevToolsActivePort"));
    ASSERT_TRUE(active.open(QIODevice::WriteOnly));
    active.write("40123\n/devtools/browser/abc\n");
    active.close();
    struct Case {
        QStringList args;
        int port;
    } cases[] = {
        {{"chromium", "--remote-debugging-port=9222"}, 9222},
        {{"chromium", "--remote-debugging-port=0", "--user-data-dir=" + profile.path()}, 40123},
        {{"chromium", "--remote-debugging-port=0"}, 0},         // no profile file in this home
        {{"chromium", "--user-data-dir=" + profile.path()}, 0}, // no port asked for
        {{"chromium", "--remote-debugging-port=99999"}, 0},
        {{"chromium", "--remote-debugging-port=x"}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebuggingPortOf(c.args, home.path()), c.port) << c.args.join(' ').toStdString();
}

TEST(DevToolsDocument, OnlyALoopbackListenerOfThisUserCounts) {
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:238E 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 "
        "       0 1 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:1F90 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000 "
        "       0 2 1 0000000000000000 20 4 30 10 -1\n"
        "   2: 00000000:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0 "
        "       0 3 1 0000000000000000 100 0 0 10 0\n";
    EXPECT_TRUE(LoopbackListenerOwnedBy(table, 0x238E, 1000));
    EXPECT_FALSE(LoopbackListenerOwnedBy(table, 0x238E, 1001)) << "another user's port";
    EXPECT_FALSE(LoopbackListenerOwnedBy(table, 0x1F90, 1000)) << "connected, not listening";
    EXPECT_FALSE(LoopbackListenerOwnedBy(table, 0x0050, 0)) << "not on the loopback address";
}

TEST(DevToolsDocument, TheWindowsPageIsChosenByItsTitle) {
    const QByteArray list = R"([
        {"id": "AAA1", "type": "page", "title": "Other"},
        {"id": "BBB2", "type": "page", "title": "Long Page"},
        {"id": "CCC3", "type": "service_worker", "title": "Long Page"},
        {"id": "../x", "type": "page", "title": "Evil"}])";
    EXPECT_EQ(PageTargetFor(list, "Long Page - Chromium"), "BBB2");
    EXPECT_EQ(PageTargetFor(list, "Unknown"), "") << "two pages and none fits";
    EXPECT_EQ(PageTargetFor(R"([{"id": "ONE", "type": "page", "title": "x"}])", "y"), "ONE");
    EXPECT_EQ(PageTargetFor(list, "Evil"), "") << "an id that is not a plain token";
    EXPECT_EQ(PageTargetFor("not json", "Long Page"), "");
}

TEST(DevToolsDocument, TheViewportSitsBelowTheBrowsersBars) {
    // A window of 700 x 600 at (100, 80) with 85 pixels of bars, no side borders, a 15-pixel
    // scroll bar; then the same at a pixel ratio of 2 with 1-pixel borders.
    EXPECT_EQ(ViewportOnScreen(QRect(100, 80, 700, 600), 700, 515, 700, 600, 685, 515, 1),
              QRect(100, 165, 685, 515));
    EXPECT_EQ(ViewportOnScreen(QRect(0, 0, 1400, 1200), 698, 599, 700, 600, 683, 599, 2),
              QRect(2, 0, 1366, 1198));
}
