/*
 * Tests the main panel end to end on a simulated desktop: start options, settings repair,
 * activation, saving on close, layout, every capture path, the picker and magnifier, the tray
 * while busy, dropped and opened files, edge effects, icon artwork and dialog placement. Each test
 * writes settings into a temporary folder and builds a TMainPanel over a platform made from a
 * SimDesktop. Before a call, the test queues answers to the modal windows that call will open,
 * because RunCapture and similar calls return only after those windows close. Overlay input is
 * sent by a timer once the desktop has an overlay handler. Outcomes are read from instance
 * replies, written files, the clipboard and the saved settings file.
 */
#include "base/texts.h"
#include "capture/scroll_engine.h"
#include "editor/editor_art.h"
#include "editor/main_win.h"
#include "editor/viewer/full_screen_preview.h"
#include "editor/viewer_info.h"
#include "effects/forms/comment_settings.h"
#include "effects/forms/edge_settings.h"
#include "panel/main_panel.h"
#include "panel/panel_art.h"
#include "panel/panel_rules.h"
#include "platform/sim/sim_desktop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <gtest/gtest.h>

#include "modal_answers.h"
#include "test_pictures.h"
#include "virtual_clock.h"

using namespace kvc;

namespace {

// The platform is made in its member initialiser from the desktop, which therefore has to be
// declared before it: members are built in declaration order.
struct PanelFixture {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform("panel-test");

    // args becomes the command line the panel sees at start.
    StartOptions options(QStringList args = {}) const {
        StartOptions o;
        o.arguments = std::move(args);
        o.programFolder = dir.path() + "/program";
        o.userConfigHome = dir.path() + "/config";
        o.clock = testing_support::VirtualClock();
        return o;
    }
    // The settings file the panel writes, read back by tests that check what was saved on close.
    QString settingsFile() const { return dir.path() + "/config/Korvelant/KVC/kvc.db"; }
    // Unlike the hotkey fixture, this one leaves sound as the defaults have it, so the capture
    // tests turn AudioNotification off themselves.
    void writeSettings(std::function<void(TProgramSettings&)> change) const {
        TProgramSettings s(96);
        change(s);
        SettingsFolders f{dir.path() + "/program/", dir.path() + "/config/Korvelant/KVC/"};
        QDir().mkpath(f.settingsFolder);
        ASSERT_TRUE(SaveSettings(s, f));
    }
};

// The user's input to the overlay, sent once one is up; the timer runs until then.
void SendToOverlayWhenUp(QTimer& timer, platform::sim::SimDesktop& desktop,
                         std::vector<platform::OverlayInputEvent> events) {
    // Checks every 10 ms. The first time the desktop has an overlay handler, the timer stops and
    // every event is sent in order, so the batch goes out exactly once. The timer is captured by
    // reference and must outlive the capture it serves.
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&timer, &desktop, events] {
        if (!desktop.overlayHandler)
            return;
        timer.stop();
        for (const platform::OverlayInputEvent& e : events)
            desktop.sendOverlayInput(e);
    });
    timer.start();
}

} // namespace

// A start is silent when the first argument is -Silent in any letter case, or when
// MinimizeAtStartUp is set. -Silent in second place does not count.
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
            // No tray here to start in: the panel ends minimised at its full width, never out
            // of sight and reach.
            EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isMinimized(); }, 5000)) << c.what;
            EXPECT_TRUE(panel.isVisible()) << c.what;
            // Minimised at full width: PanelWidthFor(false, false), which is 213.
            EXPECT_EQ(panel.width(), PanelWidthFor(false, false)) << c.what;
        }
    }
}

// Out-of-range values are repaired on load: a delay of 601 and destination 9 both become 0. Skin 3
// is accepted and kept.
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

// Only the exact text "Show Me", compared with letter case and up to the first NUL, shows a hidden
// panel. Anything after the NUL is ignored, and a visible panel stays visible.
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isMinimized(); }, 5000))
            << "the silent start has ended";
        // Hiding and clearing the minimised state gives the hidden state the activation text must
        // bring back.
        panel.hide(); // as it is when it waits in the tray
        panel.setWindowState(Qt::WindowNoState);
        if (c.startVisible)
            panel.ShowPanel();
        panel.HandleActivation(c.text);
        EXPECT_EQ(panel.isVisible(), c.visibleAfter) << c.what;
        // Without a tray the panel would minimise rather than hide: that must not happen either.
        EXPECT_FALSE(panel.isMinimized()) << c.what;
        if (panel.isVisible()) {
            EXPECT_EQ(panel.width(), PanelWidthFor(false, false))
                << c.what << ": shown at full width";
        }
    }
}

// Destroying the panel saves once, including the serial number and the desktop size. The fixture
// leaves the desktop at its default monitors, which is why 1920x1080 is expected.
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
        // After the session-end save has written 7, the later 8 is never written, because the
        // close skips its own save.
        panel.SessionEndSave();
        panel.settings().AutoSerial = 8;
    }
    ASSERT_TRUE(ReadSettingsFile(f.settingsFile(), saved));
    EXPECT_EQ(saved.AutoSerial, 7);
}

// A configuration folder that cannot be created makes SaveSettings return false. The panel keeps
// running with its settings in memory unchanged.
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

// One 320x200 monitor filled with one colour, so that a capture's size and pixels are known in
// advance.
struct CaptureFixture : PanelFixture {
    CaptureFixture() {
        desktop.monitors = {QRect(0, 0, 320, 200)};
        desktop.resetScreen(QColor(10, 200, 30));
    }
};

} // namespace

// The width is 213 plus 23 for each flag that is set: 236 with one flag, 259 with both. The busy
// rule answers ShowEditorWithMessage only for (true, false); every other pair tested is ignored.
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
    // IncludeMagnifier sets one width flag, giving 236. The stored desk size equals the current
    // 1920x1080, so the stored position 77,88 is used.
    EXPECT_EQ(panel.width(), 236);
    EXPECT_EQ(panel.height(), 52);
    EXPECT_EQ(panel.pos(), QPoint(77, 88)) << "same desktop: the stored place";
    EXPECT_EQ(panel.settings().CaptureDestination, 0) << "no usable folder: to the editor";

    PanelFixture g;
    g.writeSettings([](auto& s) { s.LastDeskWidth = 1024; });
    TMainPanel other(*g.platform, g.options());
    // A different stored desk size places the panel at the top right: x = 1920 - 213 - 15 = 1692,
    // y = 150.
    EXPECT_EQ(other.pos(), QPoint(1920 - 213 - 15, 150)) << "another desktop: top right";
}

// Destination 1 sends the picture to the clipboard. The pixel check masks off alpha and compares
// RGB only.
TEST(MainPanelCapture, FullScreenToTheClipboard) {
    CaptureFixture f;
    f.writeSettings([](auto& s) {
        s.CaptureDestination = 1;
        s.AudioNotification = false;
    });
    TMainPanel panel(*f.platform, f.options());
    panel.ShowPanel();
    QGuiApplication::clipboard()->clear();
    panel.RunCapture(CaptureMode::FullScreen);
    const QImage got = QGuiApplication::clipboard()->image();
    ASSERT_EQ(got.size(), QSize(320, 200));
    EXPECT_EQ(got.pixel(5, 5) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
    EXPECT_FALSE(panel.busy());
    EXPECT_EQ(panel.captureEditor(), nullptr) << "the editor instance is freed";
    EXPECT_TRUE(panel.isVisible()) << "shown again as it was";
}

// "shot_###" with serial 7 gives shot_007.jpg, and format 2 gives the JPG extension. Because that
// name exists, it is skipped and shot_008.jpg is written. The serial ends at 9 and is written to
// the settings file at once, without waiting for the close.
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
    panel.RunCapture(CaptureMode::FullScreen);
    EXPECT_EQ(QImage(out.filePath("shot_008.jpg")).size(), QSize(320, 200));
    EXPECT_EQ(panel.settings().AutoSerial, 9);
    TProgramSettings saved(96);
    ASSERT_TRUE(ReadSettingsFile(f.settingsFile(), saved));
    EXPECT_EQ(saved.AutoSerial, 9) << "the serial number is saved at once";
}

// The template "shot" in PNG gives shot.png, which is a folder here, so the write fails. The three
// answers come in order: the error box, the editor showing the 320x200 capture, and the
// unsaved-picture question, answered No.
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
    bool sawError = false, sawEditor = false, sawQuestion = false;
    testing_support::AnswerModals(
        {[&](QWidget* w) {
             sawError = qobject_cast<QMessageBox*>(w) != nullptr;
             static_cast<QMessageBox*>(w)->accept();
         },
         [&](QWidget* w) {
             auto* editor = qobject_cast<TMainWin*>(w);
             sawEditor =
                 editor && editor->ImageFrame()->ImageEn()->image().size() == QSize(320, 200);
             // Queued: the question it asks is answered by the next step.
             QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
         },
         [&](QWidget* w) {
             // Never saved: closing asks before the picture goes.
             auto* question = qobject_cast<QMessageBox*>(w);
             sawQuestion = question && question->button(QMessageBox::No);
             if (question)
                 question->button(QMessageBox::No)->click();
         }});
    panel.RunCapture(CaptureMode::FullScreen);
    EXPECT_TRUE(sawError);
    EXPECT_TRUE(sawEditor) << "the capture is shown, not lost";
    EXPECT_TRUE(sawQuestion) << "closing the editor asks first";
    EXPECT_FALSE(panel.busy());
}

// shellFails makes the simulated desktop's shell calls fail. The caption dialog's set-up fails
// first, and the panel must not stay busy. Then a save that succeeds but whose folder cannot be
// opened answers code 2 and opens the picture in the editor. A run without opening the folder
// answers 0.
TEST(MainPanelCapture, AHandlerThatFailsLeavesThePanelUsableAndThePictureInTheEditor) {
    CaptureFixture f;
    QTemporaryDir out;
    f.writeSettings([&](auto& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = out.path();
        s.AutoOutputOpen = true;
        s.AudioNotification = false;
    });
    TMainPanel panel(*f.platform, f.options());
    f.desktop.shellFails = true;

    // A panel dialog whose set-up fails.
    panel.CaptionMenuClick();
    EXPECT_FALSE(panel.busy());

    // A delivery that fails on the way (opening the folder): the command hears of it, the
    // picture opens in the editor, and the next command runs.
    bool sawEditor = false;
    testing_support::AnswerModals({[&](QWidget* w) { static_cast<QMessageBox*>(w)->accept(); },
                                   [&](QWidget* w) {
                                       sawEditor = qobject_cast<TMainWin*>(w) != nullptr;
                                       QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
                                   },
                                   [&](QWidget* w) {
                                       if (auto* question = qobject_cast<QMessageBox*>(w))
                                           question->button(QMessageBox::No)->click();
                                   }});
    std::optional<platform::InstanceReply> reply;
    // A request's respond callback receives the outcome: code 0 for success, 1 for a cancel, 2 for
    // a failure, as the tests below use them.
    CaptureRequest request;
    request.respond = [&](const platform::InstanceReply& r) { reply = r; };
    panel.RunCapture(CaptureMode::FullScreen, request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 2);
    EXPECT_TRUE(sawEditor);
    EXPECT_FALSE(panel.busy());

    f.desktop.shellFails = false;
    panel.settings().AutoOutputOpen = false;
    reply.reset();
    request.respond = [&](const platform::InstanceReply& r) { reply = r; };
    panel.RunCapture(CaptureMode::FullScreen, request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0) << reply->message.toStdString();
    EXPECT_FALSE(panel.busy());
}

// With outputFile set, the picture is written to that path whatever the destination setting is,
// and the reply is code 0.
TEST(MainPanelCapture, RequestsFromTheCommandLineGetTheirOutcome) {
    CaptureFixture f;
    f.writeSettings([](auto& s) { s.AudioNotification = false; });
    TMainPanel panel(*f.platform, f.options());
    QTemporaryDir out;
    std::optional<platform::InstanceReply> reply;
    CaptureRequest request;
    request.outputFile = out.filePath("cli.png");
    request.respond = [&](const platform::InstanceReply& r) { reply = r; };
    panel.RunCapture(CaptureMode::FullScreen, request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(QImage(out.filePath("cli.png")).size(), QSize(320, 200));
}

// A 300x360 window on a 640x480 desktop shows noise content and scrolls 120 pixels per wheel
// notch. A content height of 1000 is captured whole. With 3000 and the page changing after 30
// notches, only the part before the change is kept. With 360, equal to the window's height, there
// is nothing to scroll and no picture. The last case has no respond callback, as when the capture
// starts from the panel.
TEST(MainPanelCapture, AScrollingWindowIsCapturedWholeWithAClickOrTheCommandHearsWhyNot) {
    struct Case {
        const char* name;
        int contentHeight;
        int changesAfterNotches; // the page changes under the scrolling; -1 never
        int code;
        ScrollProblem problem;
        bool saved;
        bool command = true; // asked for by a command that hears the outcome
    } cases[] = {
        {"whole", 1000, -1, 0, ScrollProblem::None, true},
        {"the page changed half-way: the part before, exit 2", 3000, 30, 2,
         ScrollProblem::LostTrack, true},
        {"nothing to scroll: no picture, exit 2", 360, -1, 2, ScrollProblem::NothingScrolled,
         false},
        {"the page changed half-way, from the panel: a message, then the part before", 3000, 30, -1,
         ScrollProblem::LostTrack, true, false},
    };
    // Each case gets its own fixture and desktop, so no state carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f;
        f.writeSettings([](auto& s) { s.AudioNotification = false; });
        f.desktop.monitors = {QRect(0, 0, 640, 480)};
        f.desktop.resetScreen(Qt::darkGray);
        platform::sim::SimDesktop::Scrollable window;
        window.rect = QRect(100, 40, 300, 360);
        window.content = testing_support::Noise(300, c.contentHeight);
        window.wheelStep = 120;
        window.invertAfterNotches = c.changesAfterNotches;
        f.desktop.scrollable = window;
        f.desktop.paintScrollable();
        // The scrollable window is also listed as the only top-level window, and the pointer is
        // over it. The click at 250,200 falls inside 100..400 by 40..400.
        platform::WindowInfo info;
        info.id = 42;
        info.rect = window.rect;
        info.viewable = info.topLevel = true;
        f.desktop.windows = {info};
        f.desktop.cursorPos = QPoint(250, 200);
        TMainPanel panel(*f.platform, f.options());

        // The user clicks the window once the overlay is up.
        using Kind = platform::OverlayInputEvent::Kind;
        QTimer clicker;
        SendToOverlayWhenUp(clicker, f.desktop,
                            {{Kind::Move, QPoint(250, 200)},
                             {Kind::Press, QPoint(250, 200)},
                             {Kind::Release, QPoint(250, 200)}});
        QTemporaryDir out;
        std::optional<platform::InstanceReply> reply;
        CaptureRequest request;
        request.outputFile = out.filePath("page.png");
        if (c.command)
            request.respond = [&](const platform::InstanceReply& r) { reply = r; };
        // Without a picture, or from the panel, the reason is also said in a message.
        QString said;
        // A message box comes up when there is no picture, or when the capture came from the
        // panel. With a command and a picture, the reply alone carries the outcome.
        if (!c.saved || !c.command)
            testing_support::AnswerModals({[&](QWidget* w) {
                said = static_cast<QMessageBox*>(w)->text();
                static_cast<QMessageBox*>(w)->accept();
            }});
        panel.RunCapture(CaptureMode::Scrolling, request);
        if (!c.saved || !c.command) {
            EXPECT_EQ(said, ScrollProblemText(c.problem));
        }
        if (c.command) {
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->code, c.code) << reply->message.toStdString();
            EXPECT_EQ(reply->message, ScrollProblemText(c.problem));
        }
        // Converted to RGB32 before comparing. A saved page must be taller than the 360-pixel
        // window and equal the top rows of the content.
        const QImage page = QImage(out.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(!page.isNull(), c.saved);
        if (c.saved) {
            EXPECT_GT(page.height(), 360);
            EXPECT_TRUE(page == window.content.copy(0, 0, 300, page.height()));
        }
    }
}

// Red is set at 40,30. The timer sends whatever input is queued once a tool's overlay is up.
// std::exchange empties the queue, so each batch is sent once, and the next test step can queue
// more.
TEST(MainPanelTools, ThePickerAnswersTheColourAndTheMagnifierEndsOnAKey) {
    CaptureFixture f;
    f.writeSettings([](auto& s) { s.AudioNotification = false; });
    f.desktop.screen.setPixel(40, 30, qRgb(255, 0, 0));
    TMainPanel panel(*f.platform, f.options());
    using Kind = platform::OverlayInputEvent::Kind;
    // The user's input once a tool is up.
    std::vector<platform::OverlayInputEvent> input;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!f.desktop.overlayHandler || input.empty())
            return;
        const auto events = std::exchange(input, {});
        for (const auto& e : events)
            f.desktop.sendOverlayInput(e);
    });
    user.start();

    std::optional<platform::InstanceReply> reply;
    auto respond = [&](const platform::InstanceReply& r) { reply = r; };
    // Moving to the red pixel and pressing Enter picks its colour. The reply gives it as RGB,
    // decimal and hex.
    input = {
        {Kind::Move, QPoint(40, 30)},
        {Kind::Key, QPoint(), platform::MouseButton::Left, platform::keys::Return}}; // Enter picks
    panel.session().PickColour(false, respond);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(reply->message, "RGB=255,0,0 Dec=255 Hex=FF0000");
    EXPECT_FALSE(panel.busy());

    reply.reset();
    // Releasing the right button leaves without a colour and answers code 1.
    input = {{Kind::Move, QPoint(5, 5)},
             {Kind::Release, QPoint(5, 5), platform::MouseButton::Right}};
    panel.session().PickColour(false, respond);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 1) << "a right click leaves without a colour";

    reply.reset();
    // A drag and then a key end the magnifier with code 0.
    input = {{Kind::Press, QPoint(100, 100)},
             {Kind::Move, QPoint(120, 110)},
             {Kind::Release, QPoint(120, 110)},
             {Kind::Key, QPoint(), platform::MouseButton::Left, 'Q'}};
    panel.session().Magnifier(respond);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
    EXPECT_FALSE(panel.busy());
}

// When the screen cannot be read, each mode answers code 2 with a message, and the box shown to
// the user has the same text. Any window that is not a box is just closed.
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
        panel.RunCapture(mode, request);
        ASSERT_TRUE(reply.has_value()) << int(mode);
        EXPECT_EQ(reply->code, 2) << int(mode);
        EXPECT_FALSE(reply->message.isEmpty()) << int(mode);
        EXPECT_EQ(shown, reply->message) << "the user is told too";
        EXPECT_FALSE(panel.busy());
    }
}

// With destination 0 the editor stays open inside RunCapture. Emitting aboutToShow runs the tray's
// update without showing the menu. Only edge/watermark, caption, include-mouse, settings, about
// and exit stay enabled, and the first entry (minimise/restore) is hidden. After the close it is
// visible again.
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
    panel.RunCapture(CaptureMode::FullScreen);
    EXPECT_EQ(enabledWhileOpen,
              (QStringList{"邊緣 / 水印", "題注", "內含滑鼠", "設定", "關於", "離開"}));
    EXPECT_FALSE(restoreVisible) << "no minimise/restore while busy";
    Q_EMIT panel.trayMenu()->aboutToShow();
    EXPECT_TRUE(panel.trayMenu()->actions().first()->isVisible());
}

TEST(MainPanelDrop, FilesDroppedOnThePanel) {
    CaptureFixture f;
    QTemporaryDir files;
    const QString picture = files.filePath("shot.png");
    const QString garbage = files.filePath("notes.png");
    const QString oldPicture = files.filePath("old.png");
    const QString recentGone = files.filePath("download.png");
    QImage(40, 30, QImage::Format_RGB32).save(picture);
    QImage(40, 30, QImage::Format_RGB32).save(oldPicture);
    QImage(20, 10, QImage::Format_RGB32).save(recentGone);
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("this is no picture");
    g.close();
    // Written long ago: its bytes are not kept at the drop, so once gone it is gone.
    QFile old(oldPicture);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // Setting the file time an hour back makes this an old file, whose bytes are not kept at the
    // drop.
    old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    old.close();

    enum class Expect { Nothing, Editor, Message };
    struct Case {
        const char* what;
        QString path;
        std::function<void()> afterDrop; // runs before the panel opens the file
        Expect expect;
        QSize pictureSize;
    };
    // A picture whose name is not UTF-8 (a Latin-1 "é"), as a file manager drops it.
    const QByteArray odd = QFile::encodeName(files.path()) + "/caf\xE9.png";
    QImage(24, 16, QImage::Format_RGB32).save(files.filePath("odd.png"));
    // Renaming by raw bytes puts exactly that name on disk.
    ASSERT_EQ(::rename(QFile::encodeName(files.filePath("odd.png")).constData(), odd.constData()),
              0);
    // The URL is built from the percent-encoded bytes, as a file manager sends it. toLocalFile
    // gives the path the case compares against.
    const QUrl oddUrl = QUrl::fromEncoded("file://" + odd.toPercentEncoding("/"));
    const std::vector<Case> cases = {
        {"a folder does nothing", files.path(), {}, Expect::Nothing, {}},
        {"a picture whose name is not UTF-8 opens too",
         oddUrl.toLocalFile(),
         {},
         Expect::Editor,
         QSize(24, 16)},
        {"a picture opens in the editor", picture, {}, Expect::Editor, QSize(40, 30)},
        {"a file that is no picture says so", garbage, {}, Expect::Message, {}},
        {"an old file gone before it opens does nothing",
         oldPicture,
         [&] { QFile::remove(oldPicture); },
         Expect::Nothing,
         {}},
        {"a file written moments ago opens from the bytes kept at the drop", recentGone,
         [&] { QFile::remove(recentGone); }, Expect::Editor, QSize(20, 10)},
    };
    TMainPanel panel(*f.platform, f.options());
    panel.ShowPanel();
    for (const Case& c : cases) {
        bool sawEditor = false, sawMessage = false, sawOther = false;
        bool busyMeanwhile = false, hiddenMeanwhile = false;
        QString message;
        // One answer per case, taken for whatever window the drop opens. It records whether the
        // panel was busy and hidden at that moment.
        QPointer<QObject> answering = testing_support::AnswerModals({[&](QWidget* w) {
            busyMeanwhile = panel.busy();
            hiddenMeanwhile = !panel.isVisible();
            if (auto* editor = qobject_cast<TMainWin*>(w)) {
                sawEditor = editor->ImageFrame()->ImageEn()->image().size() == c.pictureSize;
                sawEditor = sawEditor && editor == panel.captureEditor();
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                sawMessage = true;
                message = box->text();
            } else {
                sawOther = true;
            }
            w->close();
        }});
        QMimeData mime;
        const bool isOdd = c.path == oddUrl.toLocalFile();
        mime.setUrls({isOdd ? oddUrl : QUrl::fromLocalFile(c.path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &enter);
        // Drag-enter is accepted for a regular file. The odd name is expected to be accepted
        // whatever QFileInfo says about its decoded path.
        EXPECT_EQ(enter.isAccepted(), isOdd || QFileInfo(c.path).isFile()) << c.what;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &drop);
        // The panel opens the file later, as dropPending shows. Removing it here checks what was
        // kept at the drop: bytes for a recent file, nothing for an old one.
        if (c.afterDrop)
            c.afterDrop();
        // When nothing is expected, the test waits for the pending drop to end and then processes
        // events, so a late window would still be seen.
        if (c.expect == Expect::Nothing) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.dropPending(); }, 5000)) << c.what;
            QCoreApplication::processEvents();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return sawEditor || sawMessage || sawOther; }, 5000))
                << c.what;
            EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.busy(); }, 5000)) << c.what;
            EXPECT_TRUE(busyMeanwhile) << c.what;
            EXPECT_TRUE(hiddenMeanwhile) << c.what << ": the panel hides while the file is open";
        }
        EXPECT_EQ(sawEditor, c.expect == Expect::Editor) << c.what;
        EXPECT_EQ(sawMessage, c.expect == Expect::Message) << c.what;
        if (sawMessage) {
            EXPECT_EQ(message, QString::fromUtf8("無法識別的格式!")) << c.what;
        }
        EXPECT_FALSE(sawOther) << c.what;
        EXPECT_TRUE(panel.isVisible()) << c.what << ": shown again afterwards";
        EXPECT_FALSE(panel.busy()) << c.what;
        delete answering.data(); // an unused step must not answer the next case
    }
}

// With DropToFullScreenViewer set, the dropped download is removed at once. The viewer must still
// show InfoSizeText of its original byte count and a real time, not "N/A".
TEST(MainPanelDrop, ToTheViewerWithTheSizeAndTimeKeptAtTheDrop) {
    CaptureFixture f;
    QTemporaryDir files;
    const QString download = files.filePath("download.png");
    const QString garbage = files.filePath("half.png");
    ASSERT_TRUE(testing_support::Noise(300, 200).save(download));
    const qint64 bytes = QFileInfo(download).size();
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // Starts like a PNG but is cut short, so it cannot be read as a picture.
    g.write("\x89PNG\r\n\x1a\n cut short");
    g.close();
    TMainPanel panel(*f.platform, f.options());
    panel.settings().DropToFullScreenViewer = true;
    panel.ShowPanel();
    auto drop = [&](const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &event);
    };

    // A browser's download, gone once the drag ended: the viewer shows it from the bytes kept,
    // with the size and time they had.
    QString size, time;
    testing_support::AnswerModals({[&](QWidget* w) {
        if (auto* viewer = qobject_cast<TFullScreenPreview*>(w)) {
            size = viewer->Info_Size->text();
            time = viewer->Info_DateTime->text();
        }
        w->close();
    }});
    drop(download);
    QFile::remove(download);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !size.isEmpty(); }, 5000)) << "no viewer";
    EXPECT_EQ(size, InfoSizeText(bytes));
    EXPECT_NE(time, QStringLiteral("N/A"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.busy(); }, 5000));

    // A file that is no picture: the message that asks whether the download had finished.
    QString message;
    // The unreadable file gives the dropped-format message from the texts module.
    testing_support::AnswerModals({[&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            message = box->text();
        w->close();
    }});
    drop(garbage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 5000));
    EXPECT_EQ(message, texts::UnrecognisedDroppedFormat());
}

TEST(MainPanelOpenFile, BusyFromTheFileDialogOnAndTheEditorIsTheCaptureEditor) {
    CaptureFixture f;
    QTemporaryDir files;
    const QString picture = files.filePath("open.png");
    QImage(33, 22, QImage::Format_RGB32).save(picture);
    TMainPanel panel(*f.platform, f.options());
    bool busyInDialog = false, editorIsCaptureEditor = false, sawPicture = false;
    // The first answer checks that the panel is already busy while the file dialog is open. It
    // types the path into the dialog's name field and accepts. The second answer checks that the
    // editor showing the 33x22 picture is the panel's capture editor.
    testing_support::AnswerModals({
        [&](QWidget* w) {
            busyInDialog = panel.busy();
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // An ASSERT inside an answer returns only from that answer, so the dialog would be
            // left open.
            ASSERT_NE(dialog, nullptr);
            // Typed into the name field, as a user would: the dialog's file list fills
            // itself later.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(picture);
            QMetaObject::invokeMethod(dialog, "accept");
        },
        [&](QWidget* w) {
            auto* editor = qobject_cast<TMainWin*>(w);
            editorIsCaptureEditor = editor && editor == panel.captureEditor();
            sawPicture = editor && editor->ImageFrame()->ImageEn()->image().size() == QSize(33, 22);
            w->close();
        },
    });
    QAction* open = nullptr;
    for (QAction* a : panel.trayMenu()->actions())
        if (a->text() == QString::fromUtf8("在編輯器中開啟檔案"))
            open = a;
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_TRUE(busyInDialog) << "no capture may start while the file dialog is open";
    EXPECT_TRUE(sawPicture);
    EXPECT_TRUE(editorIsCaptureEditor) << "the tray can bring this editor to the front";
    EXPECT_FALSE(panel.busy());
    EXPECT_EQ(panel.captureEditor(), nullptr);
}

// The picture is 60x60, transparent, with an opaque 40x40 green square. The effects run twice,
// without and with a red 10x10 watermark at the top left, and the dialog they open is answered
// with OK.
TEST(MainPanelEdge, AWatermarkKeepsTheShadowOfATransparentPictureAsDarkAsWithoutIt) {
    CaptureFixture f;
    QTemporaryDir dir;
    QImage mark(10, 10, QImage::Format_RGB32);
    mark.fill(Qt::red);
    ASSERT_TRUE(mark.save(dir.filePath("mark.png")));
    f.writeSettings([&](auto& s) {
        s.AudioNotification = false;
        s.UseDropShadow = true;
        s.UseTornEdge = false;
        s.DropShadowSize = 5;
        s.DropShadowBlur = 2;
        s.DropShadowDark = 8;
        s.WatermarkPos = 0; // top left, away from the shadow's corner
        s.WatermarkX = s.WatermarkY = 0;
    });
    TMainPanel panel(*f.platform, f.options());
    // An opaque square in a transparent picture, as a shaped capture made transparent.
    QImage picture(60, 60, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            picture.setPixel(x, y, qRgb(0, 200, 0));
    auto withEffects = [&](bool watermark) {
        panel.settings().UseWatermark = watermark;
        panel.settings().WatermarkFile = watermark ? dir.filePath("mark.png") : QString();
        QImage out = picture;
        CaptureShapeState shape;
        testing_support::AnswerModals(
            {[](QWidget* w) { w->findChild<QPushButton*>("BntOK")->click(); }});
        EXPECT_TRUE(panel.session().EdgeEffectsForEditor(out, shape));
        return out;
    };
    const QImage plain = withEffects(false), marked = withEffects(true);
    ASSERT_EQ(plain.size(), marked.size());
    // Away from the watermark in the top-left corner, every pixel, the shadow's among them, is
    // what the shadow alone gives.
    int shadowPixels = 0, changed = 0;
    // Outside the watermark's 10x10 corner, shadow pixels (some alpha, green under 100) are
    // counted. Every pixel must be the same in both results.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (x < 10 && y < 10)
                continue;
            const QRgb p = plain.pixel(x, y);
            shadowPixels += qAlpha(p) > 0 && qGreen(p) < 100;
            changed += marked.pixel(x, y) != p;
        }
    EXPECT_GT(shadowPixels, 100);
    EXPECT_EQ(changed, 0) << "the watermark lightened the shadow";
    EXPECT_GT(qRed(marked.pixel(2, 2)), 150) << "the watermark is drawn";
    EXPECT_GT(qAlpha(marked.pixel(2, 2)), 150);
}

// Every icon of the panel and the editor comes from its SVG file: drawn, not empty, at each size.
TEST(Artwork, EveryIconIsDrawnFromItsFile) {
    // Counts pixels with alpha over 128. A panel icon must have more than size/2 of them, for
    // example more than 8 of the 256 at 16 pixels. An editor icon at 24 pixels needs more than 12.
    const auto drawn = [](const QImage& image) {
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        return opaque;
    };
    for (int size : {16, 32, 64}) {
        // Covers every PanelIcon value from 0 through Program, then the icon of each capture
        // command.
        for (int i = 0; i <= int(PanelIcon::Program); ++i)
            EXPECT_GT(drawn(RenderPanelIcon(PanelIcon(i), size)), size / 2) << i << " " << size;
        for (const CaptureCommandInfo& c : kCaptureCommands)
            EXPECT_GT(drawn(RenderPanelIcon(c.icon, size)), size / 2) << c.icon << " " << size;
    }
    for (int i = 0; i <= int(EditorIcon::Justify); ++i)
        EXPECT_GT(drawn(RenderEditorIcon(EditorIcon(i), 24)), 12) << i;
    EXPECT_FALSE(MakePanelIcon(PanelIcon::Program).isNull());
}

// A desktop that keeps its windows' places to itself: a window capture asks to capture a
// rectangle instead (the overlay comes up, or the command hears it was cancelled); one that
// takes no input from programs refuses the scrolling capture with a message.
TEST(MainPanelCapture, WhatTheDesktopCannotCaptureIsSaidBeforeAnythingHappens) {
    // Without window geometry, a window capture asks whether to take a rectangle instead. Yes
    // brings up the overlay, where the drag from 10,20 to 109,69 gives a 100x50 picture with code
    // 0. No answers code 1 and writes no file. With input reset, the scrolling capture answers
    // code 2 after the message.
    struct Case {
        const char* name;
        CaptureMode mode;
        bool tellsGeometry;
        bool input;
        QMessageBox::StandardButton answer; // to the question; NoButton: a plain message
        int code;                           // what the command hears; -1: a rectangle is drawn
    } cases[] = {
        {"active window, rectangle instead", CaptureMode::ActiveWindow, false, true,
         QMessageBox::Yes, -1},
        {"window under the pointer, declined", CaptureMode::WindowObject, false, true,
         QMessageBox::No, 1},
        {"scrolling without input", CaptureMode::Scrolling, true, false, QMessageBox::NoButton, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f;
        f.writeSettings([](auto& s) { s.AudioNotification = false; });
        f.desktop.monitors = {QRect(0, 0, 640, 480)};
        f.desktop.resetScreen(Qt::darkGray);
        f.desktop.tellsGeometry = c.tellsGeometry;
        // Dropping the platform's input leaves the desktop without a way to take input from
        // programs.
        if (!c.input)
            f.platform->input.reset();
        TMainPanel panel(*f.platform, f.options());
        QString said;
        testing_support::AnswerModals({[&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            said = box->text();
            if (c.answer == QMessageBox::NoButton)
                box->accept();
            else
                box->button(c.answer)->click();
        }});
        // The rectangle, when the user takes it: a drag and Enter.
        using Kind = platform::OverlayInputEvent::Kind;
        QTimer user;
        SendToOverlayWhenUp(user, f.desktop,
                            {{Kind::Move, QPoint(10, 20)},
                             {Kind::Press, QPoint(10, 20)},
                             {Kind::Move, QPoint(109, 69)},
                             {Kind::Release, QPoint(109, 69)},
                             {Kind::Key, {}, platform::MouseButton::Left, platform::keys::Return}});
        QTemporaryDir out;
        std::optional<platform::InstanceReply> reply;
        CaptureRequest request;
        request.outputFile = out.filePath("shot.png");
        request.respond = [&](const platform::InstanceReply& r) { reply = r; };
        panel.RunCapture(c.mode, request);
        // Only the scrolling case keeps geometry, so its message is the no-input one, and the
        // others see the question.
        EXPECT_EQ(said, c.tellsGeometry ? texts::NoScrollInput() : texts::WindowsUnknownQuestion());
        ASSERT_TRUE(reply.has_value());
        if (c.code < 0) {
            EXPECT_EQ(reply->code, 0) << reply->message.toStdString();
            EXPECT_EQ(QImage(out.filePath("shot.png")).size(), QSize(100, 50));
        } else {
            EXPECT_EQ(reply->code, c.code);
            EXPECT_FALSE(QFile::exists(out.filePath("shot.png")));
        }
    }
}

// The caption and edge dialogs opened from the panel stand in the middle of the monitor, title
// bar on the screen; with their options off, the box stays at the top and the buttons at the
// bottom, and the caption's alignment buttons show icons, not glyphs a font may lack.
TEST(MainPanelDialogs, TheCaptionAndEdgeDialogsStandCentredWithTheirControlsInPlace) {
    PanelFixture f;
    // The desktop's monitor is the toolkit's screen here, so that places compare.
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    f.desktop.monitors = {monitor};
    f.writeSettings([](auto& s) {
        s.UseCaption = false;
        s.UseEffects = false;
    });
    TMainPanel panel(*f.platform, f.options());
    int seen = 0;
    const auto check = [&](QDialog* d, QWidget* box, QWidget* ok) {
        ASSERT_NE(d, nullptr);
        ++seen;
        const QRect at = d->frameGeometry();
        EXPECT_GE(at.top(), monitor.top());
        EXPECT_LE(std::abs(at.center().x() - monitor.center().x()), 10);
        EXPECT_LE(std::abs(at.center().y() - monitor.center().y()), 10);
        EXPECT_LT(box->geometry().top(), 40) << "the box at the top";
        EXPECT_GT(ok->geometry().bottom(), d->height() - 50) << "the buttons at the bottom";
        // Rejecting closes the dialog, so the menu call returns.
        d->reject();
    };
    testing_support::AnswerModals({[&](QWidget* w) {
        auto* d = qobject_cast<TCommentSettings*>(w);
        ASSERT_NE(d, nullptr);
        // The three alignment buttons must show an icon and no text.
        for (QToolButton* b : {d->BntLeft, d->BntCenter, d->BntRight}) {
            EXPECT_FALSE(b->icon().isNull());
            EXPECT_TRUE(b->text().isEmpty());
        }
        check(d, d->UseCaption, d->BntOK);
    }});
    panel.CaptionMenuClick();
    testing_support::AnswerModals({[&](QWidget* w) {
        auto* d = qobject_cast<TEdgeSettings*>(w);
        ASSERT_NE(d, nullptr);
        check(d, d->UseEffects, d->BntOK);
    }});
    panel.EffectsMenuClick();
    // Confirms that both answers ran, since an ASSERT inside one would end it early without
    // failing the count.
    EXPECT_EQ(seen, 2);
}
