// The scrolling capture of programs we did not write, in their ordinary state under a window
// manager: a browser's normal window with its tabs, address bar and information bar; a Tk text
// between a toolbar and a status bar; a GTK text window with buttons below. Each is captured
// from a known content, and the picture is checked for that content: every block or line once,
// in order, at its height, and the program's bars only above and below it.
#include "capture/scroll_engine.h"
#include "long_page.h"
#include "program_driver.h"
#include "text_lines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <unistd.h>

using namespace kvc;
using namespace kvc::xtest;

namespace {

const QString kOverlayTitle = QString::fromUtf8("擷取捲動視窗");

struct Outcome {
    int exitCode = -1;
    QString err;
    QImage picture;
};

// `capture scroll --output` with a click at `at`.
Outcome CaptureScrollAt(const XServer& server, const QPoint& at, const QString& out) {
    Running capture(server, kProgram, {"capture", "scroll", "--output", out});
    if (!WindowShown(server, kOverlayTitle, 30000))
        return {};
    XDoTool(server, {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    if (!capture.process.waitForFinished(120000))
        return {};
    return {capture.process.exitCode(), QString::fromUtf8(capture.process.readAllStandardError()),
            QImage(out).convertToFormat(QImage::Format_RGB32)};
}

// Settings under which a running instance saves every capture as `folder`/shot<n>.png.
void SaveCapturesIn(const XServer& server, const QString& folder) {
    WriteSettings(server, [&](TProgramSettings& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = folder + "/";
        s.FilenameTemplate = "shot#";
        s.AutoOutputFormat = 3;
        s.AudioNotification = false;
    });
}

// The scrolling capture's hotkey pressed for a running instance (which may still be
// registering it), and a click at `at`; true once the overlay came and took the click.
bool HotkeyAndClick(const XServer& server, const QPoint& at) {
    bool shown = false;
    for (int press = 0; press < 4 && !shown; ++press) {
        XDoTool(server, {"key", "ctrl+alt+Print"});
        shown = WindowShown(server, kOverlayTitle, 15000);
    }
    return shown && XDoTool(server, {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                     "click", "1"});
}

// The same through the panel of a running instance: the picture it saves as `file`.
QImage CaptureScrollByHotkey(const XServer& server, const QPoint& at, const QString& file) {
    // The instance listens once its panel is up, hotkeys registered.
    WaitFor(
        [&] { return !QDir(server.runtimeDir()).entryList({"*.sock"}, QDir::System).isEmpty(); },
        20000);
    if (!HotkeyAndClick(server, at))
        return {};
    QImage got;
    WaitFor([&] { return !(got = QImage(file)).isNull(); }, 90000);
    return got.convertToFormat(QImage::Format_RGB32);
}

// Whether rows [top, top + rows) of `strip` are those of `picture`'s columns somewhere, pixel
// for pixel.
bool FoundAcross(const QImage& picture, const QImage& strip, int top, int rows) {
    const QImage a =
        picture.convertToFormat(QImage::Format_RGB32).copy(0, top, picture.width(), rows);
    const QImage b = strip.convertToFormat(QImage::Format_RGB32).copy(0, top, strip.width(), rows);
    for (int x = 0; x + b.width() <= a.width(); ++x)
        if (a.copy(x, 0, b.width(), b.height()) == b)
            return true;
    return false;
}

// Runs of one colour down column `x`: (colour, first row, rows).
struct ColourRun {
    QRgb colour;
    int top, rows;
};
std::vector<ColourRun> RunsDown(const QImage& picture, int x) {
    std::vector<ColourRun> runs;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb c = picture.pixel(x, y) & 0xffffff;
        if (!runs.empty() && runs.back().colour == c)
            ++runs.back().rows;
        else
            runs.push_back({c, y, 1});
    }
    return runs;
}

// --- A browser ---------------------------------------------------------------------------

// Where the page's twenty blocks start in `picture` (their rows at x = 10 in their colours, the
// first `shaded` rows of the first block aside: a bar above the page may shade them), or -1.
int BlocksStart(const QImage& picture, int shaded) {
    const std::vector<ColourRun> runs = RunsDown(picture, 10);
    for (size_t i = 0; i + kBlockColours.size() <= runs.size(); ++i) {
        if (runs[i].colour != kBlockColours[0].toUInt(nullptr, 16))
            continue;
        const int start = runs[i].top + runs[i].rows - kBlock;
        if (runs[i].rows < kBlock - shaded || runs[i].rows > kBlock)
            continue;
        bool all = true;
        for (int b = 1; b < kBlockColours.size() && all; ++b)
            all = runs[i + size_t(b)].colour == kBlockColours[b].toUInt(nullptr, 16) &&
                  runs[i + size_t(b)].rows == kBlock &&
                  runs[i + size_t(b)].top == start + b * kBlock;
        if (all)
            return start;
    }
    return -1;
}

} // namespace

TEST(ScrollingRealPrograms, ALongPageInChromiumsWindowsByBothEngines) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "no chromium on this machine";
    XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    SaveCapturesIn(server, dir.path());
    Running wm(server, QStringLiteral("icewm"), {});
    // An app window has the information bar above the page only; an ordinary one its tabs and
    // address bar as well. The generic engine finds the page from the pixels and keeps what
    // stays above it once; the document engine takes the page alone.
    struct Case {
        const char* name;
        bool app;
        bool header; // a bar of the page's own that stays while it scrolls
        bool debuggingPort;
        int minStart, maxStart, maxBelow; // rows above the twenty blocks, and below them
        int width;                        // of the picture; 0: not fixed
        bool byPanelToo;                  // again through a running instance's panel and hotkey
    } cases[] = {
        {"app window, generic engine", true, false, false, 0, 100, 0, 685, false},
        {"app window, document engine", true, false, true, 0, 0, 0, 685, false},
        {"ordinary window, generic engine", false, false, false, 101, 259, 8, 0, true},
        {"ordinary window, document engine", false, false, true, 0, 0, 0, 0, false},
        {"ordinary window, a header that stays, generic engine", false, true, false, 151, 259, 8, 0,
         false},
    };
    // By window kind and engine, the page part of the picture.
    std::map<std::pair<bool, bool>, QImage> pages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir profile;
        const QRect window = c.app ? QRect(100, 80, 700, 600) : QRect(100, 60, 800, 640);
        Running browser(server, chromium,
                        ChromiumArguments(profile.path(), "file://" + WriteLongPage(dir, c.header),
                                          window, c.app, c.debuggingPort));
        const QString title = c.app ? QStringLiteral("Long Page") : "Long Page - Chromium";
        if (!WindowShown(server, title, 40000))
            GTEST_SKIP() << "chromium did not show the page on this machine";
        QThread::msleep(1500); // the information bar slides in
        if (!c.app) {
            // Part-way down before the capture, as a reader leaves it.
            XDoTool(server, {"mousemove", "500", "450", "click", "--repeat", "8", "5"});
            QThread::msleep(500);
        }
        const QRect shown = WindowGeometry(server, title);
        const QPoint at = c.app ? QPoint(400, 300) : QPoint(500, 450);
        const Outcome got = CaptureScrollAt(server, at, dir.filePath("page.png"));
        ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
        if (c.app && c.debuggingPort) {
            // The document engine leaves the pointer 25 pixels above the window.
            QProcess where;
            where.setProcessEnvironment(server.environment());
            where.start(QStringLiteral("xdotool"), {"getmouselocation", "--shell"});
            where.waitForFinished(5000);
            EXPECT_TRUE(where.readAllStandardOutput().contains(
                QStringLiteral("Y=%1\n").arg(shown.top() - 25).toUtf8()))
                << "window top " << shown.top();
        }
        const int start = BlocksStart(got.picture, 8);
        if (start < 0)
            got.picture.save(QStringLiteral("/tmp/kvc-scroll-%1.png").arg(c.name));
        ASSERT_GE(start, 0) << "the twenty blocks, whole and in order";
        const int below = got.picture.height() - start - kBlockColours.size() * kBlock;
        EXPECT_GE(start, c.minStart);
        EXPECT_LE(start, c.maxStart);
        EXPECT_GE(below, 0);
        EXPECT_LE(below, c.maxBelow);
        if (c.width) {
            EXPECT_EQ(got.picture.width(), c.width);
        }
        // An app window's information bar shades no row the two engines see otherwise; below an
        // ordinary window's bars the first rows may differ.
        const int shaded = c.app ? 0 : 8;
        if (!c.header)
            pages[{c.app, c.debuggingPort}] = got.picture.copy(
                0, start + shaded, got.picture.width(), kBlockColours.size() * kBlock - shaded);
        if (c.byPanelToo) {
            // Through the panel of a running instance, from where the first capture left it.
            // The page is the same; the browser's bars may be drawn otherwise now that it has
            // the focus.
            Running program(server, kProgram, {"-SILENT"});
            const QImage byPanel =
                CaptureScrollByHotkey(server, {500, 450}, dir.filePath("shot1.png"));
            EXPECT_EQ(BlocksStart(byPanel, 8), start);
            EXPECT_TRUE(
                byPanel.copy(0, start, byPanel.width(), byPanel.height() - start) ==
                got.picture.copy(0, start, got.picture.width(), got.picture.height() - start));
        }
    }
    // Each window gives the same page by both engines.
    for (const bool app : {true, false}) {
        SCOPED_TRACE(app ? "app window" : "ordinary window");
        const QImage& generic = pages[std::make_pair(app, false)];
        const QImage& document = pages[std::make_pair(app, true)];
        ASSERT_EQ(generic.size(), document.size());
        EXPECT_TRUE(generic == document);
    }
}

// --- A Tk text --------------------------------------------------------------------------------

namespace {

const QStringList kLineColours = {"#ffd0d0", "#d0ffd0", "#d0d0ff", "#ffffc0", "#c0ffff", "#ffc0ff",
                                  "#e0c090", "#90c0e0", "#c0e090", "#f0a0a0", "#a0f0a0", "#a0a0f0"};
constexpr int kTkLines = 240;

QString TkProgram(bool scrolls) {
    QString colours;
    for (const QString& c : kLineColours)
        colours += QLatin1Char('\'') + c + QStringLiteral("',");
    if (!scrolls)
        return QStringLiteral("import tkinter as tk\n"
                              "r = tk.Tk(); r.title('TkStill'); r.geometry('400x300+150+120')\n"
                              "tk.Label(r, text='Nothing here scrolls').pack(expand=True)\n"
                              "r.mainloop()\n");
    return QStringLiteral(
               "import tkinter as tk\n"
               "r = tk.Tk(); r.title('TkText'); r.geometry('520x420+120+100')\n"
               "bar = tk.Frame(r, relief='raised', bd=1); bar.pack(side='top', fill='x')\n"
               "for n in ('Open', 'Save', 'Find'): tk.Button(bar, text=n).pack(side='left')\n"
               "tk.Label(r, text='Ready', relief='sunken', anchor='w').pack(side='bottom', "
               "fill='x')\n"
               "sb = tk.Scrollbar(r); sb.pack(side='right', fill='y')\n"
               "t = tk.Text(r, wrap='none', yscrollcommand=sb.set, font=('Courier', 12))\n"
               "t.pack(side='left', fill='both', expand=True); sb.config(command=t.yview)\n"
               "colours = [%1]\n"
               "for i in range(%2):\n"
               "    t.insert('end', 'Line %03d %s\\n' % (i, 'x' * (i % 13)), 'c%d' % i)\n"
               "    t.tag_configure('c%d' % i, background=colours[i % len(colours)])\n"
               "t.focus_set(); t.update(); t.yview_moveto(0.4)\n"
               "r.mainloop()\n")
        .arg(colours)
        .arg(kTkLines);
}

QProcess* StartTk(QProcess& tk, const XServer& server, bool scrolls) {
    tk.setProcessEnvironment(server.environment());
    tk.start(QStringLiteral("/usr/bin/python3"), {"-c", TkProgram(scrolls)});
    return &tk;
}

} // namespace

TEST(ScrollingRealPrograms, ATkTextBetweenAToolbarAndAStatusBarByCommandAndPanel) {
    XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir out;
    SaveCapturesIn(server, out.path());
    Running wm(server, QStringLiteral("icewm"), {});
    QProcess tk;
    StartTk(tk, server, true);
    QRect window;
    ASSERT_TRUE(
        WaitFor([&] { return (window = WindowGeometry(server, "TkText")).width() == 520; }, 20000));
    QThread::msleep(500);
    const Outcome byCommand = CaptureScrollAt(server, window.center(), out.filePath("cmd.png"));
    ASSERT_EQ(byCommand.exitCode, 0) << byCommand.err.toStdString();
    // Through the panel of a running instance, from the end where the first capture left it.
    Running program(server, kProgram, {"-SILENT"});
    const QImage got = CaptureScrollByHotkey(server, window.center(), out.filePath("shot1.png"));
    tk.kill();
    tk.waitForFinished();
    EXPECT_TRUE(got == byCommand.picture);

    // Down a column right of the text: every line's colour once, in order, all of one height,
    // and no colour of a line above the first or below the last.
    std::vector<ColourRun> lines;
    for (const ColourRun& r : RunsDown(got, 400))
        if (kLineColours.contains(QStringLiteral("#%1").arg(r.colour, 6, 16, QLatin1Char('0'))))
            lines.push_back(r);
    ASSERT_EQ(int(lines.size()), kTkLines);
    for (int i = 0; i < kTkLines; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QStringLiteral("#%1").arg(lines[size_t(i)].colour, 6, 16, QLatin1Char('0')),
                  kLineColours[i % kLineColours.size()]);
        EXPECT_EQ(lines[size_t(i)].rows, lines[0].rows);
        if (i > 0) {
            EXPECT_EQ(lines[size_t(i)].top, lines[size_t(i) - 1].top + lines[0].rows);
        }
    }
    // Tk makes the text a window of its own, so the window under the pointer is the text: the
    // picture is its content with its edges (the toolbar and the status bar are other windows).
    EXPECT_LT(lines.front().top, 40);
    EXPECT_LT(got.height() - (lines.back().top + lines.back().rows), 40);
}

TEST(ScrollingRealPrograms, AWindowThatDoesNotScrollIsRefusedWithAReason) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    WriteSettings(server, [](TProgramSettings& s) { s.AudioNotification = false; });
    Running wm(server, QStringLiteral("icewm"), {});
    QProcess tk;
    StartTk(tk, server, false);
    QRect window;
    ASSERT_TRUE(WaitFor([&] { return (window = WindowGeometry(server, "TkStill")).width() == 400; },
                        20000));
    QThread::msleep(500);
    QTemporaryDir dir;
    const Outcome got = CaptureScrollAt(server, window.center(), dir.filePath("still.png"));
    EXPECT_EQ(got.exitCode, 2);
    EXPECT_TRUE(got.err.contains(ScrollProblemText(ScrollProblem::NothingScrolled)))
        << got.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("still.png")));
    // Through the panel: the reason in a message, and nothing saved.
    SaveCapturesIn(server, dir.path());
    Running program(server, kProgram, {"-SILENT"});
    WaitFor(
        [&] { return !QDir(server.runtimeDir()).entryList({"*.sock"}, QDir::System).isEmpty(); },
        20000);
    ASSERT_TRUE(HotkeyAndClick(server, window.center()));
    EXPECT_TRUE(WindowShown(server, QStringLiteral("Korvelant Capture"), 30000));
    tk.kill();
    tk.waitForFinished();
    EXPECT_FALSE(QFile::exists(dir.filePath("shot1.png")));
}

// --- Text windows of GTK and Qt programs ----------------------------------------------------

namespace {

// A text program showing the lines, captured at `at` by the command line and then by the
// panel of a running instance (from where the first capture left it): both pictures the same.
QImage CaptureBothWays(const XServer& server, const QTemporaryDir& dir, const QPoint& at) {
    const Outcome got = CaptureScrollAt(server, at, dir.filePath("cmd.png"));
    EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
    SaveCapturesIn(server, dir.path());
    Running program(server, kProgram, {"-SILENT"});
    const QImage byPanel = CaptureScrollByHotkey(server, at, dir.filePath("shot1.png"));
    if (byPanel != got.picture) {
        // Kept for a look at what differed.
        const QString kept = QDir::tempPath() + QStringLiteral("/kvc-text-%1").arg(getpid());
        got.picture.save(kept + "-command.png");
        byPanel.save(kept + "-panel.png");
        ADD_FAILURE() << "the panel's picture differs from the command's: " << kept.toStdString()
                      << "-{command,panel}.png";
    }
    return got.picture;
}

// The environment of GTK programs on `server` beyond its own: a font of fixed pitch whatever the
// machine has.
QStringList FixedGtkFont(const XServer& server) {
    QProcessEnvironment env;
    UseFixedGtkFont(env, server.configHome());
    QStringList extra;
    for (const QString& key : env.keys())
        extra << key + QLatin1Char('=') + env.value(key);
    return extra;
}

// zenity's list with the text's lines as its rows (one column), or with `columns` columns of
// long values in `rows` rows.
QStringList ListRows() {
    QStringList args;
    for (int i = 0; i < kTextLines; ++i)
        args << QStringLiteral("%1 %2")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(QString(i % kCycle + 1, QLatin1Char('M')));
    return args;
}

// zenity, a GTK program we did not write, in its ordinary state under a window manager on a
// server of its own, with a font of fixed pitch whatever the machine has.
struct Zenity {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("zenity"));
    XServer server{"1024x768x24"};
    std::unique_ptr<Running> wm, gtk;
    QRect window;

    // Shows zenity with `args` and waits for its window titled `title`; false when it did not
    // come.
    bool show(const QStringList& args, const QString& title) {
        if (!server.isRunning())
            return false;
        WriteSettings(server, [](TProgramSettings& s) { s.AudioNotification = false; });
        wm = std::make_unique<Running>(server, QStringLiteral("icewm"), QStringList());
        gtk = std::make_unique<Running>(server, program, args, FixedGtkFont(server));
        if (!WaitFor([&] { return !(window = WindowGeometry(server, title)).isEmpty(); }, 30000))
            return false;
        QThread::msleep(1000);
        return true;
    }
};

} // namespace

TEST(ScrollingRealPrograms, AGtkTextWindowWithButtonsBelow) {
    Zenity z;
    if (z.program.isEmpty())
        GTEST_SKIP() << "no zenity on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(z.show({"--text-info", "--title=GtkText", "--width=520", "--height=440",
                        "--filename=" + WriteLines(dir)},
                       "GtkText"));
    XServer& server = z.server;
    const QRect window = z.window;
    const auto [above, below] =
        ExpectLinesOnce(CaptureBothWays(server, dir, window.center() - QPoint(0, 60)));
    EXPECT_EQ(above, 0);
    EXPECT_LE(below, 3) << "only the buttons' captions below the text";
}

// A GTK list of many rows freshly opened: it animates each step of the wheel (its first step of
// a pixel or two), so a step measured before it rests gives a sliver of a pane. The picture
// holds every row once, in order, as wide as the list; never a cut picture as a success.
TEST(ScrollingRealPrograms, AGtkListOfManyRowsComesOutWhole) {
    Zenity z;
    if (z.program.isEmpty())
        GTEST_SKIP() << "no zenity on this machine";
    ASSERT_TRUE(z.show(
        QStringList{"--list", "--title=GtkList", "--width=400", "--height=440", "--column=Line"} +
            ListRows(),
        "GtkList"));
    XServer& server = z.server;
    const QRect window = z.window;
    QTemporaryDir dir;
    const Outcome got = CaptureScrollAt(server, window.center(), dir.filePath("list.png"));
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_GT(got.picture.width(), window.width() * 3 / 4) << "the list's width";
    // The first row is selected as the list opens (light text on the selection's colour), so
    // the lines are checked from the second one: evenly spaced, each once, in order.
    const std::vector<Band> bands = InkBands(got.picture);
    size_t best = 0;
    for (size_t first = 0; first + 1 < bands.size(); ++first) {
        const int pitch = bands[first + 1].top - bands[first].top;
        size_t end = first + 1;
        while (end < bands.size() && bands[end].top - bands[end - 1].top == pitch &&
               (end < first + kCycle || bands[end].right == bands[end - kCycle].right))
            ++end;
        best = std::max(best, end - first);
    }
    EXPECT_GE(int(best), kTextLines - 1);
    EXPECT_LE(int(best), kTextLines);
    if (::testing::Test::HasFailure())
        got.picture.save(QDir::tempPath() + QStringLiteral("/kvc-list-%1.png").arg(getpid()));
}

// A GTK list wider than its window and with too few rows to scroll down: GTK turns the wheel
// sideways, and the picture is the whole width, its left end as the window showed it at first
// and its right end as the window shows it scrolled to the right.
TEST(ScrollingRealPrograms, AGtkListThatScrollsOnlySideways) {
    Zenity z;
    if (z.program.isEmpty())
        GTEST_SKIP() << "no zenity on this machine";
    QStringList args = {"--list", "--title=GtkWide", "--width=420", "--height=260"};
    constexpr int kColumns = 14;
    for (int c = 0; c < kColumns; ++c)
        args << QStringLiteral("--column=Column %1").arg(c);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < kColumns; ++c)
            args << QStringLiteral("r%1c%2 %3").arg(r).arg(c).arg(QString(c % 7 + 3, 'M'));
    ASSERT_TRUE(z.show(args, "GtkWide"));
    XServer& server = z.server;
    const QRect window = z.window;
    QTemporaryDir dir;
    const QImage before = ScreenShot(server).copy(window);
    const Outcome got = CaptureScrollAt(server, window.center(), dir.filePath("wide.png"));
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_GT(got.picture.width(), 2 * window.width());
    EXPECT_EQ(got.picture.height(), window.height());
    // Scrolled to its right end by hand, the window shows the picture's right end.
    XDoTool(server, {"mousemove", QString::number(window.center().x()),
                     QString::number(window.center().y()), "click", "--repeat", "80", "7"});
    QThread::msleep(1500);
    const QImage after = ScreenShot(server).copy(window);
    // The rows of the list's second and third lines (the fixed parts above and below show over
    // the first screenful only, and the first line is selected once the capture starts).
    constexpr int kStrip = 120;
    const int top = window.height() * 35 / 100, rows = window.height() * 15 / 100;
    const QImage& p = got.picture;
    EXPECT_TRUE(FoundAcross(before, p.copy(0, 0, kStrip, p.height()), top, rows)) << "the left end";
    EXPECT_TRUE(FoundAcross(after, p.copy(p.width() - kStrip, 0, kStrip, p.height()), top, rows))
        << "the right end";
    if (::testing::Test::HasFailure()) {
        const QString kept = QDir::tempPath() + QStringLiteral("/kvc-wide-%1").arg(getpid());
        got.picture.save(kept + ".png");
        before.save(kept + "-before.png");
        after.save(kept + "-after.png");
    }
}

TEST(ScrollingRealPrograms, AQtEditorWithMenusToolbarTabsAndStatusBar) {
    const QString featherpad = QStandardPaths::findExecutable(QStringLiteral("featherpad"));
    if (featherpad.isEmpty())
        GTEST_SKIP() << "no featherpad on this machine";
    XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    WriteSettings(server, [](TProgramSettings& s) { s.AudioNotification = false; });
    Running wm(server, QStringLiteral("icewm"), {});
    QTemporaryDir dir;
    Running qt(server, featherpad, {WriteLines(dir)});
    QRect window;
    ASSERT_TRUE(WaitFor(
        [&] { return !(window = WindowGeometry(server, dir.filePath("lines.txt"))).isEmpty(); },
        30000));
    // Started by root (as the tests run) it shows a warning over the text for a few seconds;
    // the ordinary user never sees it.
    QThread::msleep(9000);
    // Part-way down before the capture, as a reader leaves it.
    const QPoint at = window.center() - QPoint(0, 40);
    XDoTool(server, {"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                     "--repeat", "10", "5"});
    const auto [above, below] = ExpectLinesOnce(CaptureBothWays(server, dir, at));
    EXPECT_GE(above, 2) << "the menus and the toolbar above the text, once";
    EXPECT_GE(below, 1) << "the search bar and the status bar below it, once";
}
