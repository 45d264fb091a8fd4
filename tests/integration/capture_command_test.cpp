// The capture commands of the real program on a private X server, compared pixel for pixel.
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "pattern_window.h"
#include "platform/platform.h"
#include "program_driver.h"
#include "x_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

using xtest::kProgram;

// exitCode starts at -1 so that the empty Outcome returned when RunKvc times out reads as a
// failure wherever a test expects 0 or 2; err then stays empty.
struct Outcome {
    int exitCode = -1;
    QString err;
};

// Starts the program with the private X server's environment and waits up to 20 s for it to end.
// When it does not end in time, the process is killed and reaped and the default Outcome is
// returned, so a hanging command fails its assertion instead of stalling the whole test run.
Outcome RunKvc(const xtest::XServer& server, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(server.environment());
    p.start(kProgram, args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        // Waiting again after kill reaps the process before the QProcess object goes out of scope.
        p.waitForFinished();
        return {};
    }
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Runs `capture window --output out` with the pointer at `click` and presses `button` there once
// the overlay is up. The exit code; -1 when the overlay did not come or the command did not end.
int CaptureWindowAt(const xtest::XServer& server, platform::Platform& p, const QPoint& click,
                    const QString& out, platform::MouseButton button) {
    // The pointer is placed before the command starts, so the overlay comes up with the pointer
    // already over the window that is to be picked.
    p.input->movePointer(click);
    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"capture", "window", "--output", out});
    // -1 here covers both a process that never started and an overlay window that never appeared
    // under that title; it is kept apart from the cancel exit code 1 that the tests check.
    if (!run.waitForStarted() || !xtest::WindowShown(server, "擷取視窗"))
        return -1;
    QThread::msleep(200);
    // The earlier move happened before the overlay existed, so this one-pixel nudge gives it a
    // motion event of its own; for the click points used below, (60,60) and (310,210), the nudge
    // stays inside the same window.
    p.input->movePointer(click + QPoint(1, 1)); // the overlay follows the pointer
    QThread::msleep(100);
    // Press and release follow each other with no pause and form one click; the right button is
    // what the cancel cases send.
    p.input->button(button, true);
    p.input->button(button, false);
    // A bounded wait: on timeout the process is killed, reaped and reported as -1, which callers
    // assert against.
    if (!run.waitForFinished(10000)) {
        run.kill();
        run.waitForFinished();
        return -1;
    }
    return run.exitCode();
}

// Counts the pixels of `img` (at `origin` on the screen) that differ from the pattern window.
int Mismatches(const QImage& img, const QRect& window, const QPoint& origin = {}) {
    // For each pixel of `window`, the screen point is turned into an image point by subtracting
    // `origin`. With the active window at (120,70) and origin (120,70), screen (120,70) is image
    // (0,0); with origin (-10,-10), screen (0,0) is image (10,10). The pattern is asked for with
    // window-relative x and y, and both sides are masked to RGB so alpha never counts.
    int wrong = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) {
            const QPoint at = window.topLeft() + QPoint(x, y) - origin;
            // The comparison yields a bool, which adds 0 or 1 to the count.
            wrong +=
                (img.pixel(at) & 0xFFFFFF) != (xtest::PatternWindow::expected(x, y) & 0xFFFFFF);
        }
    return wrong;
}

using xtest::ClipboardImage;

// Starts the program hidden in the tray and waits until later starts can reach it.
bool StartSilentInstance(const xtest::XServer& server, QProcess& instance) {
    // The instance gets the server's environment, so its runtime folder and display are the ones
    // later starts will look in.
    instance.setProcessEnvironment(server.environment());
    instance.start(kProgram, {"-Silent"});
    if (!instance.waitForStarted())
        return false;
    // Readiness is judged by a socket file appearing in the server's runtime folder; QDir::System
    // is the filter that lists sockets, which are not regular files.
    const bool listening = xtest::WaitFor([&] {
        return !QDir(server.runtimeDir()).entryList({"VADezavar-*.sock"}, QDir::System).isEmpty();
    });
    // The pause runs whether or not the socket showed up; the result reported is still whether it
    // did.
    QThread::msleep(300);
    return listening;
}

using xtest::WriteSettings;

} // namespace

TEST(CaptureCommand, FullScreenIsPixelExact) {
    // A virtual screen of 1920 by 1080 at 24 bits, covered wholly by the pattern window.
    xtest::XServer server("1920x1080x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    const QRect whole(0, 0, 1920, 1080);
    xtest::PatternWindow pattern(whole);
    QTemporaryDir dir;
    // PNG and BMP are lossless, so every pixel must equal the pattern.
    for (const char* name : {"shot.png", "shot.bmp"}) {
        const Outcome r = RunKvc(server, {"capture", "full", "--output", dir.filePath(name)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage img(dir.filePath(name));
        ASSERT_EQ(img.size(), QSize(1920, 1080)) << name;
        EXPECT_EQ(Mismatches(img, whole), 0) << name;
    }
    // JPEG is lossy, so only its size is checked; the exit code of this run is not looked at.
    const QImage jpeg = [&] {
        RunKvc(server, {"capture", "full", "--output", dir.filePath("shot.jpg")});
        return QImage(dir.filePath("shot.jpg"));
    }();
    EXPECT_EQ(jpeg.size(), QSize(1920, 1080));

    // An extension with no known format ends with exit code 2, and the message on stderr names the
    // extension.
    const Outcome bad = RunKvc(server, {"capture", "full", "--output", dir.filePath("shot.xyz")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(".xyz"));
    // A file that cannot be written: the reason, and the picture kept in the editor.
    QProcess noFolder;
    noFolder.setProcessEnvironment(server.environment());
    // The folder `missing` does not exist, so the save cannot succeed; the program is expected to
    // open its window and keep running instead of exiting.
    noFolder.start(kProgram, {"capture", "full", "--output", dir.filePath("missing/shot.png")});
    ASSERT_TRUE(noFolder.waitForStarted());
    EXPECT_TRUE(xtest::WindowShown(server, "Korvelant Capture", 15000));
    QString said;
    // stderr may arrive in several reads, so it is gathered across polls until the failing path
    // appears in it.
    EXPECT_TRUE(xtest::WaitFor([&] {
        noFolder.waitForReadyRead(100);
        said += QString::fromLocal8Bit(noFolder.readAllStandardError());
        return said.contains("missing/shot.png");
    }));
    // Still running means the program did not exit after the failed save.
    EXPECT_EQ(noFolder.state(), QProcess::Running) << "the picture was dropped";
    // The process is not expected to end on its own, so it is killed and reaped here.
    noFolder.kill();
    noFolder.waitForFinished();
}

TEST(CaptureCommand, ActiveWindowIsExactlyItsPixels) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    const QRect rect(120, 70, 333, 222);
    xtest::PatternWindow pattern(rect);
    // Focus makes the pattern window the active one, which is what `capture active` takes.
    pattern.focus();
    QTemporaryDir dir;
    const Outcome r = RunKvc(server, {"capture", "active", "--output", dir.filePath("w.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage img(dir.filePath("w.png"));
    ASSERT_EQ(img.size(), rect.size());
    // origin is the window's top-left, so image (0,0) is compared with the window's first pixel;
    // the size 333 by 222 at (120,70) also checks that nothing around the window is included.
    EXPECT_EQ(Mismatches(img, rect, rect.topLeft()), 0);
}

TEST(CaptureCommand, ClipboardIsServedToOtherPrograms) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    const QRect whole(0, 0, 640, 480);
    xtest::PatternWindow pattern(whole);
    // The command itself is expected to exit with 0, before any other client reads the clipboard.
    const Outcome r = RunKvc(server, {"capture", "full", "--dest", "clipboard"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // A second X client reads the picture back.
    const QImage img = ClipboardImage(server);
    // The image is read only after the command has exited, so some other process must still be
    // serving the selection.
    ASSERT_EQ(img.size(), QSize(640, 480));
    EXPECT_EQ(Mismatches(img, whole), 0);

    // The keeper of this server's clipboard: its hand-over file lies in the server's private
    // runtime folder.
    const auto keeperRunning = [&] {
        QProcess ps;
        // pgrep -f matches whole command lines; adding this server's runtime folder means keepers
        // started for other servers are not counted. Any PID printed counts as running.
        ps.start("pgrep", {"-f", "serve-clipboard " + server.runtimeDir()});
        ps.waitForFinished();
        return !ps.readAllStandardOutput().trimmed().isEmpty();
    };
    ASSERT_TRUE(keeperRunning()) << "a process of its own keeps the picture on the clipboard";

    // A script that reads the command's output is not kept waiting by the keeper, which
    // holds none of the command's streams.
    QProcess script;
    script.setProcessEnvironment(server.environment());
    // Command substitution returns only when every holder of the pipe has closed it; "$0" is
    // kProgram, passed as the argument after the script. A keeper holding the command's stdout or
    // stderr would keep $( ) open and the script would time out.
    script.start("sh", {"-c", "out=$(\"$0\" capture full --dest clipboard 2>&1); echo \"done $?\"",
                        kProgram});
    ASSERT_TRUE(script.waitForFinished(15000)) << "the script waits for the keeper";
    // "done 0" means the capture's own exit status was 0 and the substitution did return.
    EXPECT_EQ(QString::fromUtf8(script.readAllStandardOutput()).trimmed(), "done 0");
    // A second capture to the clipboard still leaves a keeper running.
    EXPECT_TRUE(keeperRunning());

    // Another program takes the clipboard over: the keeper process ends.
    QProcess take;
    take.setProcessEnvironment(server.environment());
    // xclip takes the clipboard selection with other data; the trailing & lets sh return at once
    // while xclip stays up to serve it.
    take.start("sh", {"-c", "printf other | xclip -selection clipboard -i -loops 1 &"});
    take.waitForFinished(5000);
    // Losing the selection is what the keeper is expected to end on.
    EXPECT_TRUE(xtest::WaitFor([&] { return !keeperRunning(); }));
}

TEST(CaptureCommand, TwoMonitorsFullScreenTakesTheMonitorUnderThePointerWithItsCursor) {
    // DUMMY1 is placed right of DUMMY0, so the second monitor begins at x=1920 and is 1280 by
    // 1024.
    auto server = xtest::XServer::Dummy(
        "1920x1080", {{"--output", "DUMMY1", "--mode", "1280x1024", "--right-of", "DUMMY0"}});
    ASSERT_TRUE(server->isRunning());
    xtest::UseDisplay use(*server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    const QRect second(1920, 0, 1280, 1024);
    xtest::PatternWindow pattern(second);
    // (2500,300) lies on the second monitor, so a full capture takes that monitor alone.
    p->cursor->setPosition(QPoint(2500, 300));
    QTemporaryDir dir;

    // The two runs differ only in the cursor setting, so any pixel that differs between them is
    // the drawn cursor.
    WriteSettings(*server, [](auto& s) { s.DisplayMouseCursor = false; });
    ASSERT_EQ(RunKvc(*server, {"capture", "full", "--output", dir.filePath("plain.png")}).exitCode,
              0);
    WriteSettings(*server, [](auto& s) { s.DisplayMouseCursor = true; });
    ASSERT_EQ(RunKvc(*server, {"capture", "full", "--output", dir.filePath("cursor.png")}).exitCode,
              0);
    const QImage plain(dir.filePath("plain.png")), withCursor(dir.filePath("cursor.png"));
    ASSERT_EQ(plain.size(), QSize(1280, 1024)) << "only the monitor under the pointer";
    EXPECT_EQ(Mismatches(plain, second, second.topLeft()), 0);

    const auto cursor = p->cursor->image();
    ASSERT_TRUE(cursor.has_value());
    // Or-ing one-pixel rectangles gives the bounding box of every pixel that changed.
    QRect changed;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != withCursor.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty()) << "the cursor was drawn";
    // The cursor image's top-left in image coordinates is pointer minus hotspot minus the
    // monitor's origin: with a hotspot of (4,4), that is (2500-4-1920, 300-4-0) = (576,296). Every
    // changed pixel must fall within the cursor image placed there.
    const QRect expected(QPoint(2500, 300) - cursor->hotspot - second.topLeft(),
                         cursor->image.size());
    EXPECT_TRUE(expected.contains(changed)) << "drawn where the pointer was";
}

TEST(CaptureCommand, ARunningInstanceCapturesForLaterStarts) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    const QRect whole(0, 0, 800, 600);
    xtest::PatternWindow pattern(whole);
    // Sound is switched off before the instance starts, so the instance reads the setting.
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });

    QProcess instance;
    ASSERT_TRUE(StartSilentInstance(server, instance));

    QTemporaryDir dir;
    // This start comes while the silent instance is listening; the name of the test says the
    // capture is done through that instance.
    const Outcome file = RunKvc(server, {"capture", "full", "--output", dir.filePath("i.png")});
    ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
    const QImage img(dir.filePath("i.png"));
    ASSERT_EQ(img.size(), QSize(800, 600));
    // A picture equal to the pattern at every pixel shows that nothing of the instance is on the
    // screen.
    EXPECT_EQ(Mismatches(img, whole), 0) << "the silent panel is not in the picture";

    const Outcome clip = RunKvc(server, {"capture", "full", "--dest", "clipboard"});
    ASSERT_EQ(clip.exitCode, 0) << clip.err.toStdString();
    const QImage fromClipboard = ClipboardImage(server);
    ASSERT_EQ(fromClipboard.size(), QSize(800, 600));
    EXPECT_EQ(Mismatches(fromClipboard, whole), 0);

    // --quit has to end with 0, and the instance itself has to end within 10 s.
    EXPECT_EQ(RunKvc(server, {"--quit"}).exitCode, 0);
    EXPECT_TRUE(instance.waitForFinished(10000));
}

// Edge effects are part of a finished capture whether the command runs alone or through a
// running instance: the same picture both ways.
TEST(CaptureCommand, EdgeEffectsAreAppliedWithOrWithoutARunningInstance) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    const QRect whole(0, 0, 640, 480);
    xtest::PatternWindow pattern(whole);
    // The cursor is turned off so the two pictures can be compared byte for byte wherever the
    // pointer happens to be.
    WriteSettings(server, [](auto& s) {
        s.UseEffects = true;
        s.UseDropShadow = true;
        s.AudioNotification = false;
        s.DisplayMouseCursor = false;
    });
    QTemporaryDir dir;
    // This run comes before any instance starts, so it is the command on its own.
    const Outcome alone = RunKvc(server, {"capture", "full", "--output", dir.filePath("a.png")});
    ASSERT_EQ(alone.exitCode, 0) << alone.err.toStdString();

    QProcess instance;
    ASSERT_TRUE(StartSilentInstance(server, instance));
    const Outcome through = RunKvc(server, {"capture", "full", "--output", dir.filePath("i.png")});
    EXPECT_EQ(through.exitCode, 0) << through.err.toStdString();
    EXPECT_EQ(RunKvc(server, {"--quit"}).exitCode, 0);
    EXPECT_TRUE(instance.waitForFinished(10000));

    const QImage a(dir.filePath("a.png")), i(dir.filePath("i.png"));
    // The shadow grows the canvas by 2 x 3 + 15 and the screen sits 10 in.
    ASSERT_EQ(a.size(), whole.size() + QSize(21, 21));
    // origin (-10,-10) maps screen (0,0) to image (10,10), where the screen sits inside the
    // shadow's canvas.
    EXPECT_EQ(Mismatches(a, whole, QPoint(-10, -10)), 0);
    // QImage equality also compares formats, so both images are brought to one format first.
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), i.convertToFormat(QImage::Format_RGB32));
}

namespace {

// Waits for the rectangle overlay to be on the screen.
bool OverlayShown(const xtest::XServer& server) {
    // Looks for the overlay window of the rectangle capture by its title.
    return xtest::WindowShown(server, "Capture Rectangle");
}

} // namespace

TEST(RectangleCapture, DragGivesTheExactBlockAndCancelGivesNothing) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    const QRect whole(0, 0, 640, 480);
    xtest::PatternWindow pattern(whole);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    QTemporaryDir dir;

    struct Case {
        const char* what;
        std::function<void()> drive;
        int exitCode;
        QRect block;
    };
    // Left button down or up at wherever the pointer is.
    auto press = [&](bool down) { p->input->button(platform::MouseButton::Left, down); };
    // Presses at `a`, moves to `b`, then ends with `last` (a release, or a key).
    auto drag = [&](QPoint a, QPoint b, std::function<void()> last) {
        // The closure keeps a, b and last by value, as it runs later, once the overlay is up; the
        // pauses give the program time to see each event.
        return [=, &p] {
            p->input->movePointer(a);
            QThread::msleep(100);
            press(true);
            QThread::msleep(100);
            p->input->movePointer(b);
            QThread::msleep(100);
            last();
        };
    };
    const auto release = [&] { press(false); };
    // Escape pressed and released while the button is still down, as the "Esc cancels" case sends
    // it.
    const auto escape = [&] {
        p->input->key(platform::keys::Escape, true);
        p->input->key(platform::keys::Escape, false);
    };
    // Both end points are part of the block: (10,10) to (12,13) gives 12-10+1 by 13-10+1 = 3 by 4,
    // and (300,200) to (100,150) gives 201 by 51 at (100,150). In the keyboard case, two Rights
    // and one Down from (20,20) give 3 by 2. Cancelled cases expect exit code 1 and no block.
    const std::vector<Case> cases = {
        {"drag (10,10) to (12,13)", drag({10, 10}, {12, 13}, release), 0, QRect(10, 10, 3, 4)},
        {"drag up and to the left", drag({300, 200}, {100, 150}, release), 0,
         QRect(100, 150, 201, 51)},
        {"Esc cancels", drag({50, 50}, {80, 90}, escape), 1, {}},
        {"right click cancels",
         [&] {
             p->input->movePointer({50, 50});
             QThread::msleep(100);
             p->input->button(platform::MouseButton::Right, true);
             p->input->button(platform::MouseButton::Right, false);
         },
         1,
         {}},
        {"keyboard only: Enter, arrows, Enter",
         [&] {
             p->input->movePointer({20, 20});
             QThread::msleep(100);
             for (platform::KeyCode key :
                  {platform::keys::Return, platform::keys::Right, platform::keys::Right,
                   platform::keys::Down, platform::keys::Return}) {
                 p->input->key(key, true);
                 p->input->key(key, false);
                 // A short gap between keys so that each one is handled in turn.
                 QThread::msleep(80);
             }
         },
         0, QRect(20, 20, 3, 2)},
    };
    // Each case writes its own file, so a file left by an earlier case cannot satisfy a later
    // check, such as the check that a cancel wrote nothing.
    int n = 0;
    for (const Case& c : cases) {
        const QString out = dir.filePath(QStringLiteral("r%1.png").arg(n++));
        QProcess run;
        {
            auto env = server.environment();
            // Turns on the kvc.input debug category, so the stderr printed on a failure shows the
            // input the program received.
            env.insert("QT_LOGGING_RULES", "kvc.input.debug=true");
            run.setProcessEnvironment(env);
        }
        run.start(kProgram, {"capture", "rect", "--output", out});
        ASSERT_TRUE(run.waitForStarted());
        ASSERT_TRUE(OverlayShown(server)) << c.what;
        QThread::msleep(200);
        c.drive();
        // On a hang the process is killed and the test stops here, with whatever the program wrote
        // to stderr.
        if (!run.waitForFinished(10000)) {
            run.kill();
            run.waitForFinished();
            FAIL() << c.what << run.readAllStandardError().toStdString();
        }
        EXPECT_EQ(run.exitCode(), c.exitCode) << c.what << run.readAllStandardError().toStdString();
        // Pixels are compared against the pattern at the block's offset, so any overlay drawing
        // left in the file would show up as a mismatch.
        if (c.exitCode == 0) {
            const QImage img(out);
            ASSERT_EQ(img.size(), c.block.size()) << c.what;
            int wrong = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    wrong +=
                        (img.pixel(x, y) & 0xFFFFFF) !=
                        (xtest::PatternWindow::expected(c.block.left() + x, c.block.top() + y) &
                         0xFFFFFF);
            EXPECT_EQ(wrong, 0) << c.what << ": no crosshair, outline or label in the result";
        } else {
            // A cancelled capture must leave no file behind.
            EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
        }
    }
}

TEST(WindowCapture, AClickCapturesTheWindowInItsShape) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    QTemporaryDir dir;
    const QRect plainRect(20, 30, 150, 100);
    xtest::PatternWindow plain(plainRect);
    const QRect shapedRect(300, 200, 120, 90);
    xtest::PatternWindow shaped(shapedRect);
    // An L: a bar 120 by 30 along the top, and a column 50 wide and 60 tall below its left end.
    QRegion l(0, 0, 120, 30);
    l += QRect(0, 30, 50, 60);
    shaped.setShape(l);

    struct Case {
        const char* what;
        QPoint click;
        bool effects;
        QRect window;
        QRgb outside; // expected where the L is not; 0 for a plain window
        int exitCode;
    };
    // (60,60) lies inside the plain window, (20,30) to (169,129); (310,210) lies in the top bar of
    // the L at (300,200). The cancel case clicks with the right button and expects 1.
    const std::vector<Case> cases = {
        {"plain window", {60, 60}, false, plainRect, 0, 0},
        {"shaped, white outside", {310, 210}, false, shapedRect, qRgb(255, 255, 255), 0},
        {"shaped, with a shadow that follows the shape",
         {310, 210},
         true,
         shapedRect,
         qRgb(17, 77, 177),
         0},
        {"right click cancels", {60, 60}, false, {}, 0, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Settings are written before each case, since the cases differ in UseEffects.
        WriteSettings(server, [&](auto& s) {
            s.UseEffects = c.effects;
            s.UseDropShadow = true;
            s.AudioNotification = false;
        });
        const QString out = dir.filePath(QStringLiteral("w%1.png").arg(n++));
        const auto button =
            c.exitCode == 0 ? platform::MouseButton::Left : platform::MouseButton::Right;
        const int exitCode = CaptureWindowAt(server, *p, c.click, out, button);
        // -1 means the overlay never came up or the command hung; neither is a valid result for
        // any case.
        ASSERT_NE(exitCode, -1) << c.what;
        EXPECT_EQ(exitCode, c.exitCode) << c.what;
        if (c.exitCode != 0)
            continue;
        const QImage img(out);
        if (c.effects) {
            // The shadow follows the shape: the canvas grows by 2 x 3 + 15, the L sits 10 in,
            // and the key colour is gone (white, or the shadow's grey).
            ASSERT_EQ(img.size(), c.window.size() + QSize(21, 21)) << c.what;
            int wrong = 0, keyed = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    // Image (x,y) is window point (x-10, y-10), since the window sits 10 pixels
                    // into the shadow's canvas; only points inside the L are checked against the
                    // pattern.
                    const QPoint at(x - 10, y - 10);
                    if (l.contains(at))
                        wrong += (img.pixel(x, y) & 0xFFFFFF) !=
                                 (xtest::PatternWindow::expected(at.x(), at.y()) & 0xFFFFFF);
                    // Across the whole canvas, no pixel may have c.outside's colour.
                    keyed += (img.pixel(x, y) & 0xFFFFFF) == (c.outside & 0xFFFFFF);
                }
            EXPECT_EQ(wrong, 0) << c.what;
            EXPECT_EQ(keyed, 0) << c.what;
            continue;
        }
        ASSERT_EQ(img.size(), c.window.size()) << c.what;
        int wrong = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // outside == 0 marks the plain window, where every pixel is the pattern; for the
                // shaped one, pixels outside the L must be white.
                const bool inside = c.outside == 0 || l.contains(QPoint(x, y));
                const QRgb want = inside ? xtest::PatternWindow::expected(x, y) : c.outside;
                wrong += (img.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF);
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(FreehandCapture, ATriangleGivesItsBoundingBoxWithWhiteOutside) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    const QRect whole(0, 0, 640, 480);
    xtest::PatternWindow pattern(whole);
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;
    const QString out = dir.filePath("tri.png");
    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"capture", "freehand", "--output", out});
    ASSERT_TRUE(run.waitForStarted());
    // Waits for the freehand overlay window under its title before any clicks are sent.
    ASSERT_TRUE(xtest::WindowShown(server, "擷取手繪"));
    QThread::msleep(200);
    const QPolygon triangle({QPoint(100, 100), QPoint(300, 100), QPoint(200, 250)});
    // Each vertex is one click; the 300 ms gap keeps consecutive clicks from counting as a double
    // click.
    for (const QPoint& v : triangle) {
        p->input->movePointer(v);
        QThread::msleep(80);
        p->input->button(platform::MouseButton::Left, true);
        p->input->button(platform::MouseButton::Left, false);
        QThread::msleep(300); // no double click
    }
    p->input->key(platform::keys::Return, true); // Enter closes the path
    p->input->key(platform::keys::Return, false);
    ASSERT_TRUE(run.waitForFinished(10000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage img(out);
    // Inclusive bounds of the triangle: 300-100+1 = 201 wide and 250-100+1 = 151 tall. Image
    // (0,150) is screen (100,250) and (200,150) is (300,250), both left and right of the bottom
    // vertex (200,250), so they are white; image (100,50) is screen (200,150), inside.
    ASSERT_EQ(img.size(), QSize(201, 151)) << "bounding box of the adjusted polygon";
    EXPECT_EQ(img.pixel(0, 150) & 0xFFFFFF, 0xFFFFFFu) << "outside the triangle: white";
    EXPECT_EQ(img.pixel(200, 150) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(100, 50) & 0xFFFFFF, xtest::PatternWindow::expected(200, 150) & 0xFFFFFF)
        << "inside: the screen, without any band or edge";
    // Image (100,1) is screen (200,101), one row below the top edge, and must already show the
    // screen.
    EXPECT_EQ(img.pixel(100, 1) & 0xFFFFFF, xtest::PatternWindow::expected(200, 101) & 0xFFFFFF);
}

namespace {

// Starts `capture rect --output out`, waits for the overlay and drags from `a` to `b`.
int DragRectangle(const xtest::XServer& server, platform::Platform& p, const QString& out, QPoint a,
                  QPoint b, const std::function<void()>& whileShown = {},
                  const QStringList& extraEnv = {}) {
    // Returns the exit code, or -1 if the overlay never came up or the drag did not end.
    QProcess run;
    QProcessEnvironment env = server.environment();
    for (const QString& kv : extraEnv)
        env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    // Set after extraEnv, so it wins over any entry with the same name.
    env.insert("QT_LOGGING_RULES", "kvc.input.debug=true");
    run.setProcessEnvironment(env);
    run.start(kProgram, {"capture", "rect", "--output", out});
    if (!run.waitForStarted() || !OverlayShown(server))
        return -1;
    QThread::msleep(250);
    p.input->movePointer(a);
    QThread::msleep(100);
    // whileShown runs with the overlay up and the pointer at `a`, before the press, so it can look
    // at what the overlay shows.
    if (whileShown)
        whileShown();
    p.input->button(platform::MouseButton::Left, true);
    QThread::msleep(100);
    p.input->movePointer(b);
    QThread::msleep(100);
    p.input->button(platform::MouseButton::Left, false);
    if (!run.waitForFinished(10000)) {
        run.kill();
        run.waitForFinished();
        // ADD_FAILURE records the failure but lets the caller go on, so -1 is returned for it to
        // assert on.
        ADD_FAILURE() << "the drag did not finish; the program saw:\n"
                      << run.readAllStandardError().toStdString();
        return -1;
    }
    return run.exitCode();
}

} // namespace

TEST(RectangleCapture, ToTheClipboardWithoutARunningInstance) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    xtest::PatternWindow pattern(QRect(0, 0, 640, 480));
    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"capture", "rect", "--dest", "clipboard"});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(OverlayShown(server));
    QThread::msleep(250);
    p->input->movePointer({30, 40});
    QThread::msleep(100);
    p->input->button(platform::MouseButton::Left, true);
    QThread::msleep(100);
    // (30,40) to (39,44) with both ends included gives the 10 by 5 block checked below.
    p->input->movePointer({39, 44});
    QThread::msleep(100);
    p->input->button(platform::MouseButton::Left, false);
    ASSERT_TRUE(run.waitForFinished(10000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // Read after the capturing process has ended, with no running instance to serve it.
    const QImage img = ClipboardImage(server);
    ASSERT_EQ(img.size(), QSize(10, 5)) << "the selection outlives the capturing process";
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, xtest::PatternWindow::expected(30, 40) & 0xFFFFFF);
}

TEST(RectangleCapture, SpansTwoMonitorsWithWhiteWhereNoneIs) {
    auto server = xtest::XServer::Dummy(
        "1920x1080", {{"--output", "DUMMY1", "--mode", "1280x1024", "--right-of", "DUMMY0"}});
    ASSERT_TRUE(server->isRunning());
    xtest::UseDisplay use(*server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    // One pattern spans both monitors, so any screen point can be asked for with expected(x, y).
    const QRect whole(0, 0, 3200, 1080);
    xtest::PatternWindow pattern(whole);
    QTemporaryDir dir;

    bool panelOnFirstMonitor = false, overlayOneToOne = false;
    // From the second monitor to the first; the block includes the corner no monitor shows
    // (the pointer itself cannot go there).
    const int code =
        DragRectangle(*server, *p, dir.filePath("two.png"), {1930, 1000}, {1900, 1070}, [&] {
            // The corner panel sits at the top-left of the panel's
            // (first) monitor; the rest shows the desktop 1:1.
            const QImage shot = p->grabber->grab(QRect(0, 0, 3200, 1080));
            // One pixel on the first monitor is checked for one exact colour, which the comment
            // above takes as the corner panel.
            panelOnFirstMonitor = shot.pixel(100, 330) == qRgb(77, 136, 196);
            overlayOneToOne = true;
            // 200 pixels of row 700 on the second monitor must match the pattern exactly, so the
            // overlay there is shown without scaling.
            for (int x = 2400; x < 2600; ++x)
                overlayOneToOne &= (shot.pixel(x, 700) & 0xFFFFFF) ==
                                   (xtest::PatternWindow::expected(x, 700) & 0xFFFFFF);
        });
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(panelOnFirstMonitor);
    EXPECT_TRUE(overlayOneToOne);
    const QImage img(dir.filePath("two.png"));
    ASSERT_EQ(img.size(), QSize(31, 71));
    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QPoint s(1900 + x, 1000 + y);
            // x < 1920 is the first monitor, which is 1080 tall; beyond it, only y < 1024 is on
            // the second monitor. Image (30,70) is screen (1930,1070), below the second monitor,
            // so it must be white; image (0,70) is screen (1900,1070), which is pattern.
            const bool covered = s.x() < 1920 || s.y() < 1024;
            const QRgb want =
                covered ? xtest::PatternWindow::expected(s.x(), s.y()) : qRgb(255, 255, 255);
            wrong += (img.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0) << "exact across both monitors, white below the smaller one";
}

TEST(RectangleCapture, ScaledDisplayStillGivesOneImagePixelPerScreenPixel) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    const QRect whole(0, 0, 800, 600);
    xtest::PatternWindow pattern(whole);
    QTemporaryDir dir;
    bool oneToOne = false;
    // QT_SCALE_FACTOR=2 reaches only the capturing program; the drag (410,310) to (412,313) must
    // still give 3 by 4 image pixels taken from the screen at that place.
    const int code = DragRectangle(server, *p, dir.filePath("hidpi.png"), {410, 310}, {412, 313},
                                   [&] {
                                       const QImage shot = p->grabber->grab(whole);
                                       oneToOne = true;
                                       for (int x = 500; x < 700; ++x)
                                           oneToOne &=
                                               (shot.pixel(x, 500) & 0xFFFFFF) ==
                                               (xtest::PatternWindow::expected(x, 500) & 0xFFFFFF);
                                   },
                                   {"QT_SCALE_FACTOR=2"});
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(oneToOne) << "the frozen picture is shown 1:1";
    const QImage img(dir.filePath("hidpi.png"));
    ASSERT_EQ(img.size(), QSize(3, 4));
    int wrong = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            wrong += (img.pixel(x, y) & 0xFFFFFF) !=
                     (xtest::PatternWindow::expected(410 + x, 310 + y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

TEST(WindowCapture, TheTitleBarOfAFramedProgramTakesTheWholeWindowWithItsFrame) {
    // A Tk program of the ordinary kind, with a button and a status bar, under a window manager
    // that draws the frame and title bar as windows of its own.
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    QProcess wm;
    wm.setProcessEnvironment(server.environment());
    // The window manager is started before the Tk program, so the Tk window gets a frame and title
    // bar.
    wm.start("icewm", {});
    ASSERT_TRUE(wm.waitForStarted());
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    QProcess tk;
    tk.setProcessEnvironment(server.environment());
    tk.start("/usr/bin/python3",
             {"-c", "import tkinter as tk\n"
                    "r = tk.Tk(); r.title('TkProbe'); r.geometry('300x200+150+150')\n"
                    "tk.Button(r, text='A button').pack()\n"
                    "tk.Label(r, text='status', relief='sunken').pack(side='bottom', fill='x')\n"
                    "r.mainloop()\n"});
    ASSERT_TRUE(tk.waitForStarted());
    QRect client;
    // Polls until a window with this title reports the requested width of 300, or 20 s pass.
    ASSERT_TRUE(xtest::WaitFor(
        [&] { return (client = xtest::WindowGeometry(server, "TkProbe")).width() == 300; }, 20000))
        << "the Tk program did not come up";
    QThread::msleep(500); // the frame drawn
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QPoint click;
        bool framed;
    } cases[] = {
        {"title bar", client.topLeft() + QPoint(150, -10), true},
        {"inside", client.center(), false},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath(QString::fromLatin1(c.what) + ".png");
        ASSERT_EQ(CaptureWindowAt(server, *p, c.click, out, platform::MouseButton::Left), 0)
            << c.what;
        const QImage img(out);
        if (!c.framed) {
            // A click inside gives the client alone, at its own size.
            EXPECT_EQ(img.size(), client.size()) << c.what;
            continue;
        }
        EXPECT_GT(img.width(), client.width()) << "the frame's borders are in";
        EXPECT_GT(img.height(), client.height() + 10) << "the title bar is in";
        // The program's own pixels sit inside the frame where the screen has them (the title
        // bar's colours may change with the focus afterwards, so only the client is compared).
        const QImage screen = p->grabber->grab(client);
        // side takes the left and right borders as equal, and the bottom border as the same width:
        // with an image 310 wide and 232 tall and a 300 by 200 client, side is 5 and the client
        // starts at (5,27).
        const int side = (img.width() - client.width()) / 2;
        const QPoint inside(side, img.height() - client.height() - side);
        int wrong = 0;
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width(); ++x)
                wrong += (img.pixel(inside + QPoint(x, y)) & 0xFFFFFF) !=
                         (screen.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << c.what;
    }
    // Both helper programs are stopped so that they do not outlive the server.
    tk.kill();
    tk.waitForFinished();
    wm.kill();
    wm.waitForFinished();
}

// The automatic save of the real program, in a folder another user could write to: a link
// planted under the name it will take leads nowhere, and a read-only file there stays. The
// capture is not lost: the failure is said and the picture opens in the editor.
TEST(CaptureCommand, TheAutomaticSaveNeverWritesThroughAPlantedLink) {
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir out, elsewhere;
    // A file outside the output folder, whose contents must survive every attempt below.
    const QString victim = elsewhere.filePath("precious");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not to be replaced");
    }
    WriteSettings(server, [&](TProgramSettings& s) {
        // The output folder is given with a trailing slash, and the test expects the automatic
        // name to become latest.png.
        s.AutoOutputFolder = out.path() + "/";
        s.FilenameTemplate = "latest";
        s.AutoOutputFormat = 3;
        s.AudioNotification = false;
    });
    const QString name = out.filePath("latest.png");
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // xtest::Running carries the capture; the result is whether the window with this title appears
    // within 20 s, which the test takes as the failure being shown.
    const auto captureFails = [&] {
        xtest::Running capture(server, kProgram, {"capture", "full", "--dest", "auto"});
        return xtest::WindowShown(server, QStringLiteral("Korvelant Capture"), 20000);
    };
    // The planted link sits under the exact name the save will use and points at the victim.
    ASSERT_TRUE(QFile::link(victim, name));
    EXPECT_TRUE(captureFails()) << "the failure is said";
    EXPECT_EQ(contents(victim), "not to be replaced");
    // The link must still be a link: neither replaced by a file nor written through.
    EXPECT_TRUE(QFileInfo(name).isSymLink());

    // A read-only file in its place is not replaced either.
    QFile::remove(name);
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("read only");
        f.close();
        // Read permission only, for owner, group and others, so the file cannot be opened for
        // writing.
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    EXPECT_TRUE(captureFails());
    // The read-only file keeps its contents after a second failing capture.
    EXPECT_EQ(contents(name), "read only");
}
