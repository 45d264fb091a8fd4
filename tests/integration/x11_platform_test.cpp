// The X11 backend against a real X server.
#include "pattern_window.h"
#include "platform/platform.h"
#include "platform/x11/window_tree.h"
#include "platform/x11/x11_services.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

#include <xcb/xcb.h>

using namespace kvc;
using namespace kvc::platform;

// Runs on a 1280x720 server; UseDisplay is declared before any platform, so C++ destroys it only
// after the platforms and the server are gone.
TEST(X11Platform, DesktopGrabCursorAndForeground) {
    xtest::XServer server("1280x720x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto p = CreateNativePlatform();
    ASSERT_NE(p, nullptr);

    EXPECT_EQ(p->desktop->virtualDesktop(), QRect(0, 0, 1280, 720));
    ASSERT_EQ(p->desktop->monitors().size(), 1);
    EXPECT_EQ(p->desktop->monitors().first(), QRect(0, 0, 1280, 720));
    EXPECT_EQ(p->desktop->screenDpi(), 96);

    xtest::PatternWindow pattern(QRect(40, 30, 300, 200));
    // The whole screen and the window's own rectangle are grabbed separately, so a grab at the
    // origin and a grab at an offset are both checked against the same pattern.
    const QImage full = p->grabber->grab(QRect(0, 0, 1280, 720));
    ASSERT_EQ(full.size(), QSize(1280, 720));
    const QImage part = p->grabber->grab(QRect(40, 30, 300, 200));
    ASSERT_EQ(part.size(), QSize(300, 200));
    // Counts mismatches in both grabs over all 300x200 pixels, which is 120,000 comparisons,
    // masking off the top byte so only RGB counts; one EXPECT at the end keeps a bad grab from
    // reporting each pixel.
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            wrong +=
                (part.pixel(x, y) & 0xFFFFFF) != (xtest::PatternWindow::expected(x, y) & 0xFFFFFF);
            wrong += (full.pixel(40 + x, 30 + y) & 0xFFFFFF) !=
                     (xtest::PatternWindow::expected(x, y) & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0);
    // A second grab goes through the same slots of shared memory and gives the same pixels;
    // a grab's pixels are its own and outlive the platform that took it.
    std::unique_ptr<Platform> other = CreateNativePlatform();
    ASSERT_NE(other, nullptr);
    // Two grabs in a row from one platform: if the first image shared storage with a reused slot,
    // taking again2 would change again, and the comparison with full would fail.
    const QImage again = other->grabber->grab(QRect(0, 0, 1280, 720));
    const QImage again2 = other->grabber->grab(QRect(0, 0, 1280, 720));
    // The platform is destroyed before either image is compared.
    other.reset();
    EXPECT_EQ(again, full);
    EXPECT_EQ(again2, full);

    // Pixels whose fourth byte the server keeps as a program left it come out opaque, so
    // that equal colours compare equal.
    xtest::PatternWindow padded(QRect(400, 300, 64, 48), true);
    const QImage opaque = p->grabber->grab(QRect(400, 300, 64, 48));
    int notOpaque = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            notOpaque += qAlpha(opaque.pixel(x, y)) != 255;
    EXPECT_EQ(notOpaque, 0);
    // Unlike the masked checks, this compares all 32 bits, so it passes only if expected(5, 7)
    // itself carries alpha 255.
    EXPECT_EQ(opaque.pixel(5, 7), xtest::PatternWindow::expected(5, 7));

    // Beyond the screen is white; the inside part still exact.
    const QImage edge = p->grabber->grab(QRect(1270, 0, 20, 10));
    ASSERT_EQ(edge.size(), QSize(20, 10));
    EXPECT_EQ(edge.pixel(15, 5), qRgb(255, 255, 255));

    // The pointer is moved and then read back; (123, 456) lies inside the 1280x720 screen, so the
    // position must come back unchanged.
    p->cursor->setPosition(QPoint(123, 456));
    EXPECT_EQ(p->cursor->position(), QPoint(123, 456));
    const auto cursor = p->cursor->image();
    ASSERT_TRUE(cursor.has_value());
    // Only that an image exists is checked, not its shape.
    EXPECT_FALSE(cursor->image.isNull());

    // No wait follows focus(), so the check relies on focus having taken effect by the time
    // focus() returns.
    pattern.focus();
    EXPECT_EQ(p->windows->foregroundWindow(), WindowId(pattern.id()));
    bool found = false;
    // found stays false unless the pattern window appears in the snapshot; without it a missing
    // window would let the loop pass with no checks.
    for (const WindowInfo& w : p->windows->snapshot())
        if (w.id == pattern.id()) {
            found = true;
            // The reported rect must equal the rectangle the window was created with.
            EXPECT_EQ(w.rect, QRect(40, 30, 300, 200));
            EXPECT_TRUE(w.viewable);
            EXPECT_TRUE(w.topLevel);
        }
    EXPECT_TRUE(found);
}

// Two platforms on one server act as two separate clients, so a combination held by one must be
// refused to the other.
TEST(X11Platform, HotkeysFireAndConflict) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto ours = CreateNativePlatform();
    auto other = CreateNativePlatform(); // stands for another program
    ASSERT_TRUE(ours && other);
    int fired = -1;
    ours->hotkeys->setHandler([&](int id) { fired = id; });
    ASSERT_TRUE(ours->hotkeys->registerHotkey(3, ModControl, 44)); // Ctrl+Print Screen
    // The ids differ (3 and 1); the refusal comes from Control with the same key already being
    // held.
    EXPECT_FALSE(other->hotkeys->registerHotkey(1, ModControl, 44)) << "already taken";
    // Shift with the same key is a different combination, so it is free.
    EXPECT_TRUE(other->hotkeys->registerHotkey(1, ModShift, 44));

    // Key events go in the order Control down, key down, key up, Control up, so Control is held
    // while the key goes down.
    ours->input->key(platform::keys::Control, true);
    ours->input->key(platform::keys::PrintScreen, true);
    ours->input->key(platform::keys::PrintScreen, false);
    ours->input->key(platform::keys::Control, false);
    QElapsedTimer clock;
    clock.start();
    // The handler runs only from the Qt event loop, so events are pumped in 20 ms slices for up to
    // 3 s; fired stays -1 until then.
    while (fired < 0 && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fired, 3);

    ours->hotkeys->unregisterHotkey(3);
    // This succeeds only if unregistering id 3 gave the combination back on the server.
    EXPECT_TRUE(other->hotkeys->registerHotkey(2, ModControl, 44)) << "free again";
}

// Registers Ctrl+F5, moves F5 to another keycode, and expects the handler to fire for the key's
// new place.
TEST(X11Platform, HotkeysFollowTheKeyboardWhenItsMappingChanges) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto ours = CreateNativePlatform();
    ASSERT_TRUE(ours);
    int fired = -1;
    ours->hotkeys->setHandler([&](int id) { fired = id; });
    ASSERT_TRUE(ours->hotkeys->registerHotkey(5, ModControl, 0x74)); // Ctrl+F5

    // Move F5 to a key that had no symbol, as a layout switch moves keys.
    auto run = [&](const QString& program, const QStringList& args) {
        // Each tool gets the test server's environment, so it works on this server; it is waited
        // on for up to 10 s and its standard output is returned.
        QProcess p;
        p.setProcessEnvironment(server.environment());
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    int oldCode = -1, freeCode = -1;
    // Lines of xmodmap -pke look like "keycode N = F5 ...". After simplified() and split, parts[1]
    // is the number and parts[3] the first symbol; a line with exactly three parts, "keycode N =",
    // has no symbol.
    for (const QString& line : run("xmodmap", {"-pke"}).split('\n')) {
        const QStringList parts = line.simplified().split(' ');
        if (parts.size() >= 3 && parts[0] == "keycode") {
            // Only keycodes above 200 count as free, and the first such one is kept.
            if (parts.size() == 3 && freeCode < 0 && parts[1].toInt() > 200)
                freeCode = parts[1].toInt();
            if (parts.size() > 3 && parts[3] == "F5")
                oldCode = parts[1].toInt();
        }
    }
    ASSERT_GT(oldCode, 0);
    ASSERT_GT(freeCode, 0);
    // The old key becomes F20, so F5 exists only at freeCode afterwards.
    run("xmodmap", {"-e", QString("keycode %1 = F20").arg(oldCode), "-e",
                    QString("keycode %1 = F5").arg(freeCode)});
    // Until the grab has moved to the new key, presses of it reach nobody; press until one
    // arrives.
    QElapsedTimer clock;
    clock.start();
    // Each round sends ctrl+F5 through xdotool and then pumps events for 200 ms, for at most 8 s
    // in all.
    while (fired < 0 && clock.elapsed() < 8000) {
        run("xdotool", {"key", "ctrl+F5"});
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    }
    EXPECT_EQ(fired, 5);
}

TEST(X11Platform, TwoMonitorsPrimaryFirstAndWhiteOutside) {
    // The primary monitor is not at the origin: a smaller one sits to its left.
    auto server = xtest::XServer::Dummy(
        "1920x1080", {{"--output", "DUMMY1", "--mode", "1280x1024", "--left-of", "DUMMY0"}});
    ASSERT_TRUE(server->isRunning());
    xtest::UseDisplay use(*server);
    auto p = CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    const QVector<QRect> monitors = p->desktop->monitors();
    ASSERT_EQ(monitors.size(), 2);
    // The primary is listed first even though it starts at x=1280, because the 1280-wide left
    // monitor occupies x 0-1279.
    EXPECT_EQ(monitors[0], QRect(1280, 0, 1920, 1080)) << "primary first";
    EXPECT_EQ(monitors[1], QRect(0, 0, 1280, 1024));
    // The union is 1280+1920 = 3200 wide and max(1024, 1080) = 1080 high.
    EXPECT_EQ(p->desktop->virtualDesktop(), QRect(0, 0, 3200, 1080));

    // The window covers x 1200-1399 and y 1000-1079; left of x=1280 the monitor ends at y=1023, so
    // rows from 1024 down are on no monitor.
    xtest::PatternWindow pattern(QRect(1200, 1000, 200, 80)); // straddles both monitors and the gap
    const QImage img = p->grabber->grab(QRect(1200, 1000, 200, 80));
    ASSERT_EQ(img.size(), QSize(200, 80));
    // Image (10, 10) is screen (1210, 1010): x < 1280 and y < 1024, inside the left monitor.
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, xtest::PatternWindow::expected(10, 10) & 0xFFFFFF)
        << "on the left monitor";
    // Image (10, 50) is screen (1210, 1050), below the left monitor's last row 1023.
    EXPECT_EQ(img.pixel(10, 50), qRgb(255, 255, 255)) << "below the left monitor: no screen";
    // Image (150, 50) is screen (1350, 1050), inside the primary, which spans y 0-1079.
    EXPECT_EQ(img.pixel(150, 50) & 0xFFFFFF, xtest::PatternWindow::expected(150, 50) & 0xFFFFFF)
        << "on the primary monitor";
}

TEST(X11Platform, StartupLauncherQuotesItsCommand) {
    xtest::XServer server("320x240x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto p = CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    QTemporaryDir dir;
    const QString link = dir.filePath("autostart/Korvelant Capture.desktop");
    // The target path holds a space and a dollar sign, both of which need care on the Exec line.
    ASSERT_TRUE(p->shell->createShortcut("/opt/My $Apps/korvelant-capture", link, {"-Silent"},
                                         "Korvelant Capture"));
    QFile f(link);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Expected form: the whole path in double quotes, the dollar escaped with a backslash, the
    // argument unquoted after it; the Path line keeps the directory unescaped.
    EXPECT_TRUE(text.contains("Exec=\"/opt/My \\$Apps/korvelant-capture\" -Silent\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Name=Korvelant Capture\n"));
    EXPECT_TRUE(text.contains("Path=/opt/My $Apps\n"));
    EXPECT_FALSE(p->shell->userName().isEmpty());
}

TEST(X11Platform, WindowTreeSkipsVanishedWindowsAndLeavesNoErrorsQueued) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto x = x11::XConnection::Open();
    ASSERT_NE(x, nullptr);
    xtest::PatternWindow first(QRect(10, 10, 100, 80));
    xtest::PatternWindow second(QRect(200, 150, 120, 90));
    // A window that is gone by the time the snapshot asks about it.
    const xcb_window_t vanished = xcb_generate_id(x->c());
    xcb_create_window(x->c(), XCB_COPY_FROM_PARENT, vanished, x->root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(x->c(), vanished);
    x->sync();

    const QVector<WindowInfo> tree =
        x11::SnapshotWindowTree(*x, {first.id(), vanished, second.id()});
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree[0].id, first.id());
    EXPECT_EQ(tree[0].rect, QRect(10, 10, 100, 80));
    EXPECT_TRUE(tree[0].topLevel);
    EXPECT_EQ(tree[1].id, second.id());
    EXPECT_FALSE(x11::DescribeWindow(*x, vanished).has_value());
    // A nonzero count shows the errors about the vanished window were read by the connection
    // rather than left in its queue.
    EXPECT_GT(x->errorsSeen(), 0) << "the vanished window's errors were read";

    // Requests that get no answer (activation, pointer warps) may fail too: their errors are
    // read and dropped, never left to pile up on the connection.
    auto windows = x11::CreateXWindows(x);
    auto cursor = x11::CreateXCursor(x);
    EXPECT_FALSE(windows->activate(vanished));
    windows->keepOffTaskbar(vanished);
    EXPECT_FALSE(windows->info(vanished).has_value());
    cursor->setPosition(QPoint(5, 5));
    // A plain round trip: every error of the requests above has arrived by its end.
    free(xcb_get_input_focus_reply(x->c(), xcb_get_input_focus(x->c()), nullptr));
    // xcb_poll_for_queued_event only looks at what is already queued, so anything it returns is an
    // error or event nobody consumed.
    xcb_generic_event_t* left = xcb_poll_for_queued_event(x->c());
    EXPECT_EQ(left, nullptr) << "an error of type " << (left ? int(left->response_type) : -1);
    free(left);
}

TEST(X11Platform, MailGoesToTheDesktopsMailProgramWithItsAttachment) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    // A mail program of the test's own, registered for mailto: links in private XDG folders;
    // it writes down the arguments it was started with, then stays, as a composer does, until
    // the user has sent the mail (the test makes the file "sent").
    QTemporaryDir dir;
    const QString script = dir.filePath("fake-mail.sh");
    const QString recorded = dir.filePath("args.txt");
    const QString sent = dir.filePath("sent");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line into recorded, then checks for sent
        // every 0.1 s for at most 600 rounds, about 60 s, before it exits.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                               "n=0; while [ ! -e '%2' ] && [ $n -lt 600 ]; do sleep 0.1; "
                               "n=$((n+1)); done\n")
                    .arg(recorded, sent)
                    .toUtf8());
        // The owner needs execute permission, since the Exec line starts the script by its path.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QDir().mkpath(dir.filePath("data/applications"));
    QDir().mkpath(dir.filePath("config"));
    {
        QFile desktop(dir.filePath("data/applications/kvc-fake-mail.desktop"));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        // The %u on the Exec line is where the mailto URL is passed.
        desktop.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Fake mail\nExec=%1 "
                                     "%u\nMimeType=x-scheme-handler/mailto;\n")
                          .arg(script)
                          .toUtf8());
        QFile apps(dir.filePath("config/mimeapps.list"));
        ASSERT_TRUE(apps.open(QIODevice::WriteOnly));
        // This makes the fake entry the default handler for mailto.
        apps.write("[Default Applications]\nx-scheme-handler/mailto=kvc-fake-mail.desktop\n");
    }
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables are changed before the platform is created and are set back at the end of the
    // test.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());

    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    // A long name with spaces arrives whole: no fixed-size copy, no shell in between.
    const QString attachment = dir.filePath(
        QStringLiteral("Email/a capture with a long name %1.png").arg(QString(200, 'x')));
    QDir().mkpath(dir.filePath("Email"));
    QFile(attachment).open(QIODevice::WriteOnly);
    platform::MailMessage message;
    message.attachments << attachment;
    std::optional<int> finished;
    // sendMail returns 0 at once; the callback gets the mail program's exit status later.
    EXPECT_EQ(p->shell->sendMail(message, [&](int status) { finished = status; }), 0)
        << "the hand-over is not waited for";
    ASSERT_TRUE(xtest::WaitFor([&] { return QFile::exists(recorded); }));
    EXPECT_FALSE(finished.has_value()) << "the mail program is still open";
    QFile(sent).open(QIODevice::WriteOnly);
    // finished is set only from the event loop, so each check pumps events first.
    ASSERT_TRUE(xtest::WaitFor([&] {
        QCoreApplication::processEvents();
        return finished.has_value();
    }));
    EXPECT_EQ(*finished, 0);
    QFile args(recorded);
    // The script's redirect can create the file before it writes anything, so the wait also
    // requires a nonzero size.
    ASSERT_TRUE(xtest::WaitFor([&] { return args.open(QIODevice::ReadOnly) && args.size() > 0; }));
    const QString got = QString::fromUtf8(args.readAll());
    EXPECT_TRUE(got.startsWith("mailto:")) << got.toStdString();
    // The attachment path is percent-encoded in the URL, so it is decoded before the search.
    EXPECT_TRUE(QUrl::fromPercentEncoding(got.toUtf8()).contains(attachment)) << got.toStdString();

    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
