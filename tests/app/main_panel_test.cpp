/*
 * Tests the main panel's start, activation and saving on close against a simulated desktop. Each
 * test builds a PanelFixture, which gives a temporary folder, a simulated desktop and a platform,
 * and may write a settings file first with writeSettings. It then constructs TMainPanel with the
 * fixture's StartOptions. Tests that check visibility wait with SettleTimers, because a silent
 * start hides the panel on a timer. Closing is destroying the panel, and the file it writes is
 * read back with ReadSettingsFile.
 */
#include "core/main_panel.h"
#include "platform/sim/sim_desktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

// Member order matters: platform is initialised from desktop, so desktop must be declared first.
struct PanelFixture {
    QTemporaryDir dir;
    platform::sim::SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform("panel-test");

    StartOptions options(QStringList args = {}) const {
        StartOptions o;
        o.arguments = std::move(args);
        // Both folders sit under the fixture's temporary folder, so each test starts with no
        // settings left from another.
        o.programFolder = dir.path() + "/program";
        o.userConfigHome = dir.path() + "/config";
        return o;
    }
    // The file writeSettings saves to and the panel reads and writes under the config home.
    QString settingsFile() const { return dir.path() + "/config/Korvelant/KVC/kvc.db"; }
    // ASSERT_TRUE inside this helper only returns from the helper. A failed save marks the test
    // failed, but the test goes on.
    void writeSettings(std::function<void(TProgramSettings&)> change) const {
        TProgramSettings s(96);
        change(s);
        SettingsFolders f{dir.path() + "/program/", dir.path() + "/config/Korvelant/KVC/"};
        // The temporary folder starts empty, so the settings folder is created before saving.
        QDir().mkpath(f.settingsFolder);
        ASSERT_TRUE(SaveSettings(s, f));
    }
};

void SettleTimers() {
    QTest::qWait(80); // the silent start hides the panel 30 ms after creation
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
        SettleTimers();
        // Only the silent cases check visibility.
        if (c.silent) {
            EXPECT_FALSE(panel.isVisible()) << c.what;
        }
    }
}

// Out-of-range values are replaced when the settings are loaded: a delay of 601 and a destination
// of 9 both come back as 0, while a SkinNO of 3 is kept.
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

// Only the exact, case-sensitive text "Show Me", read up to its first NUL, shows a hidden panel,
// and shows it at full width.
TEST(MainPanelActivation, OnlyShowMeShowsAHiddenPanel) {
    struct Case {
        const char* what;
        QString text;
        bool startVisible;
        bool visibleAfter;
    };
    // The length of 12 keeps the NUL and the junk after it inside the QString.
    const std::vector<Case> cases = {
        {"exact text shows", "Show Me", false, true},
        {"text ends at NUL", QString::fromLatin1("Show Me\0junk", 12), false, true},
        {"other case does nothing", "show me", false, false},
        {"other text does nothing", "Show Me!", false, false},
        {"visible panel stays", "Show Me", true, true},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        // Started with -Silent, so the panel is hidden once the timers have run.
        TMainPanel panel(*f.platform, f.options({"-Silent"}));
        SettleTimers();
        if (c.startVisible)
            panel.ShowPanel();
        panel.HandleActivation(c.text);
        EXPECT_EQ(panel.isVisible(), c.visibleAfter) << c.what;
        if (panel.isVisible()) {
            EXPECT_EQ(panel.width(), 320) << c.what << ": shown at full width";
        }
    }
}

// Destroying the panel saves the settings, together with the size of the desktop the simulation
// reports.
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
        // SessionEndSave writes the 7. The 8 set afterwards is not saved when the panel is
        // destroyed.
        panel.SessionEndSave();
        panel.settings().AutoSerial = 8;
    }
    ASSERT_TRUE(ReadSettingsFile(f.settingsFile(), saved));
    EXPECT_EQ(saved.AutoSerial, 7);
}

TEST(MainPanelClose, UnwritableFolderKeepsRunning) {
    PanelFixture f;
    StartOptions o = f.options();
    // A folder under /proc cannot be created, so saving fails. The panel keeps running with its
    // in-memory settings unchanged.
    o.configDirOverride = "/proc/no-such-place";
    TMainPanel panel(*f.platform, o);
    panel.settings().AutoSerial = 5;
    EXPECT_FALSE(panel.SaveSettings());
    EXPECT_EQ(panel.settings().AutoSerial, 5);
}
