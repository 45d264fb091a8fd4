/*
 * Tests the settings parsing rules, the settings window's visibility rules, its confirmation
 * checks and hotkey handling, the autostart entry, and a settings change round-tripped through the
 * main panel. SettingsFixture points the XDG folders into a temporary directory and swaps every
 * host callback for a counter, so each test can see what the window asked its host to do. Dialogs
 * that open modally are answered by the handlers given to AnswerModals, which each test installs
 * before the call that opens them. Every test builds its own fixture, so no state is shared
 * between tests.
 */
#include "panel/forms/hotkey_win.h"
#include "panel/forms/settings_win.h"
#include "panel/main_panel.h"
#include "panel/settings_rules.h"
#include "platform/sim/sim_desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "modal_answers.h"

using namespace kvc;
using testing_support::AnswerModals;

namespace {

// The host holds references to settings and platform, so those members must stay declared above
// it; the desktop likewise comes before the platform it creates.
struct SettingsFixture {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform("settings-test");
    TProgramSettings settings{96};
    SettingsWinHost host{settings, *platform};
    // Counters for each host callback, read by the tests to check how often the window registered,
    // unregistered, saved, switched the destination or re-laid the panel buttons.
    int registered = 0, unregistered = 0, saved = 0, switchedToEditor = 0, laidOut = 0;

    SettingsFixture() {
        // With the XDG folders inside the temporary directory, autostart entries and config files
        // land there; the autostart test relies on the "config/autostart" path under it.
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (dir.path() + "/etc").toUtf8());
        host.programPath = "/opt/kvc/korvelant-capture";
        // The window is expected to ask for a report whenever it gives the hotkeys back.
        host.registerHotkeys = [this](bool report) {
            EXPECT_TRUE(report);
            ++registered;
        };
        host.unregisterHotkeys = [this] { ++unregistered; };
        // The pre-increment makes this always return true, so saving never fails in these tests.
        host.saveSettings = [this] { return ++saved > 0; };
        host.switchDestinationToEditor = [this] { ++switchedToEditor; };
        host.layoutPanelButtons = [this] { ++laidOut; };
    }
};

// A panel on a simulated desktop with its own folders.
struct PanelRig {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform;
    StartOptions options;
    explicit PanelRig(const char* name) {
        // A single 320x200 monitor is enough for a panel.
        desktop.monitors = {QRect(0, 0, 320, 200)};
        platform = desktop.createPlatform(name);
        // The program and config folders live in the temporary directory, so a second panel built
        // from the same options reads the file the first one wrote.
        options.programFolder = dir.path() + "/program";
        options.userConfigHome = dir.path() + "/config";
    }
};

} // namespace

// Each text goes through all four parsers. Non-numbers fall back to serial 1, quality 90, delay 0
// and the passed DPI of 96; surrounding spaces are ignored. Trace "900": serial 900, quality 90
// because 900 is above 100, delay cut to 600, DPI kept at 900. "-5" keeps a negative serial but
// gives delay 0 and DPI 96, and "6000" is too large a DPI, so it falls back to 96.
TEST(SettingsRules, TypedValuesAsStored) {
    struct Case {
        const char* text;
        int serial, quality, delay, dpi;
    };
    for (const Case& c : std::vector<Case>{
             {"abc", 1, 90, 0, 96},
             {"", 1, 90, 0, 96},
             {"5", 5, 90, 5, 96}, // quality below 10, DPI below 10
             {" 70 ", 70, 70, 70, 70},
             {"100", 100, 100, 100, 100},
             {"101", 101, 90, 101, 101},
             {"900", 900, 90, 600, 900}, // the delay is held to 0..600
             {"-5", -5, 90, 0, 96},
             {"6000", 6000, 90, 600, 96},
         }) {
        EXPECT_EQ(SerialFromText(c.text), c.serial) << c.text;
        EXPECT_EQ(JpegQualityFromText(c.text), c.quality) << c.text;
        EXPECT_EQ(DelayFromText(c.text), c.delay) << c.text;
        EXPECT_EQ(DpiFromText(c.text, 96), c.dpi) << c.text;
    }
    // Backslash, slash, star and whitespace-only templates are refused; colon, question mark,
    // dollar and hash are accepted.
    for (const auto& [text, valid] : std::vector<std::pair<const char*, bool>>{{"a\\b", false},
                                                                               {"*", false},
                                                                               {"x/y", false},
                                                                               {"   ", false},
                                                                               {"a:b?", true},
                                                                               {"$Y$M$D", true},
                                                                               {"shot#", true}})
        EXPECT_EQ(IsValidFilenameTemplate(text), valid) << text;
    // Out-of-range indices map into range: format 7 gives 3, GIF colour -1 gives 6. The two labels
    // are compared against Label15 in the next test.
    EXPECT_EQ(AutoOutputFormatInRange(7), 3);
    EXPECT_EQ(AutoGifColorInRange(-1), 6);
    EXPECT_EQ(FormatOptionLabel(1), "彩色 :");
    EXPECT_EQ(FormatOptionLabel(2), "品質 :");
}

TEST(SettingsWin, ShowsTheSettingsAndTheVisibilityRules) {
    SettingsFixture f;
    f.settings.FilenameTemplate = "$Y$M$D";
    f.settings.AutoOutputFormat = 1;
    f.settings.AutoSerial = 40000; // run past the arrows' range: kept as it is
    TSettingsWin w(f.host, false);
    w.show();
    // Building the window fills an empty template list with two CRLF-separated defaults.
    EXPECT_EQ(f.settings.TemplateList, "$Y-$M-$D_$H$N$S\r\n螢幕截圖#####\r\n")
        << "an empty list gets the two defaults";
    EXPECT_EQ(w.FilenameTemplate->count(), 2);
    // The template "$Y$M$D" has no '#', so the serial field is hidden; once a '#' is typed it
    // appears with its reset button. Resetting sets 1 and hides the button.
    EXPECT_FALSE(w.SNEdit->isVisible());
    w.FilenameTemplate->setEditText("$Y$M$D #");
    EXPECT_TRUE(w.SNEdit->isVisible());
    EXPECT_TRUE(w.SNReset->isVisible());
    w.SNReset->click();
    EXPECT_EQ(w.SNEdit->value(), 1);
    EXPECT_FALSE(w.SNReset->isVisible());

    // Format 1 shows the GIF list under the first label; index 2 swaps in the JPEG list with the
    // second label; index 0 hides the label entirely.
    EXPECT_TRUE(w.GifQualityList->isVisible());
    EXPECT_EQ(w.Label15->text(), "彩色 :");
    w.OutputFormat->setCurrentIndex(2);
    EXPECT_TRUE(w.JpegQualityList->isVisible());
    EXPECT_FALSE(w.GifQualityList->isVisible());
    EXPECT_EQ(w.Label15->text(), "品質 :");
    w.OutputFormat->setCurrentIndex(0);
    EXPECT_FALSE(w.Label15->isVisible());
    EXPECT_FALSE(w.DPIValue->isVisible());
    // Index 1 of the DPI list (not the screen DPI, as the confirmation test shows) reveals the
    // field for a typed value.
    w.DPIList->setCurrentIndex(1);
    EXPECT_TRUE(w.DPIValue->isVisible());

    // KeyS is indexed from 0 for hotkey 1. An assigned key shows in bold, and an unassigned one
    // shows the placeholder in normal weight.
    EXPECT_EQ(w.KeyS[0]->text(), "Shift+Print");
    EXPECT_TRUE(w.KeyS[0]->font().bold());
    EXPECT_EQ(w.KeyS[6]->text(), "(無)");
    EXPECT_FALSE(w.KeyS[6]->font().bold());
}

TEST(SettingsWin, ConfirmationChecksAndStores) {
    struct Case {
        const char* what;
        std::function<void(TSettingsWin&, const QString& root)> edit;
        std::vector<const char*> messages;  // shown by the confirmation, in order ("@": root)
        QMessageBox::StandardButton answer; // to the first
        bool accepted;
        std::function<void(const SettingsFixture&, TSettingsWin&, const QString& root)> check;
    };
    const std::vector<Case> cases = {
        {"template with a backslash",
         [](auto& w, auto&) { w.FilenameTemplate->setEditText("a\\b"); },
         {"名稱模版是空的或無效的!"},
         QMessageBox::Ok,
         false,
         [](auto& f, auto& w, auto&) {
             // A refused template leaves the stored default, saves nothing and keeps the dialog
             // open, with focus back on the field when the window is active.
             EXPECT_EQ(f.settings.FilenameTemplate, "$Y-$M-$D_$H$N$S");
             EXPECT_EQ(f.saved, 0);
             EXPECT_TRUE(w.FilenameTemplate->hasFocus() || !w.isActiveWindow());
         }},
        {"template of a star",
         [](auto& w, auto&) { w.FilenameTemplate->setEditText("*"); },
         {"名稱模版是空的或無效的!"},
         QMessageBox::Ok,
         false,
         nullptr},
        {"template with : and ?",
         [](auto& w, auto&) { w.FilenameTemplate->setEditText("  a:b? "); },
         {},
         QMessageBox::Ok,
         true,
         [](auto& f, auto&, auto&) {
             // Surrounding spaces are trimmed before storing, and the accepted dialog saves once.
             EXPECT_EQ(f.settings.FilenameTemplate, "a:b?");
             EXPECT_EQ(f.saved, 1);
         }},
        {"missing folder created",
         [](auto& w, const QString& root) { w.OutputFolder->setText(root + "/caps/deep"); },
         {"輸出資料夾 \"@/caps/deep\" 不存在。\n\n你要建立它嗎？"},
         QMessageBox::Ok,
         true,
         [](auto& f, auto&, const QString& root) {
             // Accepting creates the whole missing path, and the stored folder gains a trailing
             // slash.
             EXPECT_TRUE(QFileInfo(root + "/caps/deep").isDir());
             EXPECT_EQ(f.settings.AutoOutputFolder, root + "/caps/deep/");
         }},
        {"missing folder not wanted",
         [](auto& w, const QString& root) { w.OutputFolder->setText(root + "/caps"); },
         {"輸出資料夾 \"@/caps\" 不存在。\n\n你要建立它嗎？"},
         QMessageBox::Cancel,
         false,
         [](auto& f, auto&, const QString& root) {
             // Answering Cancel creates nothing and stores no folder; the dialog stays open.
             EXPECT_FALSE(QFileInfo::exists(root + "/caps"));
             EXPECT_EQ(f.settings.AutoOutputFolder, "");
         }},
        {"folder that cannot be made",
         [](auto& w, const QString& root) {
             // A plain file where a parent folder should be makes creation fail, so a second
             // message follows; it gets Ok, as only the first message takes the case's answer.
             QFile file(root + "/plain");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             w.OutputFolder->setText(root + "/plain/caps");
         },
         {"輸出資料夾 \"@/plain/caps\" 不存在。\n\n你要建立它嗎？", "建立資料夾失敗!"},
         QMessageBox::Ok,
         false,
         nullptr},
        {"numbers typed",
         [](auto& w, auto&) {
             // Quality 5 falls back to 90 and "abc" as DPI falls back to 96, as in the parser
             // table. The hotkeys are untouched, so nothing is registered.
             w.JpegQualityList->setEditText("5");
             w.DPIList->setCurrentIndex(1);
             w.DPIValue->setEditText("abc");
             w.DelayBeforeCapture->setValue(12);
             w.MagnifierSize->setCurrentIndex(3);
             w.CloseButtonList->setCurrentIndex(1);
         },
         {},
         QMessageBox::Ok,
         true,
         [](auto& f, auto&, auto&) {
             EXPECT_EQ(f.settings.AutoJPEGQuality, 90);
             EXPECT_FALSE(f.settings.UseScreenDPI);
             EXPECT_EQ(f.settings.DPI, 96);
             EXPECT_EQ(f.settings.DelayBeforeCapture, 12);
             EXPECT_EQ(f.settings.MagnifierSize, 3);
             EXPECT_TRUE(f.settings.CloseButtonOnly);
             EXPECT_EQ(f.registered, 0) << "hotkeys untouched";
             // Nothing edited here asks for the panel buttons to be laid out again, unlike the
             // picker option in the next case.
             EXPECT_EQ(f.laidOut, 0);
         }},
        {"folder cleared while saving automatically",
         [](auto& w, auto&) {
             // Every case starts with destination 3, the automatic save. An empty folder then
             // raises no message: the window switches the destination to the editor instead. The
             // picker change re-lays the buttons once.
             w.OutputFolder->clear();
             w.ChkIncludePicker->setChecked(true);
         },
         {},
         QMessageBox::Ok,
         true,
         [](auto& f, auto&, auto&) {
             EXPECT_EQ(f.switchedToEditor, 1);
             EXPECT_TRUE(f.settings.IncludePicker);
             EXPECT_EQ(f.laidOut, 1);
         }},
    };
    for (const Case& c : cases) {
        SettingsFixture f;
        f.settings.CaptureDestination = 3;
        TSettingsWin w(f.host, false);
        w.show();
        c.edit(w, f.dir.path());
        // One step per expected message records its text and clicks the chosen button; the final
        // catch-all step records an unexpected window and closes it, so a surprise dialog cannot
        // hang the test.
        QStringList shown, expected;
        std::vector<std::function<void(QWidget*)>> steps;
        for (const char* m : c.messages) {
            // "@" in the expected texts stands for the temporary root.
            expected << QString::fromUtf8(m).replace("@", f.dir.path());
            const auto button = steps.empty() ? c.answer : QMessageBox::Ok;
            steps.push_back([&shown, button](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                shown << message->text();
                message->button(button)->click();
            });
        }
        steps.push_back([&shown](QWidget* other) { // anything more is unexpected
            shown << "unexpected window";
            other->close();
        });
        // The handlers must be in place before BntOKClick shows its message boxes modally; they
        // are deleted once the confirmation has returned.
        QObject* answer = AnswerModals(std::move(steps));
        w.BntOKClick();
        EXPECT_EQ(shown, expected) << c.what;
        delete answer;
        // The dialog counts as accepted only when every check in the confirmation passed.
        EXPECT_EQ(w.result() == QDialog::Accepted, c.accepted) << c.what;
        if (c.check)
            c.check(f, w, f.dir.path());
    }
}

// Numbers typed into the lists that also take any number are what was typed, never an entry of
// the list that starts the same way.
TEST(SettingsWin, NumbersTypedAreNotCompletedToTheListsEntries) {
    SettingsFixture f;
    f.settings.AutoOutputFormat = 2; // JPEG: its quality list shows
    TSettingsWin w(f.host, false);
    w.show();
    // The keystrokes below need the window active so the focused field receives them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.DPIList->setCurrentIndex(1);
    for (const auto& [box, typed] : {std::pair{w.JpegQualityList, "5"}, {w.DPIValue, "15"}}) {
        SCOPED_TRACE(typed);
        box->setFocus();
        // Selecting everything first makes the typed digits replace the current value instead of
        // adding to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        EXPECT_EQ(box->currentText(), QString::fromLatin1(typed));
    }
}

TEST(SettingsWin, TheWindowKeepsItsSize) {
    SettingsFixture f;
    TSettingsWin win(f.host, false);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(win.minimumSize(), win.maximumSize()) << "a dialog border: no resizing";
    EXPECT_GE(win.width(), 723);
    EXPECT_GE(win.height(), 515);
}

TEST(SettingsWin, TheTemplateListKeepsItsLinesWhenItsDialogIsCancelled) {
    SettingsFixture f;
    f.settings.TemplateList = QStringLiteral("first#\r\n");
    TSettingsWin win(f.host, false);
    // Add a line through the input box, then cancel the list: nothing of it stays.
    AnswerModals({[](QWidget* w) {
                      QTimer::singleShot(0, w, [w] {
                          for (QPushButton* b : w->findChildren<QPushButton*>())
                              if (b->text() == QString::fromUtf8("加入"))
                                  b->click();
                      });
                  },
                  [](QWidget* w) {
                      QTest::keyClicks(w->focusWidget(), "added##");
                      QTest::keyClick(w->focusWidget(), Qt::Key_Return);
                  },
                  [](QWidget* w) {
                      for (QPushButton* b : w->findChildren<QPushButton*>())
                          if (b->text() == QString::fromUtf8("取消"))
                              b->click();
                  }});
    win.BntTemplateList->click();
    // Cancelling the list dialog leaves the stored list exactly as it was before.
    EXPECT_EQ(f.settings.TemplateList, QStringLiteral("first#\r\n"));
}

TEST(SettingsWin, TheHotkeyReportComesAfterTheWindowHasGone) {
    SettingsFixture f;
    bool windowShownAtTheReport = true;
    TSettingsWin* open = nullptr;
    // Records whether the settings window was still visible when the hotkeys were given back with
    // a report.
    f.host.registerHotkeys = [&](bool) { windowShownAtTheReport = open && open->isVisible(); };
    TSettingsWin win(f.host, false);
    open = &win;
    // A hotkey field clicked lets the hotkeys go; Cancel then takes them back.
    AnswerModals({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
                  [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    // The click is queued so it runs inside exec's event loop. Both handlers reject whatever
    // dialog they receive, so the window ends cancelled.
    QTimer::singleShot(0, &win, [&win] { win.KeySClick(1); });
    win.exec();
    EXPECT_FALSE(windowShownAtTheReport) << "a report would open beneath the settings window";
}

TEST(SettingsWin, HotkeysAreGivenBackWhenTheWindowCloses) {
    // The hotkey dialog used, then the window cancelled: the unchanged hotkeys come back.
    {
        SettingsFixture f;
        TSettingsWin w(f.host, false);
        w.show();
        AnswerModals({[](QWidget* d) {
            auto* dialog = qobject_cast<THotkeyWin*>(d);
            QTest::keyClick(dialog->KeyEdit, Qt::Key_K, Qt::ControlModifier);
            dialog->BntCancel->click();
        }});
        // Clicking a hotkey field unregisters the hotkeys once. hotkeyCopies is indexed from 0,
        // while KeySClick and HotkeyOf count from 1, so copy 2 is hotkey 3.
        w.KeySClick(3);
        EXPECT_EQ(f.unregistered, 1);
        EXPECT_EQ(w.hotkeyCopies()[2], (Hotkey{2, 0x2C})) << "cancelled: the copy is unchanged";
        // Rejecting the window registers the hotkeys once and leaves the stored hotkey as it was.
        w.reject();
        EXPECT_EQ(f.registered, 1);
        EXPECT_EQ(HotkeyOf(f.settings, 3), (Hotkey{2, 0x2C}));
    }
    // A new combination accepted and confirmed reaches the settings.
    {
        SettingsFixture f;
        TSettingsWin w(f.host, false);
        w.show();
        AnswerModals({[](QWidget* d) {
            auto* dialog = qobject_cast<THotkeyWin*>(d);
            QTest::keyClick(dialog->KeyEdit, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
            dialog->BntOK->click();
        }});
        // The accepted combination shows in the field in bold, and OK stores it, registers once
        // and saves once.
        w.KeySClick(7);
        EXPECT_EQ(w.KeyS[6]->text(), "Ctrl+Alt+M");
        EXPECT_TRUE(w.KeyS[6]->font().bold());
        w.BntOKClick();
        EXPECT_EQ(HotkeyOf(f.settings, 7), (Hotkey{3, 0x4D}));
        EXPECT_EQ(f.registered, 1);
        EXPECT_EQ(f.saved, 1);
    }
    // Untouched hotkeys: nothing to register again.
    {
        SettingsFixture f;
        TSettingsWin w(f.host, false);
        // With no hotkey field used, nothing was unregistered, so OK registers nothing.
        w.BntOKClick();
        EXPECT_EQ(f.registered, 0);
    }
}

TEST(SettingsWin, StartWithTheDesktopWritesAndRemovesTheAutostartEntry) {
    SettingsFixture f;
    const QString entry = f.dir.path() + "/config/autostart/Korvelant Capture.desktop";
    {
        TSettingsWin w(f.host, false);
        EXPECT_FALSE(w.RunWhenWinStarts->isChecked());
        // Checking the box makes OK write an autostart entry through the simulated desktop: the
        // program path, "-Silent" and a display name.
        w.RunWhenWinStarts->setChecked(true);
        w.BntOKClick();
    }
    ASSERT_EQ(f.desktop.shortcuts.count(entry), 1u);
    EXPECT_EQ(f.desktop.shortcuts[entry],
              (QStringList{"/opt/kvc/korvelant-capture", "-Silent", "Korvelant Capture"}));
    // The simulated desktop keeps the entry in memory; put a file where the real one goes.
    QDir().mkpath(QFileInfo(entry).path());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    {
        // The box reads as checked because the entry file exists; unchecking it and pressing OK
        // deletes the file.
        TSettingsWin w(f.host, false);
        EXPECT_TRUE(w.RunWhenWinStarts->isChecked());
        w.RunWhenWinStarts->setChecked(false);
        w.BntOKClick();
    }
    EXPECT_FALSE(QFile::exists(entry));
}

TEST(SettingsWin, AValueChangedThroughThePanelIsInTheFileAndReadBack) {
    PanelRig rig("settings-panel");
    {
        // F12 opens the settings window, which the handler edits and confirms. The scope ends the
        // panel before a second panel reads the saved file back.
        TMainPanel panel(*rig.platform, rig.options);
        AnswerModals({[](QWidget* w) {
            auto* settings = qobject_cast<TSettingsWin*>(w);
            settings->FilenameTemplate->setEditText("capture-#");
            settings->ChkAudioNotification->setChecked(false);
            settings->BntOK->click();
        }});
        QTest::keyClick(&panel, Qt::Key_F12);
        EXPECT_FALSE(panel.busy());
    }
    TMainPanel again(*rig.platform, rig.options);
    EXPECT_EQ(again.settings().FilenameTemplate, "capture-#");
    EXPECT_FALSE(again.settings().AudioNotification);
}

TEST(SettingsWin, ChoosingAutomaticSaveWithoutAFolderOpensTheSettingsAtTheFolder) {
    PanelRig rig("settings-autosave");
    const QTemporaryDir& dir = rig.dir;
    TMainPanel panel(*rig.platform, rig.options);
    QString message;
    bool folderFocused = false;
    // The first handler takes the message about the missing folder. The second waits up to 2000 ms
    // for focus to reach the folder field, then fills it in and confirms.
    AnswerModals({[&](QWidget* w) {
                      message = qobject_cast<QMessageBox*>(w)->text();
                      w->close();
                  },
                  [&](QWidget* w) {
                      auto* settings = qobject_cast<TSettingsWin*>(w);
                      folderFocused =
                          QTest::qWaitFor([&] { return settings->OutputFolder->hasFocus(); }, 2000);
                      settings->OutputFolder->setText(dir.path());
                      settings->BntOK->click();
                  }});
    QAction* toAutoSave = nullptr;
    // The same checkable action text also exists under the tray menu; the search keeps the one
    // outside it.
    for (QAction* a : panel.findChildren<QAction*>())
        if (a->text() == "到檔案 (自動儲存)" && a->isCheckable() &&
            a->parent() != static_cast<QObject*>(panel.trayMenu()))
            toAutoSave = a;
    ASSERT_NE(toAutoSave, nullptr);
    toAutoSave->trigger();
    EXPECT_EQ(message,
              "用於“自動儲存”的輸出資料夾未指定或無效。\n\n請首先在“設定”中指定一個有效的輸出"
              "資料夾。");
    EXPECT_TRUE(folderFocused);
    // After the folder is supplied, the automatic-save destination (3) is kept, and the folder is
    // stored with a trailing slash.
    EXPECT_EQ(panel.settings().CaptureDestination, 3);
    EXPECT_EQ(panel.settings().AutoOutputFolder, dir.path() + "/");
}

// The output-folder button: a folder dialog with its title and text; the chosen folder goes into
// the field with a trailing separator.
TEST(SettingsWin, TheOutputFolderDialogHasItsTitleAndText) {
    SettingsFixture f;
    QTemporaryDir dir;
    TSettingsWin win(f.host, false);
    QString title, text;
    AnswerModals({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        text = dialog->labelText(QFileDialog::FileName);
        // With no file name typed, the Open button accepts the folder the dialog is showing.
        dialog->setDirectory(dir.path());
        // "Choose" with no name typed takes the folder shown.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    }});
    win.BntOutputFolder->click();
    EXPECT_EQ(title, QString::fromUtf8("選取資料夾"));
    EXPECT_EQ(text, QString::fromUtf8("輸出資料夾"));
    // The chosen folder goes into the field as an absolute path with a trailing slash.
    EXPECT_EQ(win.OutputFolder->text(), QDir(dir.path()).absolutePath() + '/');
}

// A desktop that lets no program take global keys (Wayland): the fields cannot be changed and
// the window says where the keys are bound instead, with the command to bind them to.
TEST(SettingsWin, WithoutGlobalKeysTheWindowShowsHowToBindTheCommands) {
    SettingsFixture f;
    {
        TSettingsWin win(f.host, false);
        // While the platform offers global hotkeys, no note is added.
        EXPECT_EQ(win.findChild<QLabel*>("DesktopShortcutsNote"), nullptr);
    }
    // Clearing the platform's hotkeys makes the next window build the note and disable every KeyS
    // label, found here by object name from 1 to kHotkeyCount.
    f.platform->hotkeys.reset();
    TSettingsWin win(f.host, false);
    win.show();
    const auto* note = win.findChild<QLabel*>("DesktopShortcutsNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("korvelant-capture capture rect"));
    for (int n = 1; n <= kHotkeyCount; ++n)
        EXPECT_FALSE(win.findChild<QLabel*>(QStringLiteral("KeyS%1").arg(n))->isEnabled()) << n;
    // The window must be tall enough to hold the note's bottom edge.
    EXPECT_GE(win.height(), note->geometry().bottom()) << "the note fits in the window";
}
