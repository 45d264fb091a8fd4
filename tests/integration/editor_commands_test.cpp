// The editor's commands in the real program, driven with XTest as a user drives them.
#include "pattern_window.h"
#include "program_driver.h"
#include "x_server.h"

#include "editor/board/board_editor.h"
#include "editor/board/board_render.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::xtest;

TEST(EditorCommandsByKeyboard, RotateUndoFlipAndCopyGiveTheChangedPicture) {
    XServer server("640x480x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 12, 77));
    const QString file = dir.filePath("turn.png");
    ASSERT_TRUE(picture.save(file));

    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"open", file});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("turn.png - Korvelant 編輯器")));
    QThread::msleep(300);
    // R turns the picture clockwise; Ctrl+C copies all of it.
    ASSERT_TRUE(XDoTool(server, {"key", "r", "ctrl+c"}));
    QImage copied;
    ASSERT_TRUE(WaitFor([&] { return (copied = ClipboardImage(server)).size() == QSize(20, 40); }))
        << "the clipboard holds the turned picture";
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) // clockwise: (x, y) of the result is (y, 19 - x) before
            wrong += (copied.pixel(x, y) & 0xFFFFFF) != (picture.pixel(y, 19 - x) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
    // Ctrl+Z takes the turn back; H flips; copied again.
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+z", "h", "ctrl+c"}));
    ASSERT_TRUE(WaitFor([&] {
        copied = ClipboardImage(server);
        return copied.size() == QSize(40, 20) &&
               (copied.pixel(0, 0) & 0xFFFFFF) == (picture.pixel(39, 0) & 0xFFFFFF);
    })) << "undone and flipped";

    // Ctrl+R opens the resize dialog with the focus in the width; 20 keeps the aspect.
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+r"}));
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("調整大小")));
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+a"}));
    ASSERT_TRUE(XDoTool(server, {"type", "20"}));
    ASSERT_TRUE(XDoTool(server, {"key", "Return"}));
    // No window manager hands the focus back to the editor here: the test gives it, as a
    // click would.
    ASSERT_TRUE(WaitFor([&] { return !WindowShown(server, QString::fromUtf8("調整大小"), 100); }));
    ASSERT_TRUE(XDoTool(server, {"search", "--name",
                                 QString::fromUtf8("turn.png - Korvelant 編輯器"), "windowfocus"}));
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+c"}));
    ASSERT_TRUE(WaitFor([&] { return ClipboardImage(server).size() == QSize(20, 10); }))
        << "resized to 20 x 10";
    run.kill();
    run.waitForFinished();
}

namespace {

// The top left of the first pixel of `colour` inside `area`, or (-1, -1).
QPoint Find(const QImage& img, const QRect& area, QRgb colour) {
    for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return {x, y};
    return {-1, -1};
}

} // namespace

// Drawn by mouse, the last steps undone with Ctrl+Z and one redone with Ctrl+Y, all keys sent at
// once as a script would.
TEST(DrawingBoardByMouse, RectangleArrowAndTextFlattenAsDrawnUndoneAndRedone) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int x = 0; x < 200; ++x)
        picture.setPixel(x, 0, qRgb(255, 0, 255)), picture.setPixel(x, 149, qRgb(255, 0, 255));
    const QString file = dir.filePath("board.png");
    ASSERT_TRUE(picture.save(file));

    QProcess run;
    run.setProcessEnvironment(server.environment());
    run.start(kProgram, {"open", file});
    ASSERT_TRUE(run.waitForStarted());
    const QString editorTitle = QString::fromUtf8("board.png - Korvelant 編輯器");
    ASSERT_TRUE(WindowShown(server, editorTitle));
    ASSERT_TRUE(XDoTool(server, {"search", "--name", editorTitle, "windowfocus", "--sync"}));
    ASSERT_TRUE(XDoTool(server, {"key", "d"}));
    const QString boardTitle = QString::fromUtf8("Korvelant 編輯器 - 繪畫");
    ASSERT_TRUE(WindowShown(server, boardTitle));
    // Where the picture is on the screen: its magenta top row.
    QPoint origin(-1, -1);
    ASSERT_TRUE(WaitFor([&] {
        const QRect board = WindowGeometry(server, boardTitle);
        origin = Find(ScreenShot(server), board, qRgb(255, 0, 255));
        return origin.x() >= 0;
    })) << "the picture is not on the screen";
    ASSERT_TRUE(XDoTool(server, {"search", "--name", boardTitle, "windowfocus", "--sync"}));
    auto at = [&](int x, int y) {
        return QStringList{"mousemove", QString::number(origin.x() + x),
                           QString::number(origin.y() + y)};
    };
    auto drag = [&](QPoint from, QPoint to) {
        QStringList args = at(from.x(), from.y());
        args << "mousedown"
             << "1";
        args << at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        args << at(to.x(), to.y()) << "mouseup"
             << "1";
        return XDoTool(server, args);
    };
    // The pointer over the view gives it the keys; R, L and T choose the tools.
    ASSERT_TRUE(XDoTool(server, at(100, 75)));
    ASSERT_TRUE(XDoTool(server, {"key", "r"}));
    ASSERT_TRUE(drag({20, 20}, {80, 60}));
    ASSERT_TRUE(XDoTool(server, {"key", "l"}));
    ASSERT_TRUE(drag({100, 100}, {180, 120}));
    ASSERT_TRUE(XDoTool(server, {"key", "t"}));
    ASSERT_TRUE(drag({10, 60}, {10, 60}));
    ASSERT_TRUE(XDoTool(server, {"type", "Hi"}));
    // Esc ends the typing; the text box goes with its text, the line goes and comes back.
    ASSERT_TRUE(XDoTool(server, {"key", "Escape", "ctrl+z", "ctrl+z", "ctrl+y", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return !WindowShown(server, boardTitle, 100); }));

    // The same objects drawn by the board's own rules, as the program must have drawn them.
    const TTextBoardSettings styles;
    const board::ShadowRecords records = board::ShadowRecordsOf(styles);
    board::BoardEditor expected;
    auto draw = [&](board::Tool tool, QPointF from, QPointF to) {
        expected.chooseTool(tool, styles, records);
        expected.press(from, 1);
        expected.move((from + to) / 2);
        expected.release(to);
    };
    draw(board::Tool::OutlineRect, {20, 20}, {80, 60});
    draw(board::Tool::Line, {100, 100}, {180, 120});
    ASSERT_EQ(expected.objects.size(), 2u);
    const QImage want = board::FlattenObjects(picture, expected.objects, styles.AntiAlias);

    ASSERT_TRUE(XDoTool(server, {"search", "--name", editorTitle, "windowfocus", "--sync"}));
    ASSERT_TRUE(XDoTool(server, {"key", "ctrl+c"}));
    QImage got;
    ASSERT_TRUE(WaitFor([&] {
        got = ClipboardImage(server);
        return got.size() == picture.size() && got != picture.convertToFormat(got.format());
    })) << "the editor holds the drawn picture";
    int wrong = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            wrong += (got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
    run.kill();
    run.waitForFinished();
}

namespace {

// Runs of rows (or columns) of `area` that hold a pixel unlike `background`, gaps of up to
// `join` pixels closed, runs shorter than `shortest` left out (separator lines).
std::vector<std::pair<int, int>> InkRuns(const QImage& img, const QRect& area, bool rows,
                                         QRgb background, int join, int shortest) {
    std::vector<std::pair<int, int>> runs;
    const int first = rows ? area.top() : area.left(), last = rows ? area.bottom() : area.right();
    for (int i = first; i <= last; ++i) {
        bool ink = false;
        for (int j = rows ? area.left() : area.top(); j <= (rows ? area.right() : area.bottom());
             ++j) {
            const QRgb c = rows ? img.pixel(j, i) : img.pixel(i, j);
            ink = ink || (c & 0xFFFFFF) != (background & 0xFFFFFF);
        }
        if (!ink)
            continue;
        if (!runs.empty() && i - runs.back().second <= join + 1)
            runs.back().second = i;
        else
            runs.push_back({i, i});
    }
    std::erase_if(runs, [&](auto r) { return r.second - r.first + 1 < shortest; });
    return runs;
}

// The box of the pixels that differ between two screens below `top`.
QRect Changed(const QImage& before, const QImage& after, int top) {
    QRect box;
    for (int y = top; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Clicks the `n`th item (from 0) of the menu that `open` pops up, found on the screen as what
// changed below `top`.
bool ClickMenuItem(const XServer& server, const std::function<bool()>& open, int top, int n) {
    const QImage before = ScreenShot(server);
    if (!open())
        return false;
    QRect menu;
    std::vector<std::pair<int, int>> items;
    const bool shown = WaitFor([&] {
        const QImage after = ScreenShot(server);
        menu = Changed(before, after, top);
        if (menu.width() < 40 || menu.height() < 40)
            return false;
        const QRect inner = menu.adjusted(6, 4, -6, -4);
        items = InkRuns(after, inner, true, after.pixel(inner.right(), inner.bottom()), 3, 6);
        return int(items.size()) > n;
    });
    if (!shown)
        return false;
    const int y = (items[n].first + items[n].second) / 2;
    return XDoTool(
        server, {"mousemove", QString::number(menu.left() + 40), QString::number(y), "click", "1"});
}

} // namespace

TEST(EditorCommandsByMouse, MenuBarContextMenuAndButtonBar) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;
    QImage picture(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixel(x, y, qRgb(x * 4, 200 - y * 3, 90));
    const QString file = dir.filePath("menus.png");
    ASSERT_TRUE(picture.save(file));
    Running run(server, kProgram, {"open", file});
    const QString title = QString::fromUtf8("menus.png - Korvelant 編輯器");
    ASSERT_TRUE(WindowShown(server, title, 30000));
    QRect window;
    ASSERT_TRUE(WaitFor([&] { return !(window = WindowGeometry(server, title)).isEmpty(); }));
    ASSERT_TRUE(XDoTool(server, {"search", "--name", title, "windowfocus", "--sync"}));
    QThread::msleep(300);
    auto copied = [&] {
        XDoTool(server, {"key", "ctrl+c"});
        return ClipboardImage(server);
    };

    // The menu bar: its titles are the runs of ink along its top row; the fourth is the
    // effects menu, whose fourth item is the negative.
    const QImage screen = ScreenShot(server);
    const QRect bar(window.left() + 1, window.top() + 3, window.width() / 2, 14);
    const auto titles =
        InkRuns(screen, bar, false, screen.pixel(window.right() - 4, window.top() + 10), 5, 4);
    ASSERT_GE(titles.size(), 7u) << "menu titles found: " << titles.size();
    const int effects = (titles[3].first + titles[3].second) / 2;
    ASSERT_TRUE(ClickMenuItem(
        server,
        [&] {
            return XDoTool(server, {"mousemove", QString::number(effects),
                                    QString::number(window.top() + 10), "click", "1"});
        },
        window.top() + 20, 3));
    QImage result;
    ASSERT_TRUE(WaitFor([&] {
        result = copied();
        return result.size() == picture.size() &&
               (result.pixel(5, 5) & 0xFFFFFF) == (~picture.pixel(5, 5) & 0xFFFFFF);
    })) << "the menu's negative";

    // The context menu of the picture: its twentieth item is the grey scale.
    const QPoint inPicture(window.left() + 100, window.top() + 120);
    ASSERT_TRUE(ClickMenuItem(
        server,
        [&] {
            return XDoTool(server, {"mousemove", QString::number(inPicture.x()),
                                    QString::number(inPicture.y()), "click", "3"});
        },
        0, 19));
    ASSERT_TRUE(WaitFor([&] {
        result = copied();
        const QRgb c = result.pixel(30, 20);
        return result.size() == picture.size() && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
    })) << "the context menu's grey scale";

    // The button bar's first button opens a picture.
    ASSERT_TRUE(XDoTool(server, {"mousemove", QString::number(window.left() + 20),
                                 QString::number(window.top() + 45), "click", "1"}));
    EXPECT_TRUE(WindowShown(server, QString::fromUtf8("開啟"), 10000)) << "the open dialog";
}

// Under a window manager that frames it, the editor opens where it was closed: what is stored on
// closing is what is placed on opening, and the window never creeps by its frame.
TEST(EditorWindow, ItReopensWhereItWasClosedUnderAWindowManager) {
    XServer server("1280x1024x24");
    ASSERT_TRUE(server.isRunning());
    WriteSettings(server, [](auto& s) {
        s.AudioNotification = false;
        s.Maximized = false;
    });
    Running wm(server, QStringLiteral("icewm"), {});
    QTemporaryDir dir;
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(qRgb(20, 90, 160));
    const QString file = dir.filePath("place.png");
    ASSERT_TRUE(picture.save(file));
    const QString title = QString::fromUtf8("place.png - Korvelant 編輯器");
    QRect first;
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        Running editor(server, kProgram, {"open", file});
        // Placed once the window manager has framed it and the place holds still.
        QRect at, before;
        ASSERT_TRUE(WaitFor([&] {
            before = at;
            at = WindowGeometry(server, title);
            QThread::msleep(150);
            return !at.isEmpty() && at == before;
        }));
        if (opening == 0)
            first = at;
        EXPECT_EQ(at, first) << at.x() << "," << at.y() << " against " << first.x() << ","
                             << first.y();
        ASSERT_TRUE(XDoTool(server, {"search", "--name", title, "windowactivate", "--sync"}));
        ASSERT_TRUE(XDoTool(server, {"key", "Escape"}));
        ASSERT_TRUE(editor.process.waitForFinished(20000));
    }
}

// A picture whose file name is not UTF-8 (an old Latin-1 name) opens in the editor and the
// viewer from the command line, with or without a running instance, under the name the desktop
// shows for it.
TEST(EditorWindow, AFileWhoseNameIsNotUtf8OpensFromTheCommandLine) {
    XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    WriteSettings(server, [](auto& s) { s.AudioNotification = false; });
    QTemporaryDir dir;
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 90));
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.png";
    ASSERT_TRUE(picture.save(QStringLiteral("%1/plain.png").arg(dir.path())));
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("plain.png")).constData(), raw.constData()),
              0);
    const QString title = QString::fromUtf8("caf\xEF\xBF\xBD.png - Korvelant 編輯器");
    const auto opens = [&](const QString& why) {
        SCOPED_TRACE(why.toStdString());
        QProcess open;
        open.setProcessEnvironment(server.environment());
        // The name goes to the program as the bytes it is: "caf", the byte 0xE9, ".png".
        open.start(QStringLiteral("sh"), {"-c", "exec \"$0\" open \"$1$(printf '\\351').png\"",
                                          kProgram, dir.filePath("caf")});
        EXPECT_TRUE(WindowShown(server, title, 30000));
        XDoTool(server, {"search", "--name", title, "windowactivate", "--sync"});
        XDoTool(server, {"key", "Escape"});
        EXPECT_TRUE(WaitFor([&] { return !WindowShown(server, title, 100); }, 10000));
        open.waitForFinished(10000);
    };
    opens("no instance");
    Running instance(server, kProgram, {"-Silent"});
    ASSERT_TRUE(WaitFor(
        [&] { return !QDir(server.runtimeDir()).entryList({"*.sock"}, QDir::System).isEmpty(); },
        20000));
    opens("through the running instance");
}
