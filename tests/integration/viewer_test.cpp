// The full-screen viewer of the real program: `view FILE` shows a small picture 1:1 over the
// monitor on the dark background, the information panel comes in at the right edge, Esc
// closes; a file that is no picture gives the unrecognised-format message.
#include "program_driver.h"
#include "test_pictures.h"

#include "imaging/image_io.h"
#include "platform/platform.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kvc;
using namespace kvc::xtest;

namespace {

// Where `picture` stands 1:1 in `screen`; (-1, -1) when nowhere.
QPoint Find(const QImage& screen, const QImage& picture) {
    const QRgb first = picture.pixel(0, 0) & 0xffffff;
    for (int y = 0; y + picture.height() <= screen.height(); ++y)
        for (int x = 0; x + picture.width() <= screen.width(); ++x)
            if ((screen.pixel(x, y) & 0xffffff) == first &&
                screen.copy(x, y, picture.width(), picture.height()) == picture)
                return {x, y};
    return {-1, -1};
}

// `view FILE` of a 320 x 200 noise picture written into `dir`, and where the picture stands
// 1:1 on the 800 x 600 screen.
struct ViewedNoise {
    QImage picture = testing_support::Noise(320, 200);
    std::unique_ptr<Running> view;
    QPoint at{-1, -1};

    ViewedNoise(const XServer& server, platform::Platform& p, const QTemporaryDir& dir) {
        const QString file = dir.filePath("noise.png");
        if (!picture.save(file))
            return;
        view = std::make_unique<Running>(server, kProgram, QStringList{"view", file});
        if (!WindowShown(server, QString::fromUtf8("全螢幕預覽"), 30000))
            return;
        WaitFor([&] {
            at = Find(p.grabber->grab(QRect(0, 0, 800, 600)).convertToFormat(QImage::Format_RGB32),
                      picture);
            return at.x() >= 0;
        });
    }
};

} // namespace

TEST(Viewer, ShowsThePictureAtActualSizeWithItsInformationPanel) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    QTemporaryDir dir;
    ViewedNoise viewed(server, *p, dir);
    ASSERT_GE(viewed.at.x(), 0) << "the picture is not on the screen 1:1";
    Running& view = *viewed.view;
    const QImage before = p->grabber->grab(QRect(500, 50, 300, 500));
    EXPECT_EQ(before.pixel(290, 10) & 0xffffff, qRgb(49, 49, 49) & 0xffffff) << "dark background";

    // The pointer at the right edge brings the information panel in.
    ASSERT_TRUE(XDoTool(server, {"mousemove", "799", "300"}));
    EXPECT_TRUE(WaitFor([&] {
        return (p->grabber->grab(QRect(790, 300, 1, 1)).pixel(0, 0) & 0xffffff) !=
               (qRgb(49, 49, 49) & 0xffffff);
    })) << "no information panel";

    ASSERT_TRUE(XDoTool(server, {"key", "Escape"}));
    ASSERT_TRUE(view.process.waitForFinished(20000));
    EXPECT_EQ(view.process.exitCode(), 0);

    // A damaged file, without a running instance: exit 2 at once with the reason on the error
    // output, no message that would hold the single-instance lock until it is answered.
    const QString damaged = dir.filePath("damaged.png");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\nnot really");
    }
    Running bad(server, kProgram, {"view", damaged});
    ASSERT_TRUE(bad.process.waitForFinished(20000));
    EXPECT_EQ(bad.process.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(bad.process.readAllStandardError()).contains("damaged.png"));
    EXPECT_FALSE(WindowShown(server, QStringLiteral("Korvelant Capture"), 100));
}

TEST(Viewer, LensShowsTheEnlargedPixelsUnderThePointerWhileHeld) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    WriteSettings(server, [](TProgramSettings& s) {
        s.AudioNotification = false;
        s.MagnifierSize = 2; // 200 pixels
        s.MagnifierShape = 0;
        s.MagnifierRatio = 1; // 2x
        s.SmoothMagnifier = false;
    });
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    QTemporaryDir dir;
    ViewedNoise viewed(server, *p, dir);
    ASSERT_GE(viewed.at.x(), 0) << "the picture is not on the screen 1:1";
    Running& view = *viewed.view;
    const QImage& picture = viewed.picture;
    const QPoint at = viewed.at;

    // Pressed at one pixel and moved on at once: the lens follows to where the pointer ended.
    const QPoint pixel(160, 95);
    const QPoint pointer = at + pixel;
    ASSERT_TRUE(XDoTool(server, {"mousemove", QString::number(pointer.x() - 10),
                                 QString::number(pointer.y() - 5), "mousedown", "1", "mousemove",
                                 QString::number(pointer.x()), QString::number(pointer.y())}));
    auto lensRight = [&] {
        const QImage screen = p->grabber->grab(QRect(pointer - QPoint(100, 100), QSize(200, 200)))
                                  .convertToFormat(QImage::Format_RGB32);
        for (int k = -40; k < 50; k += 7)
            if ((screen.pixel(100 + 2 * k, 100) & 0xffffff) !=
                (picture.pixel(pixel.x() + k, pixel.y()) & 0xffffff))
                return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(lensRight)) << "each picture pixel two screen pixels wide, centred";
    ASSERT_TRUE(XDoTool(server, {"mouseup", "1"}));
    EXPECT_TRUE(WaitFor([&] {
        return Find(p->grabber->grab(QRect(0, 0, 800, 600)).convertToFormat(QImage::Format_RGB32),
                    picture) == at;
    })) << "the lens goes with the button";
    ASSERT_TRUE(XDoTool(server, {"key", "Escape"}));
    ASSERT_TRUE(view.process.waitForFinished(20000));
}

TEST(Viewer, LargeJpegKeyPressedAtOnceActsOnTheWholePicture) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    QTemporaryDir dir;
    // Large enough that its whole decode is still running when the window shows.
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x * y / 97) % 256);
    }
    const QString file = dir.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(file, "JPG", 92));
    const QImage decoded = QImage(file).convertToFormat(QImage::Format_RGB32);

    Running view(server, kProgram, {"view", file});
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("全螢幕預覽"), 30000));
    // "A" at once: actual size around the centre, on the whole picture, not a reduced one.
    ASSERT_TRUE(XDoTool(server, {"key", "a"}));
    const QImage expected = decoded.copy(3000 - 400 + 100, 2000 - 300 + 100, 200, 200);
    EXPECT_TRUE(WaitFor([&] {
        return p->grabber->grab(QRect(100, 100, 200, 200)).convertToFormat(QImage::Format_RGB32) ==
               expected;
    })) << "the picture's centre 1:1 in the view's centre";
    ASSERT_TRUE(XDoTool(server, {"key", "Escape"}));
    ASSERT_TRUE(view.process.waitForFinished(20000));
}

TEST(ComparisonWindow, OpensFromSaveAsPreviewWithBothPicturesSideBySide) {
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    QTemporaryDir dir;
    WriteSettings(server, [&](TProgramSettings& s) {
        s.AudioNotification = false;
        s.JPEGQuality = 40;
    });
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    const QImage source =
        testing_support::Noise(1200, 900, 3).convertToFormat(QImage::Format_RGB32);
    const QString file = dir.filePath("noise.png");
    ASSERT_TRUE(source.save(file));
    imaging::SaveOptions options;
    options.jpegQuality = 40;
    const QImage encoded = imaging::ReadImage(imaging::EncodeImage(source, ".jpg", options), ".jpg")
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(encoded.isNull());

    Running editor(server, kProgram, {"open", file});
    const QString editorTitle = QString::fromUtf8("noise.png - Korvelant 編輯器");
    ASSERT_TRUE(WindowShown(server, editorTitle, 30000));
    auto typeInto = [&](const QString& title, const QStringList& keys) {
        QStringList args{"search",      "--onlyvisible", "--name", QLatin1Char('^') + title + '$',
                         "windowfocus", "--sync"};
        return XDoTool(server, args + keys);
    };
    ASSERT_TRUE(WaitFor([&] {
        return typeInto(editorTitle, {"key", "ctrl+s"}) &&
               WindowShown(server, QString::fromUtf8("另存為"), 1000);
    }));
    ASSERT_TRUE(
        typeInto(QString::fromUtf8("另存為"), {"type", "--delay", "20", dir.filePath("out.jpg")}));
    ASSERT_TRUE(XDoTool(server, {"key", "Return"})); // the name field has the keyboard
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("參數預覽"), 20000));
    // From the quality field: the two small views, then the full-screen button.
    ASSERT_TRUE(typeInto(QString::fromUtf8("參數預覽"), {"key", "Tab", "Tab", "Tab", "space"}));
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("大預覽視窗"), 20000));

    // The left view shows the source 1:1, the right view the encoded picture at the same place.
    const QImage sourceBlock = source.copy(570, 430, 60, 40);
    const QImage encodedBlock = encoded.copy(570, 430, 60, 40);
    QPoint left(-1, -1), right(-1, -1);
    ASSERT_TRUE(WaitFor([&] {
        const QImage screen =
            p->grabber->grab(QRect(0, 0, 800, 600)).convertToFormat(QImage::Format_RGB32);
        left = Find(screen.copy(0, 0, 399, 600), sourceBlock);
        right = Find(screen.copy(399, 0, 401, 600), encodedBlock);
        return left.x() >= 0 && right.x() >= 0;
    })) << "source at "
        << left.x() << "," << left.y() << ", encoded at " << right.x() << "," << right.y();
    EXPECT_EQ(left, right) << "both views show the same place";
    ASSERT_TRUE(XDoTool(server, {"key", "Escape"})); // the window took the keyboard
    EXPECT_TRUE(
        WaitFor([&] { return !WindowShown(server, QString::fromUtf8("大預覽視窗"), 100); }));
}

TEST(HelpWindow, ShowsTheHelpPageFromThePanelsSettingsMenu) {
    XServer server("1024x768x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    WriteSettings(server, [](TProgramSettings& s) { s.AudioNotification = false; });
    auto p = platform::CreateNativePlatform();
    ASSERT_NE(p, nullptr);
    const QImage page = QImage(QFileInfo(kProgram).absolutePath() + "/Tips.db", "GIF")
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull()) << "the help page is built beside the program";

    Running program(server, kProgram, {});
    const QString title = QStringLiteral("Korvelant Capture");
    QRect panel;
    ASSERT_TRUE(WaitFor([&] { return !(panel = WindowGeometry(server, title)).isEmpty(); }));
    QThread::msleep(300);
    // The settings button ends the panel's button row; its menu's second item is the help.
    ASSERT_TRUE(XDoTool(server, {"mousemove", QString::number(panel.right() - 27),
                                 QString::number(panel.top() + 37), "click", "1"}));
    QThread::msleep(600);
    ASSERT_TRUE(XDoTool(server, {"key", "Down", "Down", "Return"}));
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("幫助"), 20000));
    const QImage top = page.copy(0, 0, 300, 120);
    EXPECT_TRUE(WaitFor([&] {
        return Find(p->grabber->grab(QRect(0, 0, 1024, 768)).convertToFormat(QImage::Format_RGB32),
                    top)
                   .x() >= 0;
    })) << "the top of the help page 1:1 on the screen";
    // No window manager gives the new window the keyboard: the test does, as a click would.
    EXPECT_TRUE(WaitFor([&] {
        XDoTool(server, {"search", "--onlyvisible", "--name", QString::fromUtf8("^幫助$"),
                         "windowfocus", "key", "Escape"});
        return !WindowShown(server, QString::fromUtf8("幫助"), 300);
    })) << "Esc closes the help window";
}
