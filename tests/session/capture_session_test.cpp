// A capture session without a panel window: a stand-in panel that records what it was asked,
// prompts answered directly, the waits around hiding the panel made instant.
#include "session/capture_session.h"

#include "base/texts.h"
#include "output/dispatch.h"
#include "platform/sim/sim_desktop.h"
#include "scripted_prompts.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

// Records what the session asks of the panel. inSight follows hideForCapture and showAgain, and
// the counters let tests check how many hides, shows and command ends happened. Its monitor
// matches the fixture's single 320 x 200 monitor.
class RecordingPanel : public PanelSide {
public:
    bool visible = true;
    int hidden = 0, shown = 0, ended = 0;
    bool inSight() const override { return visible; }
    void hideForCapture() override {
        visible = false;
        ++hidden;
    }
    void showAgain() override {
        visible = true;
        ++shown;
    }
    QRect monitor() const override { return QRect(0, 0, 320, 200); }
    QWidget* dialogOwner() override { return nullptr; }
    void setDestination(int) override {}
    bool saveSettings() override { return true; }
    void editorClosed() override {}
    void commandEnded() override { ++ended; }
    void bringForward() override {}
    void openSettings(QWidget*) override {}
    void openHelp() override {}
    void openAbout() override {}
};

using testing_support::ScriptedPrompts;

// Members are built in declaration order and destroyed in reverse. The session is declared last,
// so it is built after the platform, settings, panel and prompts it is given, and it is destroyed
// before any of them.
struct SessionFixture {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform;
    TProgramSettings settings{96};
    SettingsFolders folders;
    RecordingPanel panel;
    ScriptedPrompts prompts;
    std::unique_ptr<CaptureSession> session;

    SessionFixture() {
        desktop.monitors = {QRect(0, 0, 320, 200)};
        desktop.resetScreen(Qt::darkCyan);
        platform = desktop.createPlatform("session-test");
        // Sound, the capture delay, the caption, effects and the cursor are turned off, so the
        // capture neither waits nor plays anything, and the written picture can be compared with
        // the screen's fill colour.
        settings.AudioNotification = false;
        settings.DelayBeforeCapture = 0;
        settings.UseCaption = false;
        settings.UseEffects = false;
        settings.DisplayMouseCursor = false;
        folders = {dir.path() + "/", dir.path() + "/"};
        session = std::make_unique<CaptureSession>(*platform, settings, folders, dir.path(), false,
                                                   panel, prompts);
        // The clock always reads 0 and its waits return at once, so the waits around hiding the
        // panel take no time.
        session->setClock({[] { return qint64(0); }, [](int) {}});
    }

    // Runs a capture for a command that writes `file`; returns its answer.
    platform::InstanceReply capture(CaptureMode mode, const QString& file) {
        // If Run never responds, the test sees -1 and "no answer" rather than a default-built
        // reply.
        platform::InstanceReply reply{-1, QStringLiteral("no answer")};
        CaptureRequest request;
        request.outputFile = file;
        // The responder writes into a local of this call, so only an answer given before Run
        // returns is recorded.
        request.respond = [&](const platform::InstanceReply& r) { reply = r; };
        session->Run(mode, std::move(request));
        return reply;
    }
};

} // namespace

TEST(CaptureSession, AFullScreenCaptureIsWrittenAndThePanelComesBack) {
    SessionFixture f;
    const QString file = f.dir.filePath("shot.png");
    const platform::InstanceReply reply = f.capture(CaptureMode::FullScreen, file);
    EXPECT_EQ(reply.code, 0) << reply.message.toStdString();
    const QImage written(file);
    // The written file has the size of the one monitor and the screen's fill colour.
    ASSERT_EQ(written.size(), QSize(320, 200));
    EXPECT_EQ(written.pixel(10, 10), QColor(Qt::darkCyan).rgb());
    EXPECT_EQ(f.panel.hidden, 1);
    EXPECT_EQ(f.panel.shown, 1) << "the panel that was in sight comes back";
    EXPECT_FALSE(f.session->busy());
    EXPECT_EQ(f.session->editor(), nullptr) << "the hidden editor that carried it is gone";
    EXPECT_TRUE(f.prompts.told.isEmpty());
}

// What the user is told and what the command hears when a capture cannot be made.
TEST(CaptureSession, ACaptureThatCannotBeMadeIsAnsweredAndLeavesTheSessionFree) {
    struct Case {
        const char* what;
        CaptureMode mode;
        // tellsGeometry false leaves the desktop with no window places. unreadable makes the
        // screen unreadable. answerYes is the reply to a yes/no question.
        bool tellsGeometry, unreadable, answerYes;
        int code;
        QString message;
        int questions;
        QStringList told;
    };
    const std::vector<Case> cases{
        {"unreadable screen",
         CaptureMode::FullScreen,
         true,
         true,
         true,
         2,
         texts::ScreenUnreadable(),
         0,
         {texts::ScreenUnreadable()}},
        {"no window places, the user declines the rectangle",
         CaptureMode::WindowObject,
         false,
         false,
         false,
         1,
         QStringLiteral("cancelled"),
         1,
         {}},
    };
    // Each case gets a fresh fixture, so prompt records and panel counters do not carry over from
    // the case before.
    for (const Case& c : cases) {
        SessionFixture f;
        f.desktop.tellsGeometry = c.tellsGeometry;
        f.desktop.screenUnreadable = c.unreadable;
        f.prompts.answer = c.answerYes;
        const QString file = f.dir.filePath("none.png");
        const platform::InstanceReply reply = f.capture(c.mode, file);
        EXPECT_EQ(reply.code, c.code) << c.what;
        EXPECT_EQ(reply.message, c.message) << c.what;
        EXPECT_EQ(f.prompts.asked.size(), c.questions) << c.what;
        EXPECT_EQ(f.prompts.told, c.told) << c.what;
        // Whatever the failure, no file is written, the session is free again and the panel is
        // back in sight.
        EXPECT_FALSE(QFile::exists(file)) << c.what;
        EXPECT_FALSE(f.session->busy()) << c.what;
        EXPECT_TRUE(f.panel.visible) << c.what;
    }
}

TEST(CaptureSession, ACommandWhileBusyIsAnsweredBusyAndTheGuardRestoresTheState) {
    SessionFixture f;
    {
        BusyGuard outer(f.session->busyState());
        EXPECT_FALSE(outer.wasBusy());
        {
            // A nested guard sees the state already busy, and leaving it keeps the state busy.
            // Only the outer guard's end clears it, as the check after the block shows.
            BusyGuard inner(f.session->busyState());
            EXPECT_TRUE(inner.wasBusy());
        }
        EXPECT_TRUE(f.session->busy()) << "a dialog over a running command leaves it running";
        const platform::InstanceReply reply =
            f.capture(CaptureMode::FullScreen, f.dir.filePath("busy.png"));
        // A capture while busy is answered with code 2 and the busy text, and the panel is never
        // hidden.
        EXPECT_EQ(reply.code, 2);
        EXPECT_EQ(reply.message, texts::BusyMessage());
        EXPECT_EQ(f.panel.hidden, 0) << "nothing moved";
    }
    EXPECT_FALSE(f.session->busy());
}
