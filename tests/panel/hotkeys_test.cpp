/*
 * Checks the hotkey rules (display text, key sequence, code normalisation and matching), the
 * dialog that records a hotkey, and how the main panel registers its configured hotkeys on a
 * simulated desktop. The panel tests write a settings file into a temporary folder and then build
 * a TMainPanel over a platform made from a SimDesktop. Registration, conflict reports, toolbar
 * hints and tray texts are then read back from the panel and the desktop. Answers to message boxes
 * are queued before the call that opens them, because those calls wait until the box is closed.
 */
#include "editor/main_win.h"
#include "panel/forms/hotkey_win.h"
#include "panel/hotkey_rules.h"
#include "panel/main_panel.h"
#include "platform/sim/sim_desktop.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "modal_answers.h"
#include "virtual_clock.h"

using namespace kvc;

namespace {

// A temporary folder, one 320x200 monitor painted a flat colour, and a platform made from that
// desktop. The desktop is declared before the platform, so it is built first and destroyed last.
struct HotkeyFixture {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform;

    HotkeyFixture() {
        desktop.monitors = {QRect(0, 0, 320, 200)};
        desktop.resetScreen(QColor(10, 200, 30));
        platform = desktop.createPlatform("hotkey-test");
    }
    // The program folder and the config home both point into the temporary folder, and the clock
    // is virtual, so a panel reads and writes its settings only there.
    StartOptions options() const {
        StartOptions o;
        o.programFolder = dir.path() + "/program";
        o.userConfigHome = dir.path() + "/config";
        o.clock = testing_support::VirtualClock();
        return o;
    }
    // The folder under the config home where the panel looks for its settings; writeSettings saves
    // into it.
    QString settingsFolder() const { return dir.path() + "/config/Korvelant/KVC/"; }
    // Starts from default settings with sound off, lets the test change fields, then saves.
    // ASSERT_TRUE inside a void helper returns only from the helper: a failed save fails the test,
    // but the caller still goes on.
    void writeSettings(const std::function<void(TProgramSettings&)>& change) const {
        TProgramSettings s(96);
        s.AudioNotification = false;
        change(s);
        SettingsFolders f{dir.path() + "/program/", settingsFolder()};
        QDir().mkpath(f.settingsFolder);
        ASSERT_TRUE(SaveSettings(s, f));
    }
};

// Returns the first action under the panel with exactly this caption whose parent is not the tray
// menu. The toolbar entry is therefore chosen over the tray entry of the same name. Returns
// nullptr when there is none.
QAction* ToolbarAction(TMainPanel& panel, const QString& caption) {
    for (QAction* a : panel.findChildren<QAction*>())
        if (a->text() == caption && a->parent() != static_cast<QObject*>(panel.trayMenu()))
            return a;
    return nullptr;
}

// Compares only the text before the first tab, because a tray entry with a hotkey carries a tab
// and the key text after its caption. For example, "擷取全螢幕\tPrint" matches the caption "擷取全螢幕".
QAction* TrayAction(TMainPanel& panel, const QString& caption) {
    for (QAction* a : panel.trayMenu()->actions())
        if (a->text().section('\t', 0, 0) == caption)
            return a;
    return nullptr;
}

} // namespace

// The masks read from the texts: 1 is Alt, 2 Ctrl, 4 Shift and 8 the Windows key, always printed
// in the order Shift, Ctrl, Alt. Keys that have no name here (F13, Page Up) give "(無)", and so
// does key 0 with a modifier.
TEST(HotkeyRules, TextsShortcutsAndNormalisation) {
    struct Case {
        int mask, key;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {4, 0x2C, "Shift+Print"},
             {6, 0x2C, "Shift+Ctrl+Print"},
             {3, 0x41, "Ctrl+Alt+A"},
             {7, 0x39, "Shift+Ctrl+Alt+9"},
             {8 | 2, 0x31, "Ctrl+1"}, // the Windows key is not shown
             {0, 0x7B, "F12"},
             {0, 0x7C, "(無)"}, // F13: registered, but without a text
             {2, 0x21, "(無)"}, // Page Up
             {2, 0, "(無)"},
         })
        EXPECT_EQ(HotkeyText(c.mask, c.key), QString::fromUtf8(c.text)) << c.text;

    // The Windows bit is dropped from the key sequence: 8|4 with Print gives Shift+Print. A key
    // without a text, or key 0, gives an empty sequence.
    EXPECT_EQ(HotkeyShortCut(3, 0x41), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    EXPECT_EQ(HotkeyShortCut(8 | 4, 0x2C), QKeySequence(Qt::SHIFT | Qt::Key_Print));
    EXPECT_TRUE(HotkeyShortCut(0, 0x7C).isEmpty());
    EXPECT_TRUE(HotkeyShortCut(0, 0).isEmpty());

    // The rows test the edges of what is kept: 0x30 and 0x5A stay while 0x2F and 0x5B just outside
    // them become 0x50. F12 (0x7B) stays but F13 (0x7C) is replaced, and so are Page Up and a
    // negative code. 0 is kept as "no key".
    for (const auto& [in, out] : std::vector<std::pair<int, int>>{{0, 0},
                                                                  {0x2C, 0x2C},
                                                                  {0x30, 0x30},
                                                                  {0x5A, 0x5A},
                                                                  {0x7B, 0x7B},
                                                                  {0x21, 0x50},
                                                                  {0x7C, 0x50},
                                                                  {0x2F, 0x50},
                                                                  {0x5B, 0x50},
                                                                  {-1, 0x50}})
        EXPECT_EQ(NormalizeHotkeyCode(in), out) << in;

    // MatchingHotkey returns the number of the configured hotkey equal to the mask and key, or 0.
    // With default settings Print alone is hotkey 5 and Ctrl+Alt+Print (mask 3) is hotkey 6.
    TProgramSettings s(96);
    EXPECT_EQ(MatchingHotkey(s, 0, 0x2C), 5) << "Print alone: full screen";
    EXPECT_EQ(MatchingHotkey(s, 3, 0x2C), 6);
    EXPECT_EQ(MatchingHotkey(s, 2, 0x41), 0);
    EXPECT_EQ(MatchingHotkey(s, 0, 0), 0) << "no key never matches the unset hotkeys";
    // Hotkey 1 already holds Shift+Print by default, so after hotkey 2 is given the same key the
    // search still answers 1.
    SetHotkey(s, 2, {4, 0x2C});
    EXPECT_EQ(MatchingHotkey(s, 4, 0x2C), 1) << "the lower-numbered of two equal hotkeys";
}

// The dialog starts from Shift+Print and shows its text. While it is open it holds the keyboard
// grab the platform provides, which the simulated desktop records.
TEST(HotkeyDialog, RecordsCombinationsPrintScreenAndClears) {
    platform::sim::SimDesktop desktop;
    auto platform = desktop.createPlatform("hotkey-dialog");
    THotkeyWin dialog({4, 0x2C}, platform->keyboardGrab.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.KeyEdit->text(), "Shift+Print");
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.keyboardGrabbed; }))
        << "every key, Print included, goes to the dialog while it is open";

    // Each step types one key into the edit box and checks the shown text and the recorded hotkey.
    // A modifier alone keeps the last hotkey. Alt+SysReq is recorded as Alt+Print. Shift+! is
    // recorded by its key as Shift+1. Delete clears to {0, 0}. Ctrl+Space gives mask 2 with key 0
    // and no text. F13 is recorded as 0x7C without a text, and Tab then leaves that value
    // unchanged.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        Hotkey hotkey;
    };
    const std::vector<Step> steps = {
        {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+A", {3, 0x41}},
        {Qt::Key_Shift, Qt::ShiftModifier, "Ctrl+Alt+A", {3, 0x41}}, // a modifier alone
        {Qt::Key_Print, Qt::AltModifier, "Alt+Print", {1, 0x2C}},
        {Qt::Key_SysReq, Qt::AltModifier, "Alt+Print", {1, 0x2C}}, // how X reports Alt+Print
        {Qt::Key_Exclam, Qt::ShiftModifier, "Shift+1", {4, 0x31}}, // Shift+1 on the keyboard
        {Qt::Key_Delete, Qt::NoModifier, "(無)", {0, 0}},
        {Qt::Key_F5, Qt::NoModifier, "F5", {0, 0x74}},
        {Qt::Key_Space, Qt::ControlModifier, "(無)", {2, 0}},
        {Qt::Key_F13, Qt::NoModifier, "(無)", {0, 0x7C}}, // recorded, without a text
        {Qt::Key_Tab, Qt::NoModifier, "(無)", {0, 0x7C}},
    };
    for (const Step& s : steps) {
        QTest::keyClick(dialog.KeyEdit, s.key, s.modifiers);
        EXPECT_EQ(dialog.KeyEdit->text(), QString::fromUtf8(s.text)) << s.text;
        EXPECT_EQ(dialog.hotkey(), s.hotkey) << s.text;
    }
    // Escape closes the dialog without accepting it, and the grab ends with the close.
    QTest::keyClick(dialog.KeyEdit, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.accepted());
    EXPECT_FALSE(desktop.keyboardGrabbed) << "the keyboard is given back on close";

    // A dialog given no keyboard grab still records keys. OK accepts it, and Ctrl+B comes back as
    // mask 2 with key 0x42.
    THotkeyWin again({0, 0}, nullptr);
    again.show();
    QTest::keyClick(again.KeyEdit, Qt::Key_B, Qt::ControlModifier);
    again.BntOK->click();
    EXPECT_TRUE(again.accepted());
    EXPECT_EQ(again.hotkey(), (Hotkey{2, 0x42}));
}

// Default settings register hotkeys 1 to 6 and leave 7 and 8, which have no default key,
// unregistered. The desktop holds exactly those six.
TEST(PanelHotkeys, DefaultsAreRegisteredAndShownInHintsAndTray) {
    HotkeyFixture f;
    f.writeSettings([](auto&) {});
    TMainPanel panel(*f.platform, f.options());
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(panel.hotkeys().registered(n)) << n;
    EXPECT_FALSE(panel.hotkeys().registered(7));
    EXPECT_FALSE(panel.hotkeys().registered(8));
    EXPECT_EQ(f.desktop.registeredHotkeys.size(), 6u);

    // A registered hotkey shows in the toolbar hint inside angle brackets and in the tray entry
    // after a tab. Commands without a hotkey, such as the magnifier and the colour picker, show
    // their caption alone.
    QAction* rectangle = ToolbarAction(panel, "擷取矩形區域");
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->toolTip(), "擷取矩形區域 <Ctrl+Print>");
    QAction* magnifier = ToolbarAction(panel, "螢幕放大鏡");
    ASSERT_NE(magnifier, nullptr);
    EXPECT_EQ(magnifier->toolTip(), "螢幕放大鏡");
    EXPECT_EQ(TrayAction(panel, "擷取全螢幕")->text(), "擷取全螢幕\tPrint");
    EXPECT_EQ(TrayAction(panel, "擷取捲動視窗")->text(), "擷取捲動視窗\tCtrl+Alt+Print");
    EXPECT_EQ(TrayAction(panel, "螢幕取色器")->text(), "螢幕取色器");
}

// Two registrations fail here: Ctrl+Print (hotkey 3) because the desktop marks it as taken, and
// hotkey 4 because it is set equal to hotkey 1's default Shift+Print. Both are listed in a single
// box, each as key text, an arrow and the command caption.
TEST(PanelHotkeys, KeysHeldElsewhereOrTwiceAreReportedOnceAndLeftOut) {
    HotkeyFixture f;
    f.desktop.takenHotkeys.insert({2, 0x2C}); // another program holds Ctrl+Print
    f.writeSettings([](auto& s) {
        SetHotkey(s, 4, {4, 0x2C}); // freehand on the active window's Shift+Print
        SetHotkey(s, 8, {3, 0x43});
    });
    QString report;
    // Keeps the report's text and closes the box so that constructing the panel can finish.
    testing_support::AnswerModals({[&](QWidget* w) {
        report = qobject_cast<QMessageBox*>(w)->text();
        w->close();
    }});
    TMainPanel panel(*f.platform, f.options());
    EXPECT_TRUE(
        report.startsWith("無法註冊下面的快捷鍵，它已經被其他程式使用!\n\n要解決此沖突，請在設"
                          "定中嘗試其他快捷鍵。(檢視幫助了解更多訊息)\n\n"))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith("Ctrl+Print  -->  \"擷取矩形區域\"\nShift+Print  -->  "
                                "\"擷取手繪區域\"\n"))
        << report.toStdString();
    // The failed hotkeys stay unregistered and their hints lose the key text. Hotkey 8
    // (Ctrl+Alt+C) registers and is shown in the tray, and the stored Ctrl+Print setting is left
    // as it was.
    EXPECT_FALSE(panel.hotkeys().registered(3));
    EXPECT_FALSE(panel.hotkeys().registered(4));
    EXPECT_TRUE(panel.hotkeys().registered(8));
    EXPECT_EQ(ToolbarAction(panel, "擷取矩形區域")->toolTip(), "擷取矩形區域");
    EXPECT_EQ(TrayAction(panel, "擷取矩形區域")->text(), "擷取矩形區域");
    EXPECT_EQ(TrayAction(panel, "螢幕取色器")->text(), "螢幕取色器\tCtrl+Alt+C");
    EXPECT_EQ(HotkeyOf(panel.settings(), 3), (Hotkey{2, 0x2C})) << "the setting is kept";

    // Registration without a report says nothing.
    bool asked = false;
    // registerAll(false) retries without a report. No box may appear during the wait, and hotkey 3
    // stays unregistered because the desktop still marks its key as taken.
    QObject* answer = testing_support::AnswerModals({[&](QWidget* w) {
        asked = true;
        w->close();
    }});
    panel.hotkeys().registerAll(false);
    QTest::qWait(120);
    EXPECT_FALSE(asked);
    // Removes the unused answer so it cannot answer a modal in a later test.
    delete answer;
    EXPECT_FALSE(panel.hotkeys().registered(3));
}

// After a keyboard layout change the panel registers its hotkeys again. Print, now marked as
// taken, fails, while the others succeed.
TEST(PanelHotkeys, AHotkeyLostWhenTheKeyboardLayoutChangesIsReportedAndNoLongerShown) {
    HotkeyFixture f;
    f.writeSettings([](auto&) {});
    TMainPanel panel(*f.platform, f.options());
    ASSERT_TRUE(panel.hotkeys().registered(5)) << "Print, the full screen";
    f.desktop.takenHotkeys.insert({0, 0x2C}); // another program takes it meanwhile
    f.desktop.changeKeyboardLayout();
    EXPECT_FALSE(panel.hotkeys().registered(5));
    EXPECT_TRUE(panel.hotkeys().registered(3)) << "the others stay";
    // The loss is shown in a box that is not modal, so it is found among the visible top-level
    // widgets instead of being answered as a modal.
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr) << "the loss is reported";
    EXPECT_FALSE(box->isModal());
    EXPECT_TRUE(box->text().contains("Print")) << box->text().toStdString();
    box->close();
}

// On load, the codes of hotkeys 1 to 5 go through NormalizeHotkeyCode. Hotkey 1's Ctrl+Page Up
// becomes Ctrl+0x50, shown as "Ctrl+P" in the active-window hint. Hotkey 6 keeps 0x21 and is
// registered, but having no text, its tray entry carries no key.
TEST(PanelHotkeys, StoredCodesAreNormalisedForTheFirstFiveOnly) {
    HotkeyFixture f;
    f.writeSettings([](auto& s) {
        SetHotkey(s, 1, {2, 0x21});
        SetHotkey(s, 6, {2, 0x21});
    });
    TMainPanel panel(*f.platform, f.options());
    EXPECT_EQ(HotkeyOf(panel.settings(), 1), (Hotkey{2, 0x50}));
    EXPECT_EQ(HotkeyOf(panel.settings(), 6), (Hotkey{2, 0x21}));
    EXPECT_TRUE(panel.hotkeys().registered(6)) << "registered, though it has no text";
    EXPECT_EQ(TrayAction(panel, "擷取捲動視窗")->text(), "擷取捲動視窗");
    EXPECT_EQ(ToolbarAction(panel, "擷取活動視窗")->toolTip(), "擷取活動視窗 <Ctrl+P>");
}

// Pressing Print starts the full-screen capture (hotkey 5) with automatic saving. pending()
// already names it right after the press, and "shot#" with serial 1 gives shot1.png. A combination
// that no hotkey uses is refused by the desktop.
TEST(PanelHotkeys, APressedHotkeyRunsItsCaptureAndTheBusyRuleAnswersASecond) {
    HotkeyFixture f;
    const QString out = f.dir.path() + "/out";
    QDir().mkpath(out);
    f.writeSettings([&](auto& s) {
        s.CaptureDestination = 3;
        s.AutoOutputFolder = out + "/";
        s.FilenameTemplate = "shot#";
        s.AutoOutputFormat = 3;
        // Hotkeys 7 and 8 have no default, so they are given keys here for the busy checks below.
        s.HotkeyCtrl7 = 3; // Ctrl+Alt+M: the magnifier
        s.HotkeyCode7 = 0x4D;
        s.HotkeyCtrl8 = 3; // Ctrl+Alt+K: the colour picker
        s.HotkeyCode8 = 0x4B;
    });
    TMainPanel panel(*f.platform, f.options());
    ASSERT_TRUE(f.desktop.pressHotkey(0, 0x2C));
    EXPECT_EQ(panel.hotkeys().pending(), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out + "/shot1.png"); }, 5000));
    EXPECT_FALSE(f.desktop.pressHotkey(2, 0x41)) << "a combination nobody registered";

    // While the editor holds a capture, a hotkey brings the editor forward with the message:
    // a capture's, the magnifier's and the colour picker's alike.
    panel.SetDestination(0);
    // With destination 0, RunCapture opens the editor and returns only once the editor has closed.
    // The timer acts as the user. Once a dialog is visible, it presses hotkey 5, 7 or 8 once. It
    // then records and closes the box the panel answers with. Once a message is in hand, it closes
    // the editor.
    for (const int n : {5, 7, 8}) {
        SCOPED_TRACE(n);
        const Hotkey hotkey = HotkeyOf(panel.settings(), n);
        // The answers go by what is on the screen, not by turns: on a loaded machine the editor
        // may still be the window in front when the next answer is due.
        QString message;
        bool pressed = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->close();
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || !w->inherits("QDialog"))
                    continue;
                if (!pressed) {
                    pressed = true;
                    // If the desktop refuses the press, that text becomes the message: the
                    // expectation below then fails with it, and the editor is still closed so the
                    // loop goes on.
                    if (!f.desktop.pressHotkey(quint32(hotkey.mask), quint32(hotkey.key)))
                        message = QStringLiteral("the hotkey is not registered");
                } else if (!message.isEmpty()) {
                    w->close();
                }
            }
        });
        // The timer checks every 50 ms, acting on what is on screen at that moment.
        user.start(50);
        panel.RunCapture(CaptureMode::FullScreen);
        // The box must carry the busy message, and the panel must not stay busy once the editor
        // has closed.
        EXPECT_EQ(message, "在 Korvelant 編輯器關閉前無法進行螢幕擷取!");
        EXPECT_FALSE(panel.busy());
    }
}
