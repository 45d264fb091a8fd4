// System-wide hotkeys of the real program under a window manager (icewm), pressed with XTest:
// a hotkey starts its capture, a combination another client holds is reported and left to it,
// and the hotkey dialog receives Print Screen even while another client has it grabbed.
#include "pattern_window.h"
#include "program_driver.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

using namespace kvc;

namespace {

constexpr uint32_t kKeysymPrint = 0xFF61;

// Another client on the display that holds a key combination, as a desktop tool would.
class KeyHolder {
public:
    KeyHolder(uint16_t modifiers) {
        c_ = xcb_connect(nullptr, nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        keycode_ = KeycodeOf(kKeysymPrint);
        xcb_void_cookie_t ck = xcb_grab_key_checked(c_, 1, root_, modifiers, keycode_,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* e = xcb_request_check(c_, ck);
        held_ = e == nullptr && keycode_ != 0;
        free(e);
    }
    ~KeyHolder() { xcb_disconnect(c_); }
    bool held() const { return held_; }
    // True while another client holds the whole keyboard: our own grab is refused.
    bool keyboardGrabbedElsewhere() {
        auto* reply =
            xcb_grab_keyboard_reply(c_,
                                    xcb_grab_keyboard(c_, 0, root_, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool elsewhere = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        free(reply);
        return elsewhere;
    }
    // True once the holder has received a press of its key.
    bool pressed() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
            if ((ev->response_type & 0x7F) == XCB_KEY_PRESS &&
                reinterpret_cast<xcb_key_press_event_t*>(ev)->detail == keycode_)
                pressed_ = true;
            free(ev);
        }
        return pressed_;
    }

private:
    xcb_keycode_t KeycodeOf(uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count && !found; ++k)
                for (int s = 0; s < map->keysyms_per_keycode; ++s)
                    if (syms[k * map->keysyms_per_keycode + s] == keysym)
                        found = xcb_keycode_t(setup->min_keycode + k);
            free(map);
        }
        return found;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_keycode_t keycode_ = 0;
    bool held_ = false;
    bool pressed_ = false;
};

QStringList VisibleWindows(const xtest::XServer& server, const QString& title) {
    QProcess find;
    find.setProcessEnvironment(server.environment());
    find.start("xdotool", {"search", "--onlyvisible", "--name", '^' + title + '$'});
    find.waitForFinished(10000);
    return QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Activates a window through the window manager, which may refuse while it is still taking
// the window in; asked again until it has.
bool Activate(const xtest::XServer& server, const QString& id) {
    // The window manager may still be starting on a loaded machine: a generous limit, not a
    // wait.
    return xtest::WaitFor(
        [&] {
            return xtest::XDoTool(server, {"windowactivate", "--sync", id});
        },
        20000);
}

int Mismatches(const QImage& img, const QRect& window) {
    int wrong = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            wrong += (img.pixel(window.topLeft() + QPoint(x, y)) & 0xFFFFFF) !=
                     (xtest::PatternWindow::expected(x, y) & 0xFFFFFF);
    return wrong;
}

struct Desktop {
    xtest::XServer server{"1024x768x24"};
    QProcess wm;
    Desktop() {
        wm.setProcessEnvironment(server.environment());
        wm.start("icewm", {});
        wm.waitForStarted();
    }
    // True once the window manager has announced itself on the root window (a request to
    // activate a window before that goes unanswered); otherwise what became of it.
    ::testing::AssertionResult managing() {
        const bool announced = xtest::WaitFor(
            [&] {
                QProcess xprop;
                xprop.setProcessEnvironment(server.environment());
                xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
                xprop.waitForFinished(10000);
                return xprop.readAllStandardOutput().contains("window id #");
            },
            20000);
        if (announced)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the window manager did not start: "
               << (wm.state() == QProcess::NotRunning ? "it ended, " : "it runs, ")
               << wm.readAllStandardError().toStdString();
    }
    ~Desktop() {
        wm.kill();
        wm.waitForFinished();
    }
};

} // namespace

TEST(Hotkeys, AHotkeyCapturesAndACombinationHeldElsewhereIsReportedAndLeftToItsHolder) {
    Desktop desktop;
    ASSERT_TRUE(desktop.server.isRunning());
    ASSERT_TRUE(desktop.managing());
    xtest::UseDisplay use(desktop.server);
    QTemporaryDir out;
    xtest::WriteSettings(desktop.server, [&](TProgramSettings& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = out.path() + "/";
        s.FilenameTemplate = "hot#";
        s.AutoOutputFormat = 3;
        s.AudioNotification = false;
    });
    KeyHolder holder(XCB_MOD_MASK_CONTROL); // the rectangle's Ctrl+Print
    ASSERT_TRUE(holder.held());

    QProcess program;
    program.setProcessEnvironment(desktop.server.environment());
    program.start(xtest::kProgram, {"-SILENT"});
    ASSERT_TRUE(program.waitForStarted());
    // Started silently, the only window of ours titled so is the conflict report.
    QStringList report;
    ASSERT_TRUE(xtest::WaitFor([&] {
        return !(report = VisibleWindows(desktop.server, "Korvelant Capture")).isEmpty();
    })) << "no conflict report";
    ASSERT_TRUE(Activate(desktop.server, report.first()));
    ASSERT_TRUE(xtest::XDoTool(desktop.server, {"key", "Return"}));
    ASSERT_TRUE(xtest::WaitFor(
        [&] { return VisibleWindows(desktop.server, "Korvelant Capture").isEmpty(); }));

    const QRect area(0, 0, 1024, 700);
    xtest::PatternWindow pattern(area);
    ASSERT_TRUE(xtest::XDoTool(desktop.server, {"key", "Print"}));
    ASSERT_TRUE(xtest::WaitFor([&] { return QFileInfo::exists(out.filePath("hot1.png")); }));
    QImage first;
    ASSERT_TRUE(
        xtest::WaitFor([&] { return !(first = QImage(out.filePath("hot1.png"))).isNull(); }));
    ASSERT_EQ(first.size(), QSize(1024, 768));
    EXPECT_EQ(Mismatches(first, area), 0);

    // Ctrl+Print belongs to the holder; the next Print is the second capture, so nothing of
    // ours ran in between.
    ASSERT_TRUE(xtest::XDoTool(desktop.server, {"key", "ctrl+Print"}));
    EXPECT_TRUE(xtest::WaitFor([&] { return holder.pressed(); }));
    ASSERT_TRUE(xtest::XDoTool(desktop.server, {"key", "Print"}));
    ASSERT_TRUE(xtest::WaitFor([&] { return QFileInfo::exists(out.filePath("hot2.png")); }));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("hot3.png")));

    program.terminate();
    program.waitForFinished(5000);
}

TEST(Hotkeys, ATerminationRequestWhileTheConflictReportIsUpEndsTheProgramWithItsSettings) {
    xtest::XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    xtest::UseDisplay use(server);
    xtest::WriteSettings(server, [](TProgramSettings& s) { s.AudioNotification = false; });
    KeyHolder holder(XCB_MOD_MASK_CONTROL);
    ASSERT_TRUE(holder.held());
    QProcess program;
    program.setProcessEnvironment(server.environment());
    program.start(xtest::kProgram, {"-SILENT"});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(xtest::WaitFor([&] {
        return !VisibleWindows(server, "Korvelant Capture").isEmpty();
    })) << "no conflict report";
    const QString settingsFile = server.configHome() + "/Korvelant/KVC/kvc.db";
    QFile::remove(settingsFile);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000)) << "the report kept the program alive";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QFileInfo::exists(settingsFile)) << "the settings were not saved";
}

TEST(Hotkeys, TheHotkeyDialogReceivesPrintScreenThatAnotherClientHolds) {
    Desktop desktop;
    ASSERT_TRUE(desktop.server.isRunning());
    ASSERT_TRUE(desktop.managing());
    xtest::UseDisplay use(desktop.server);
    KeyHolder holder(0); // Print alone, as a desktop's own screenshot key
    ASSERT_TRUE(holder.held());

    QProcess probe;
    probe.setProcessEnvironment(desktop.server.environment());
    probe.start(QStringLiteral(KVC_HOTKEY_PROBE_PATH), {});
    ASSERT_TRUE(probe.waitForStarted());
    QStringList dialog;
    ASSERT_TRUE(xtest::WaitFor(
        [&] { return !(dialog = VisibleWindows(desktop.server, "快捷鍵")).isEmpty(); }));
    ASSERT_TRUE(Activate(desktop.server, dialog.first()));
    // The dialog takes the keyboard once it is up; keys pressed before would go elsewhere.
    ASSERT_TRUE(xtest::WaitFor([&] { return holder.keyboardGrabbedElsewhere(); }));
    ASSERT_TRUE(xtest::XDoTool(desktop.server, {"key", "alt+Print", "key", "Escape"}));
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "Alt+Print|1|44");
    EXPECT_FALSE(holder.pressed()) << "the key went to the dialog, not to its holder";
}

TEST(SettingsWindow, F12OpensItAndAConfirmedChangeIsInTheSettingsFile) {
    Desktop desktop;
    ASSERT_TRUE(desktop.server.isRunning());
    ASSERT_TRUE(desktop.managing());
    xtest::UseDisplay use(desktop.server);
    xtest::WriteSettings(desktop.server, [](TProgramSettings& s) { s.AudioNotification = false; });
    QProcess program;
    program.setProcessEnvironment(desktop.server.environment());
    program.start(xtest::kProgram, {});
    ASSERT_TRUE(program.waitForStarted());
    QStringList panel;
    ASSERT_TRUE(xtest::WaitFor(
        [&] { return !(panel = VisibleWindows(desktop.server, "Korvelant Capture")).isEmpty(); }));
    ASSERT_TRUE(Activate(desktop.server, panel.first()));
    ASSERT_TRUE(xtest::XDoTool(desktop.server, {"key", "F12"}));
    QStringList settings;
    ASSERT_TRUE(xtest::WaitFor(
        [&] { return !(settings = VisibleWindows(desktop.server, "設定")).isEmpty(); }));
    // The focus starts on the first box; the second is the quiet start. Enter confirms.
    ASSERT_TRUE(Activate(desktop.server, settings.first()));
    ASSERT_TRUE(xtest::XDoTool(desktop.server, {"key", "Tab", "space", "Return"}));
    ASSERT_TRUE(xtest::WaitFor([&] { return VisibleWindows(desktop.server, "設定").isEmpty(); }));
    const QString folder = desktop.server.configHome() + "/Korvelant/KVC/";
    TProgramSettings stored(96);
    ASSERT_TRUE(ReadSettingsFile(folder + "kvc.db", stored));
    EXPECT_TRUE(stored.MinimizeAtStartUp);
    EXPECT_FALSE(stored.AudioNotification) << "the rest is as it was";
    program.terminate();
    program.waitForFinished(5000);
}
