/*
 * Tests where settings live and how they are loaded, repaired and saved. ChooseSettingsFolder
 * picks the folder, and LoadSettings reads kvc.db from it or falls back to a copy in the program
 * folder. RepairSettings replaces out-of-range values, and SaveSettings writes the bytes of
 * WriteComponent. Each case works in its own temporary directory, with a program folder made up
 * front and a config path left absent.
 */
#include "base/settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

// Creates missing parent folders first; a failed ASSERT here only returns from this helper, not
// from the calling test.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// An empty array when the file cannot be opened.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Settings built with 96, changed by the caller, then serialised.
QByteArray StreamWith(std::function<void(TProgramSettings&)> change) {
    TProgramSettings s(96);
    change(s);
    return WriteComponent(s);
}

// The config path is never created here, so each case decides whether it exists or is even a file.
struct Folders {
    QTemporaryDir root;
    QString program() const { return root.path() + "/program/"; }
    QString config() const { return root.path() + "/config"; }
    Folders() { QDir().mkpath(program()); }
};

} // namespace

// Without Portable.db the folder is a fixed two-level subfolder of the config path, made with its
// parents; with Portable.db it is the program folder. An explicit third argument wins over both
// and gets a trailing slash. When a file sits at the config path and the per-user folder cannot be
// made, the program folder is used.
TEST(ChooseSettingsFolder, PicksPortableUserOrOverride) {
    {
        Folders f;
        const SettingsFolders chosen = ChooseSettingsFolder(f.program(), f.config());
        EXPECT_EQ(chosen.settingsFolder, f.config() + "/Korvelant/KVC/");
        EXPECT_TRUE(QFileInfo(chosen.settingsFolder).isDir()) << "created with its parents";
        EXPECT_EQ(chosen.programFolder, f.program());
    }
    {
        Folders f;
        WriteBytes(f.program() + "Portable.db", "");
        EXPECT_EQ(ChooseSettingsFolder(f.program(), f.config()).settingsFolder, f.program());
    }
    {
        Folders f;
        WriteBytes(f.program() + "Portable.db", "");
        const QString dir = f.root.path() + "/custom/deep";
        EXPECT_EQ(ChooseSettingsFolder(f.program(), f.config(), dir).settingsFolder, dir + "/");
        EXPECT_TRUE(QFileInfo(dir).isDir());
    }
    {
        Folders f;
        WriteBytes(f.config(), "a file where the folder should be");
        EXPECT_EQ(ChooseSettingsFolder(f.program(), f.config()).settingsFolder, f.program())
            << "falls back to the program folder when the per-user one cannot be made";
    }
}

TEST(LoadSettings, ReadsTheRightFileOrDefaults) {
    const QByteArray skin4 = StreamWith([](auto& s) { s.SkinNO = 4; });
    const QByteArray skin1 = StreamWith([](auto& s) { s.SkinNO = 1; });
    struct Case {
        const char* what;
        // The empty-file case uses QByteArray(""), which is empty but not null, so it still writes
        // a zero-byte file.
        QByteArray settingsFile; // null = absent
        QByteArray programCopy;  // null = absent
        int expectedSkin;
    };
    // The program-folder copy is read only when the settings folder has no kvc.db; a file that
    // exists but is garbage or empty gives defaults, whose skin the repair turns into 2.
    const std::vector<Case> cases = {
        {"no file anywhere: default skin repaired to 2", {}, {}, 2},
        {"settings folder file", skin4, {}, 4},
        {"program-folder copy when the folder has none", {}, skin1, 1},
        {"settings folder wins over the copy", skin4, skin1, 4},
        {"unreadable file never falls back to the copy", "garbage", skin1, 2},
        {"empty file gives defaults", QByteArray(""), skin1, 2},
    };
    for (const Case& c : cases) {
        Folders f;
        SettingsFolders folders{f.program(), f.root.path() + "/settings/"};
        QDir().mkpath(folders.settingsFolder);
        if (!c.settingsFile.isNull())
            WriteBytes(folders.settingsFolder + "kvc.db", c.settingsFile);
        if (!c.programCopy.isNull())
            WriteBytes(folders.programFolder + "kvc.db", c.programCopy);
        EXPECT_EQ(LoadSettings(folders, 96).SkinNO, c.expectedSkin) << c.what;
    }
}

// Loading a truncated file leaves its bytes untouched, and the next save replaces them with
// exactly the WriteComponent output, so the stored file is the bare stream.
TEST(LoadSettings, BadFileIsLeftAloneUntilTheNextSave) {
    Folders f;
    SettingsFolders folders{f.program(), f.program()};
    const QByteArray broken = StreamWith([](auto& s) { s.SkinNO = 3; }).left(100);
    WriteBytes(folders.settingsFolder + "kvc.db", broken);
    TProgramSettings s = LoadSettings(folders, 96);
    EXPECT_EQ(s.SkinNO, 2);
    EXPECT_EQ(ReadBytes(folders.settingsFolder + "kvc.db"), broken);
    ASSERT_TRUE(SaveSettings(s, folders));
    EXPECT_EQ(ReadBytes(folders.settingsFolder + "kvc.db"), WriteComponent(s));
}

// Values outside their range fall back to a fixed default while boundary values are kept. Skin 0
// and 5 become 2 but 4 stays, delay 601 becomes 0 but 600 stays, and JPEG quality 20 becomes 90
// but 30 stays. DPI 9 or 5001 becomes 144, the DPI given here.
TEST(RepairSettings, ReplacesValuesOutsideTheirRange) {
    struct Case {
        const char* what;
        std::function<void(TProgramSettings&)> set;
        std::function<bool(const TProgramSettings&)> check;
    };
    const std::vector<Case> cases = {
        {"skin 0", [](auto& s) { s.SkinNO = 0; }, [](auto& s) { return s.SkinNO == 2; }},
        {"skin 5", [](auto& s) { s.SkinNO = 5; }, [](auto& s) { return s.SkinNO == 2; }},
        {"skin 4 kept", [](auto& s) { s.SkinNO = 4; }, [](auto& s) { return s.SkinNO == 4; }},
        {"destination 5", [](auto& s) { s.CaptureDestination = 5; },
         [](auto& s) { return s.CaptureDestination == 0; }},
        {"destination 4 kept", [](auto& s) { s.CaptureDestination = 4; },
         [](auto& s) { return s.CaptureDestination == 4; }},
        {"delay 601", [](auto& s) { s.DelayBeforeCapture = 601; },
         [](auto& s) { return s.DelayBeforeCapture == 0; }},
        {"delay 600 kept", [](auto& s) { s.DelayBeforeCapture = 600; },
         [](auto& s) { return s.DelayBeforeCapture == 600; }},
        {"blank template", [](auto& s) { s.FilenameTemplate = "   "; },
         [](auto& s) { return s.FilenameTemplate == "$Y-$M-$D_$H$N$S"; }},
        {"format 6", [](auto& s) { s.AutoOutputFormat = 6; },
         [](auto& s) { return s.AutoOutputFormat == 3; }},
        {"JPEG quality 20", [](auto& s) { s.AutoJPEGQuality = 20; },
         [](auto& s) { return s.AutoJPEGQuality == 90; }},
        {"JPEG quality 30 kept", [](auto& s) { s.AutoJPEGQuality = 30; },
         [](auto& s) { return s.AutoJPEGQuality == 30; }},
        {"GIF colours -1", [](auto& s) { s.AutoGIFColor = -1; },
         [](auto& s) { return s.AutoGIFColor == 6; }},
        {"magnifier size 10", [](auto& s) { s.MagnifierSize = 10; },
         [](auto& s) { return s.MagnifierSize == 9; }},
        {"magnifier shape 3", [](auto& s) { s.MagnifierShape = 3; },
         [](auto& s) { return s.MagnifierShape == 2; }},
        {"magnifier ratio 4", [](auto& s) { s.MagnifierRatio = 4; },
         [](auto& s) { return s.MagnifierRatio == 1; }},
        {"DPI 5001", [](auto& s) { s.DPI = 5001; }, [](auto& s) { return s.DPI == 144; }},
        {"DPI 9", [](auto& s) { s.DPI = 9; }, [](auto& s) { return s.DPI == 144; }},
        {"shadow size 500", [](auto& s) { s.DropShadowSize = 500; },
         [](auto& s) { return s.DropShadowSize == 3; }},
        {"shadow blur 0", [](auto& s) { s.DropShadowBlur = 0; },
         [](auto& s) { return s.DropShadowBlur == 3; }},
        {"shadow blur 10 kept", [](auto& s) { s.DropShadowBlur = 10; },
         [](auto& s) { return s.DropShadowBlur == 10; }},
        {"serial -4", [](auto& s) { s.AutoSerial = -4; },
         [](auto& s) { return s.AutoSerial == 1; }},
    };
    for (const Case& c : cases) {
        TProgramSettings s(144);
        // A valid starting skin, so only the case's own property can be changed by the repair.
        s.SkinNO = 1;
        c.set(s);
        RepairSettings(s, false, 144);
        EXPECT_TRUE(c.check(s)) << c.what;
    }
    TProgramSettings old;
    // With the second argument true, the default's invalid skin becomes 3 instead of 2.
    RepairSettings(old, true, 96);
    EXPECT_EQ(old.SkinNO, 3) << "old systems get skin 3";
}

TEST(SaveSettings, WritesAtomicallyAndSurvivesFailures) {
    Folders f;
    SettingsFolders folders{f.program(), f.program()};
    TProgramSettings s(96);
    s.AutoOutputFolder = QStringLiteral("/home/使用者/截圖");
    // The path holds CJK text, so the round trip also covers non-ASCII text in the stored file.
    ASSERT_TRUE(SaveSettings(s, folders));
    EXPECT_EQ(LoadSettings(folders, 96).AutoOutputFolder, s.AutoOutputFolder);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folders.settingsFolder).entryList(QDir::Files), QStringList{"kvc.db"});

    // A folder that does not exist: the write fails, nothing crashes, values stay in memory.
    SettingsFolders missing{f.program(), f.root.path() + "/no/such/folder/"};
    EXPECT_FALSE(SaveSettings(s, missing));
    EXPECT_EQ(s.AutoOutputFolder, QStringLiteral("/home/使用者/截圖"));

    // A read-only settings file is respected and left as it was.
    const QString path = folders.settingsFolder + "kvc.db";
    const QByteArray before = ReadBytes(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // A changed value, so identical bytes afterwards prove nothing was written.
    s.SkinNO = 4;
    EXPECT_FALSE(SaveSettings(s, folders));
    EXPECT_EQ(ReadBytes(path), before);
}
