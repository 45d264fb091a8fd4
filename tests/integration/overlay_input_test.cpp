// The capture overlays of the real program driven the way scripts and loaded machines drive
// them: input without pauses, and input that queues up while the program cannot read it.
#include "effects/caption.h"
#include "pattern_window.h"
#include "platform/platform.h"
#include "program_driver.h"
#include "x_server.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace kvc;
using namespace kvc::xtest;

namespace {

// Counts the pixels of `img` that differ from the pattern at `origin` on the screen.
int PatternMismatches(const QImage& img, const QPoint& origin) {
    // Compares only the RGB bits, since the alpha byte is masked off on both sides. Pixel (x, y)
    // of `img` is checked against the pattern at `origin` + (x, y), so a crop taken at (100, 100)
    // gives 0 only if every pixel is the screen's own. An empty image gives 0.
    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            wrong += (img.pixel(x, y) & 0xFFFFFF) !=
                     (PatternWindow::expected(origin.x() + x, origin.y() + y) & 0xFFFFFF);
    return wrong;
}

} // namespace

// Each case runs twice. The first time the xdotool chain arrives while the program reads its
// input. The second time the program is stopped, so the whole chain waits in its queue. Both runs
// must give an image of the expected size and, for rectangles, the screen's exact pixels.
TEST(OverlayInput, FastAndQueuedInputGiveTheSameCapture) {
    XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    PatternWindow pattern(QRect(0, 0, 640, 480));
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;

    // `scale` goes into QT_SCALE_FACTOR for that run; most cases keep "1".
    struct Case {
        const char* what;
        const char* mode;
        const char* overlayTitle;
        QStringList script; // one xdotool chain
        QRect expected;     // the capture's place on the screen
        QString scale = QStringLiteral("1");
    };
    // Corners of a QRect made from two points are inclusive, so (100, 100) to (300, 250) is 201 ×
    // 151. In the scaled case, (101, 103) to (301, 251) is 201 × 149. With the keyboard, Enter at
    // (20, 20), two Rights and one Down give QRect(20, 20, 3, 2).
    const std::vector<Case> cases = {
        {"rectangle drag",
         "rect",
         "Capture Rectangle",
         {"mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "180", "mousemove",
          "300", "250", "mouseup", "1"},
         QRect(QPoint(100, 100), QPoint(300, 250))},
        {"rectangle drag on a display scaled 2x, odd corners",
         "rect",
         "Capture Rectangle",
         {"mousemove", "101", "103", "mousedown", "1", "mousemove", "200", "180", "mousemove",
          "301", "251", "mouseup", "1"},
         QRect(QPoint(101, 103), QPoint(301, 251)),
         QStringLiteral("2")},
        {"rectangle by keyboard: Enter, arrows, Enter",
         "rect",
         "Capture Rectangle",
         {"mousemove", "20", "20", "key", "Return", "Right", "Right", "Down", "Return"},
         QRect(20, 20, 3, 2)},
        {"freehand triangle, clicked vertex by vertex and closed with Enter",
         "freehand",
         "擷取手繪",
         {"mousemove", "100", "100", "click", "1", "mousemove", "300", "100", "click", "1",
          "mousemove", "200", "250", "click", "1", "key", "Return"},
         QRect(QPoint(100, 100), QPoint(300, 250))},
    };
    // A single counter across cases and both modes, so each run writes its own file: eight runs
    // give o0.png to o7.png.
    int n = 0;
    for (const Case& c : cases) {
        for (const bool queued : {false, true}) {
            const QString what =
                QString::fromUtf8(c.what) + (queued ? " (queued)" : " (without pauses)");
            const QString out = dir.filePath(QStringLiteral("o%1.png").arg(n++));
            QProcess run;
            QProcessEnvironment env = server.environment();
            // The scaled case still gives its drag and its expected rectangle in screen pixels, so
            // the capture must come out in screen pixels too.
            env.insert("QT_SCALE_FACTOR", c.scale);
            run.setProcessEnvironment(env);
            run.start(kProgram, {"capture", c.mode, "--output", out});
            ASSERT_TRUE(run.waitForStarted());
            // Input goes out only once the overlay's window is shown; sent earlier, it could reach
            // the pattern window instead.
            ASSERT_TRUE(WindowShown(server, QString::fromUtf8(c.overlayTitle)))
                << what.toStdString();
            QThread::msleep(200);
            // Stopped, the program reads nothing: the whole script waits in its queue.
            if (queued)
                ::kill(pid_t(run.processId()), SIGSTOP);
            // The result is only checked after SIGCONT. Otherwise a failed send would end the test
            // at the assertion with the program still stopped.
            const bool sent = XDoTool(server, c.script);
            if (queued)
                ::kill(pid_t(run.processId()), SIGCONT);
            ASSERT_TRUE(sent) << what.toStdString();
            ASSERT_TRUE(run.waitForFinished(10000)) << what.toStdString();
            ASSERT_EQ(run.exitCode(), 0)
                << what.toStdString() << run.readAllStandardError().toStdString();
            const QImage img(out);
            // Freehand cases are checked by size only, the bounding box of the three vertices: 201
            // × 151.
            ASSERT_EQ(img.size(), c.expected.size()) << what.toStdString();
            if (QString::fromUtf8(c.mode) == QLatin1String("rect")) {
                EXPECT_EQ(PatternMismatches(img, c.expected.topLeft()), 0) << what.toStdString();
            }
        }
    }
}

// After the drag, a caption question appears. Grabbed from the screen, its box must show itself
// rather than the overlay's frozen pattern. It must also take Escape, typed text and a click.
TEST(OverlayInput, TheCaptionQuestionOverAnOverlayIsAboveItAndGetsTheInput) {
    XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    PatternWindow pattern(QRect(0, 0, 640, 480));
    // The test's own grabber reads the screen, separately from the program under test.
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    WriteSettings(server, [](auto& s) {
        s.AudioNotification = false;
        s.UseCaption = true;
    });
    QTemporaryDir dir;
    // `answer` gets the box's geometry because the button's click point depends on where the box
    // stands.
    struct Case {
        const char* what;
        std::function<QList<QStringList>(const QRect& box)> answer; // xdotool chains
    };
    const std::vector<Case> cases = {
        {"Esc closes the question; the capture goes on",
         [](const QRect&) {
             return QList<QStringList>{{"key", "Escape"}};
         }},
        {"typed text, then the add-caption button",
         [](const QRect& box) {
             // A fixed offset from the box's top-left corner. With the box at (150, 100), the
             // click lands at (528, 324).
             const QPoint ok = box.topLeft() + QPoint(328 + 50, 210 + 14);
             // "type" takes every word after it as text: the click is a chain of its own.
             return QList<QStringList>{
                 {"type", "abc"},
                 {"mousemove", QString::number(ok.x()), QString::number(ok.y()), "click", "1"}};
         }},
    };
    // `n` is incremented as the output name is built. While the first (Escape) case is checked,
    // `n` is already 1, which is what the check below relies on.
    int n = 0;
    for (const Case& c : cases) {
        const QString out = dir.filePath(QStringLiteral("c%1.png").arg(n++));
        QProcess run;
        run.setProcessEnvironment(server.environment());
        run.start(kProgram, {"capture", "rect", "--output", out});
        ASSERT_TRUE(run.waitForStarted());
        ASSERT_TRUE(WindowShown(server, "Capture Rectangle")) << c.what;
        QThread::msleep(200);
        ASSERT_TRUE(XDoTool(server, {"mousemove", "100", "100", "mousedown", "1", "mousemove",
                                     "300", "250", "mouseup", "1"}));
        ASSERT_TRUE(WindowShown(server, "題注")) << c.what;
        QRect box;
        // The assignment inside the lambda keeps the last geometry read, so `box` holds the first
        // non-empty one.
        ASSERT_TRUE(WaitFor([&] { return !(box = WindowGeometry(server, "題注")).isEmpty(); }));
        // Above the overlay, the box is what the screen shows: not the frozen pattern.
        int patternPixels = 0;
        // Counts pixels equal to the pattern at their screen position and retries until fewer than
        // a tenth match. For a 400 × 300 box the limit is 12000.
        ASSERT_TRUE(WaitFor([&] {
            const QImage shot = p->grabber->grab(box);
            patternPixels = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    patternPixels += (shot.pixel(x, y) & 0xFFFFFF) ==
                                     (PatternWindow::expected(box.x() + x, box.y() + y) & 0xFFFFFF);
            return patternPixels < box.width() * box.height() / 10;
        })) << c.what
            << ": the box is hidden behind the overlay (" << patternPixels << " pattern pixels)";
        // Each chain goes in its own xdotool call.
        for (const QStringList& chain : c.answer(box))
            ASSERT_TRUE(XDoTool(server, chain)) << c.what;
        ASSERT_TRUE(run.waitForFinished(10000)) << c.what << ": the box got no input";
        ASSERT_EQ(run.exitCode(), 0) << c.what << run.readAllStandardError().toStdString();
        const QImage img(out);
        // First case, answered with Escape: the plain 201 × 151 crop, with no band.
        if (n == 1) { // cancelled: no caption
            ASSERT_EQ(img.size(), QSize(201, 151)) << c.what;
            EXPECT_EQ(PatternMismatches(img, QPoint(100, 100)), 0) << c.what;
            continue;
        }
        // The band with the date and "abc" above the picture, which keeps every pixel, centred
        // in a canvas at least as wide.
        ASSERT_GT(img.height(), 151) << c.what;
        ASSERT_GE(img.width(), 201) << c.what;
        // The picture is the bottom 151 rows, centred across the canvas. For a 261-wide canvas it
        // starts at x = 30.
        const QImage picture = img.copy((img.width() - 201) / 2, img.height() - 151, 201, 151);
        EXPECT_EQ(PatternMismatches(picture, QPoint(100, 100)), 0) << c.what;
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << "the band's red frame";
    }
}

// The watermark file holds text, not a picture. Effects come from a running instance's panel. The
// capture must end by itself, within the time limit, with the plain crop and no watermark.
TEST(OverlayInput, AWatermarkThatCannotBeReadIsLeftOutWithoutAWordWhileTheOverlayHoldsTheInput) {
    XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    PatternWindow pattern(QRect(0, 0, 640, 480));
    QTemporaryDir dir;
    const QString mark = dir.filePath("mark.png");
    {
        QFile f(mark);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture in here");
    }
    WriteSettings(server, [&](auto& s) {
        s.AudioNotification = false;
        s.UseEffects = true;
        s.UseWatermark = true;
        s.UseDropShadow = false;
        s.UseTornEdge = false;
        s.WatermarkFile = mark;
    });
    // The panel of a running instance runs the effects, as a hotkey's capture does.
    QProcess instance;
    instance.setProcessEnvironment(server.environment());
    instance.start(kProgram, {"-Silent"});
    ASSERT_TRUE(instance.waitForStarted());
    // Waits for the instance's socket in the runtime folder before capturing. QDir::System is
    // needed because a socket is not a regular file.
    ASSERT_TRUE(WaitFor([&] {
        return !QDir(server.runtimeDir()).entryList({"VADezavar-*.sock"}, QDir::System).isEmpty();
    }));
    const QString out = dir.filePath("marked.png");
    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"capture", "rect", "--output", out});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(WindowShown(server, "Capture Rectangle"));
    QThread::msleep(200);
    ASSERT_TRUE(XDoTool(server, {"mousemove", "100", "100", "mousedown", "1", "mousemove", "300",
                                 "250", "mouseup", "1"}));
    ASSERT_TRUE(run.waitForFinished(10000)) << "the capture waits for an answer no one can give";
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage img(out);
    // 201 × 151 unchanged: with shadow and torn edge off and the watermark left out, nothing grows
    // the picture.
    ASSERT_EQ(img.size(), QSize(201, 151));
    EXPECT_EQ(PatternMismatches(img, QPoint(100, 100)), 0);
    instance.kill();
    instance.waitForFinished();
}

// On a 1920 × 1080 screen, finds the overlay's read-out bar by its colour. It then drags from near
// the bottom-right corner so every number in the read-out has four digits, and checks that the
// text stays inside the bar.
TEST(OverlayLayout, TheReadOutBarHoldsItsWholeTextWithTheInstalledFonts) {
    XServer server("1920x1080x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QProcess run;
    run.setProcessEnvironment(server.environment());
    // The capture is cancelled with Escape at the end, so this output path, which cannot exist, is
    // never written.
    run.start(kProgram, {"capture", "rect", "--output", "/dev/null/never.png"});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(WindowShown(server, "Capture Rectangle"));
    QThread::msleep(200);
    const QRgb barColour = qRgb(200, 200, 200);
    QRect bar;
    QImage shot;
    // Scans rows top down for the first run of 196 pixels in the bar's colour. The bar's left edge
    // is then x − 195, and its height is taken as 18. The `bar.isEmpty()` test stops the row loop
    // once it is found.
    ASSERT_TRUE(WaitFor([&] {
        shot = p->grabber->grab(QRect(0, 0, 1920, 1080));
        // The bar: a run of 196 pixels of its colour.
        for (int y = 0; y < shot.height() && bar.isEmpty(); ++y) {
            int run = 0;
            for (int x = 0; x < shot.width(); ++x) {
                run = (shot.pixel(x, y) & 0xFFFFFF) == (barColour & 0xFFFFFF) ? run + 1 : 0;
                if (run == 196) {
                    bar = QRect(x - 195, y, 196, 18);
                    break;
                }
            }
        }
        return !bar.isEmpty();
    })) << "no read-out bar on the screen";
    const QImage before = shot.copy(bar);
    // The longest read-out of a drag: four-digit numbers everywhere.
    ASSERT_TRUE(XDoTool(
        server, {"mousemove", "1900", "1060", "mousedown", "1", "mousemove", "1000", "1000"}));
    QImage last;
    // Settled means changed from the bar before the drag and equal to the previous grab: two
    // identical grabs in a row after the change.
    ASSERT_TRUE(WaitFor([&] {
        shot = p->grabber->grab(QRect(0, 0, 1920, 1080));
        const QImage now = shot.copy(bar);
        const bool settled = now != before && now == last;
        last = now;
        return settled;
    })) << "the read-out did not follow the drag";
    // Saves the region around the bar to the temporary folder for inspection; nothing reads it
    // back.
    shot.copy(bar.adjusted(-6, -210, 6, 140)).save(QDir::tempPath() + "/kvc-corner-panel.png");
    int textPixels = 0, rightmostText = -1;
    // Any pixel in the bar that differs from the bar's colour counts as text, and the rightmost
    // one is kept.
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) != (barColour & 0xFFFFFF)) {
                ++textPixels;
                rightmostText = std::max(rightmostText, x);
            }
    EXPECT_GT(textPixels, 100) << "the read-out shows its text";
    // The text must end at least three pixels short of the bar's right edge.
    EXPECT_LT(rightmostText, bar.right() - 2) << "the text ends inside the bar, nothing cut off";
    // Escape closes the overlay so the program exits.
    XDoTool(server, {"key", "Escape"});
    EXPECT_TRUE(run.waitForFinished(10000));
}

// Turns on shadow, torn edge, watermark and caption together. The expected size is computed with
// the same layout function the program uses, from the same settings.
TEST(OverlayInput, ARectangleWithEveryEffectAndACaptionGrowsAsTheRulesSay) {
    XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    PatternWindow pattern(QRect(0, 0, 640, 480));
    QTemporaryDir dir;
    QImage mark(20, 10, QImage::Format_ARGB32);
    mark.fill(qRgba(0, 0, 255, 255));
    ASSERT_TRUE(mark.save(dir.filePath("mark.png")));
    // A copy of the settings as written, so CaptionStyleOf below sees the same values.
    TProgramSettings settings(96);
    WriteSettings(server, [&](auto& s) {
        s.AudioNotification = false;
        s.UseCaption = true;
        s.UseEffects = true;
        s.UseDropShadow = true; // offset 3, blur 3: 21 more each way
        s.UseTornEdge = true;   // bottom and right
        s.UseWatermark = true;
        s.WatermarkFile = dir.filePath("mark.png");
        s.WatermarkPos = 0;
        s.WatermarkX = 5;
        s.WatermarkY = 5;
        s.WatermarkTrans = 10;
        settings = s;
    });
    const QString out = dir.filePath("all.png");
    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"capture", "rect", "--output", out});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(WindowShown(server, "Capture Rectangle"));
    QThread::msleep(200);
    ASSERT_TRUE(XDoTool(server, {"mousemove", "100", "100", "mousedown", "1", "mousemove", "300",
                                 "250", "mouseup", "1"}));
    ASSERT_TRUE(WindowShown(server, "題注"));
    QRect box;
    ASSERT_TRUE(WaitFor([&] { return !(box = WindowGeometry(server, "題注")).isEmpty(); }));
    // The same offset from the caption box's corner as in the caption test above.
    const QPoint ok = box.topLeft() + QPoint(328 + 50, 210 + 14);
    ASSERT_TRUE(XDoTool(server, {"type", "abc"}));
    ASSERT_TRUE(XDoTool(
        server, {"mousemove", QString::number(ok.x()), QString::number(ok.y()), "click", "1"}));
    ASSERT_TRUE(run.waitForFinished(15000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    // 201 x 151 picked; the shadow grows it to 222 x 172; the band goes on top, outside it.
    const QString info = CaptionInfoLine(false, false, true, "", "", QDateTime::currentDateTime());
    const CaptionLayout band = LayOutCaption(222, info, "abc", CaptionStyleOf(settings));
    const QImage img(out);
    // Band on top: width from the layout, height 172 plus the band's height.
    ASSERT_EQ(img.size(), QSize(band.width, 172 + band.bandHeight));
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << "the band's frame";
    // `left` centres the 222-wide picture in the band's width; for a 260-wide band it is 19.
    const int top = band.bandHeight, left = (band.width - 222) / 2;
    // The picture sits 10 in from the shadow's growth; its top-left corner is the pattern.
    EXPECT_EQ(img.pixel(left + 10 + 30, top + 10 + 30) & 0xFFFFFF,
              PatternWindow::expected(100 + 30, 100 + 30) & 0xFFFFFF);
    // The watermark at (5, 5) of the shadowed picture.
    EXPECT_EQ(img.pixel(left + 5 + 2, top + 5 + 2) & 0xFFFFFF, 0x0000FFu);
    // Counts every pixel of the key colour over the whole output; any survivor fails the test.
    int keyed = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            keyed += (img.pixel(x, y) & 0xFFFFFF) == 0x114DB1u; // RGB(17, 77, 177)
    EXPECT_EQ(keyed, 0) << "no key colour is left";
}
