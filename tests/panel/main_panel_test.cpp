#include "editor/main_win.h"
#include "panel/main_panel.h"
#include "panel/panel_rules.h"
#include "platform/sim/sim_desktop.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "modal_answers.h"

using namespace kvc;

namespace {

struct PanelFixture {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform("panel-test");

    StartOptions options(QStringList args = {}) const {
        StartOptions o;
        o.arguments = std::move(args);
        o.programFolder = dir.path() + "/program";
        o.userConfigHome = dir.path() + "/config";
        return o;
    }
    QString settingsFile() const { return dir.path() + "/config/Korvelant/KVC/kvc.db"; }
    void writeSettings(std::function<void(TProgramSettings&)> change) const {
        TProgramSettings s(96);
        change(s);
        SettingsFolders f{dir.path() + "/program/", dir.path() + "/config/Korvelant/KVC/"};
        QDir().mkpath(f.settingsFolder);
        ASSERT_TRUE(SaveSettings(s, f));
    }
};

void SettleTimers() {
    QTest::qWait(80); // the silent start hides the panel 30 ms after creation
}

} // namespace

TEST(MainPanelStart, SilentStartRules) {
    struct Case {
        const char* what;
        QStringList args;
        bool minimizeAtStartUp;
        bool silent;
    };
    const std::vector<Case> cases = {
        {"no arguments", {}, false, false},
        {"-Silent first", {"-Silent"}, false, true},
        {"-sIlEnT first", {"-sIlEnT"}, false, true},
        {"-Silent second", {"--config-dir", "-Silent"}, false, false},
        {"setting wins over the command line", {}, true, true},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        f.writeSettings([&](auto& s) { s.MinimizeAtStartUp = c.minimizeAtStartUp; });
        TMainPanel panel(*f.platform, f.options(c.args));
        EXPECT_EQ(panel.startedSilently(), c.silent) << c.what;
        EXPECT_TRUE(panel.initialized()) << c.what;
        if (c.silent) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 5000)) << c.what;
        }
    }
}

TEST(MainPanelStart, LoadsAndRepairsTheSettings) {
    PanelFixture f;
    f.writeSettings([](auto& s) {
        s.DelayBeforeCapture = 601;
        s.SkinNO = 3;
        s.CaptureDestination = 9;
    });
    TMainPanel panel(*f.platform, f.options());
    EXPECT_EQ(panel.settings().DelayBeforeCapture, 0);
    EXPECT_EQ(panel.settings().SkinNO, 3);
    EXPECT_EQ(panel.settings().CaptureDestination, 0);
}

TEST(MainPanelActivation, OnlyShowMeShowsAHiddenPanel) {
    struct Case {
        const char* what;
        QString text;
        bool startVisible;
        bool visibleAfter;
    };
    const std::vector<Case> cases = {
        {"exact text shows", "Show Me", false, true},
        {"text ends at NUL", QString::fromLatin1("Show Me\0junk", 12), false, true},
        {"other case does nothing", "show me", false, false},
        {"other text does nothing", "Show Me!", false, false},
        {"visible panel stays", "Show Me", true, true},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        TMainPanel panel(*f.platform, f.options({"-Silent"}));
        SettleTimers();
        if (c.startVisible)
            panel.ShowPanel();
        panel.HandleActivation(c.text);
        EXPECT_EQ(panel.isVisible(), c.visibleAfter) << c.what;
        if (panel.isVisible()) {
            EXPECT_EQ(panel.width(), PanelWidthFor(false, false))
                << c.what << ": shown at full width";
        }
    }
}

TEST(MainPanelClose, SavesOnceAndRecordsThePosition) {
    PanelFixture f;
    {
        TMainPanel panel(*f.platform, f.options());
        panel.settings().AutoSerial = 42;
        panel.move(100, 200);
    }
    TProgramSettings saved(96);
    ASSERT_TRUE(ReadSettingsFile(f.settingsFile(), saved));
    EXPECT_EQ(saved.AutoSerial, 42);
    EXPECT_EQ(saved.LastDeskWidth, 1920);
    EXPECT_EQ(saved.LastDeskHeight, 1080);

    // A session-end save makes the close that follows skip its own save.
    {
        TMainPanel panel(*f.platform, f.options());
        panel.settings().AutoSerial = 7;
        panel.SessionEndSave();
        panel.settings().AutoSerial = 8;
    }
    ASSERT_TRUE(ReadSettingsFile(f.settingsFile(), saved));
    EXPECT_EQ(saved.AutoSerial, 7);
}

TEST(MainPanelClose, UnwritableFolderKeepsRunning) {
    PanelFixture f;
    StartOptions o = f.options();
    o.configDirOverride = "/proc/no-such-place";
    TMainPanel panel(*f.platform, o);
    panel.settings().AutoSerial = 5;
    EXPECT_FALSE(panel.SaveSettings());
    EXPECT_EQ(panel.settings().AutoSerial, 5);
}

namespace {

struct CaptureFixture : PanelFixture {
    CaptureFixture() {
        desktop.monitors = {QRect(0, 0, 320, 200)};
        desktop.resetScreen(QColor(10, 200, 30));
    }
};

} // namespace

TEST(MainPanelLayout, WidthPlacementAndDestinations) {
    EXPECT_EQ(PanelWidthFor(false, false), 213);
    EXPECT_EQ(PanelWidthFor(true, false), 236);
    EXPECT_EQ(PanelWidthFor(true, true), 259);
    EXPECT_EQ(PanelWidthFor(false, true), 236);
    EXPECT_EQ(BusyRule(true, false), BusyResponse::ShowEditorWithMessage);
    EXPECT_EQ(BusyRule(true, true), BusyResponse::Ignore);
    EXPECT_EQ(BusyRule(false, false), BusyResponse::Ignore);

    PanelFixture f;
    f.writeSettings([](auto& s) {
        s.IncludeMagnifier = true;
        s.LastDeskWidth = 1920;
        s.LastDeskHeight = 1080;
        s.LastMainX = 77;
        s.LastMainY = 88;
        s.CaptureDestination = 3; // automatic save without a folder
    });
    TMainPanel panel(*f.platform, f.options());
    EXPECT_EQ(panel.width(), 236);
    EXPECT_EQ(panel.height(), 52);
    EXPECT_EQ(panel.pos(), QPoint(77, 88)) << "same desktop: the stored place";
    EXPECT_EQ(panel.settings().CaptureDestination, 0) << "no usable folder: to the editor";

    PanelFixture g;
    g.writeSettings([](auto& s) { s.LastDeskWidth = 1024; });
    TMainPanel other(*g.platform, g.options());
    EXPECT_EQ(other.pos(), QPoint(1920 - 213 - 15, 150)) << "another desktop: top right";
}

TEST(MainPanelCapture, FullScreenToTheClipboard) {
    CaptureFixture f;
    f.writeSettings([](auto& s) {
        s.CaptureDestination = 1;
        s.AudioNotification = false;
    });
    TMainPanel panel(*f.platform, f.options());
    panel.ShowPanel();
    QGuiApplication::clipboard()->clear();
    panel.RunCapture(CaptureMode::FullScreen, false);
    const QImage got = QGuiApplication::clipboard()->image();
    ASSERT_EQ(got.size(), QSize(320, 200));
    EXPECT_EQ(got.pixel(5, 5) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
    EXPECT_FALSE(panel.busy());
    EXPECT_EQ(panel.captureEditor(), nullptr) << "the editor instance is freed";
    EXPECT_TRUE(panel.isVisible()) << "shown again as it was";
}

TEST(MainPanelCapture, AutomaticSaveNamesFilesFromTheTemplate) {
    CaptureFixture f;
    QTemporaryDir out;
    f.writeSettings([&](auto& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = out.path();
        s.FilenameTemplate = "shot_###";
        s.AutoSerial = 7;
        s.AutoOutputFormat = 2; // JPG
        s.AudioNotification = false;
    });
    TMainPanel panel(*f.platform, f.options());
    QFile taken(out.filePath("shot_007.jpg")); // the next name is already taken: skipped
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    panel.RunCapture(CaptureMode::FullScreen, false);
    EXPECT_EQ(QImage(out.filePath("shot_008.jpg")).size(), QSize(320, 200));
    EXPECT_EQ(panel.settings().AutoSerial, 9);
    TProgramSettings saved(96);
    ASSERT_TRUE(ReadSettingsFile(f.settingsFile(), saved));
    EXPECT_EQ(saved.AutoSerial, 9) << "the serial number is saved at once";
}

TEST(MainPanelCapture, FailedDeliveryOpensTheEditorInstead) {
    CaptureFixture f;
    QTemporaryDir out;
    f.writeSettings([&](auto& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = out.path();
        s.AudioNotification = false;
    });
    TMainPanel panel(*f.platform, f.options());
    // The file name the template gives is taken by a folder: the write fails, even for root.
    panel.settings().FilenameTemplate = "shot";
    ASSERT_TRUE(QDir(out.path()).mkdir("shot.png"));
    bool sawError = false, sawEditor = false;
    testing_support::AnswerModals(
        {[&](QWidget* w) {
             sawError = qobject_cast<QMessageBox*>(w) != nullptr;
             static_cast<QMessageBox*>(w)->accept();
         },
         [&](QWidget* w) {
             auto* editor = qobject_cast<TMainWin*>(w);
             sawEditor =
                 editor && editor->ImageFrame()->ImageEn()->image().size() == QSize(320, 200);
             w->close();
         }});
    panel.RunCapture(CaptureMode::FullScreen, false);
    EXPECT_TRUE(sawError);
    EXPECT_TRUE(sawEditor) << "the capture is shown, not lost";
    EXPECT_FALSE(panel.busy());
}

TEST(MainPanelCapture, RequestsFromTheCommandLineGetTheirOutcome) {
    CaptureFixture f;
    f.writeSettings([](auto& s) { s.AudioNotification = false; });
    TMainPanel panel(*f.platform, f.options());
    QTemporaryDir out;
    std::optional<platform::InstanceReply> reply;
    CaptureRequest request;
    request.outputFile = out.filePath("cli.png");
    request.respond = [&](const platform::InstanceReply& r) { reply = r; };
    panel.RunCapture(CaptureMode::FullScreen, false, request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(QImage(out.filePath("cli.png")).size(), QSize(320, 200));

    reply.reset();
    request.outputFile.clear();
    request.respond = [&](const platform::InstanceReply& r) { reply = r; };
    panel.RunCapture(CaptureMode::Scrolling, false, request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 2) << "modes not built yet say so";
}

TEST(MainPanelCapture, AnUnreadableScreenIsAFailureNotACancel) {
    CaptureFixture f;
    f.writeSettings([](auto& s) { s.AudioNotification = false; });
    f.desktop.screenUnreadable = true;
    TMainPanel panel(*f.platform, f.options());
    for (const CaptureMode mode :
         {CaptureMode::FullScreen, CaptureMode::ActiveWindow, CaptureMode::Rectangle}) {
        QString shown;
        testing_support::AnswerModals({[&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                shown = box->text();
                box->accept();
            } else {
                w->close();
            }
        }});
        std::optional<platform::InstanceReply> reply;
        CaptureRequest request;
        request.respond = [&](const platform::InstanceReply& r) { reply = r; };
        panel.RunCapture(mode, false, request);
        ASSERT_TRUE(reply.has_value()) << int(mode);
        EXPECT_EQ(reply->code, 2) << int(mode);
        EXPECT_FALSE(reply->message.isEmpty()) << int(mode);
        EXPECT_EQ(shown, reply->message) << "the user is told too";
        EXPECT_FALSE(panel.busy());
    }
}

TEST(MainPanelCapture, TrayCommandsAreDisabledWhileTheEditorIsOpen) {
    CaptureFixture f;
    f.writeSettings([](auto& s) {
        s.CaptureDestination = 0;
        s.AudioNotification = false;
    });
    TMainPanel panel(*f.platform, f.options());
    QStringList enabledWhileOpen;
    bool restoreVisible = true;
    testing_support::AnswerModals({[&](QWidget* w) {
        Q_EMIT panel.trayMenu()->aboutToShow();
        for (QAction* a : panel.trayMenu()->actions())
            if (a->isEnabled() && a->isVisible() && !a->isSeparator())
                enabledWhileOpen << a->text();
        restoreVisible = panel.trayMenu()->actions().first()->isVisible();
        w->close();
    }});
    panel.RunCapture(CaptureMode::FullScreen, false);
    EXPECT_EQ(enabledWhileOpen, (QStringList{"內含滑鼠", "關於", "離開"}));
    EXPECT_FALSE(restoreVisible) << "no minimise/restore while busy";
    Q_EMIT panel.trayMenu()->aboutToShow();
    EXPECT_TRUE(panel.trayMenu()->actions().first()->isVisible());
}
