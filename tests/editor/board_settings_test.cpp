/*
 * Checks that board settings load and save through a settings folder and a program folder. With no
 * file the defaults come back, a saved object reads back equal, and the write leaves only the
 * final file. A damaged file falls back to the defaults, and the program-folder copy is read when
 * the settings folder has none. A second test writes a stream naming one property to show that the
 * rest keep their defaults. FoldersIn gives each test two empty folders under its own temporary
 * directory.
 */
#include "editor/board/board_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

namespace {
// Both paths end in a slash because the tests join file names to them by plain concatenation;
// mkpath creates the folders so that load and save find them in place.
SettingsFolders FoldersIn(const QTemporaryDir& dir) {
    SettingsFolders f{dir.path() + "/program/", dir.path() + "/settings/"};
    QDir().mkpath(f.programFolder);
    QDir().mkpath(f.settingsFolder);
    return f;
}
} // namespace

TEST(BoardSettings, DefaultsRoundTripAndFallbacks) {
    QTemporaryDir dir;
    const SettingsFolders f = FoldersIn(dir);
    // Nothing has been written yet, so this takes the no-file path.
    const TTextBoardSettings defaults = LoadBoardSettings(f);
    EXPECT_EQ(defaults, TTextBoardSettings()) << "no file: the defaults";
    EXPECT_EQ(defaults.TextShadowValue, "2,2,3,80");
    EXPECT_EQ(defaults.MarkerColor, 0x00FFFF) << "yellow";
    EXPECT_EQ(defaults.TextFontName, "Arial");

    TTextBoardSettings changed;
    changed.FreeHandColor = clBlue;
    changed.TextAlign = 7;
    // A font name with non-ASCII characters checks that the text survives the round trip
    // unchanged.
    changed.TextFontName = QStringLiteral("Noto Sans CJK TC 粗");
    ASSERT_TRUE(SaveBoardSettings(changed, f));
    EXPECT_EQ(LoadBoardSettings(f), changed);
    // A temporary file left behind by the write would show up here as a second entry.
    EXPECT_EQ(QDir(f.settingsFolder).entryList(QDir::Files), QStringList{"TBSettings.db"})
        << "written through a temporary file that is gone";

    // A damaged file gives the defaults; the program-folder copy is read only when the
    // settings folder has none.
    QFile damaged(f.settingsFolder + "TBSettings.db");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A short header followed by junk gives a file that exists but cannot be read as settings.
    damaged.write("TPF0\x12garbage");
    damaged.close();
    EXPECT_EQ(LoadBoardSettings(f), TTextBoardSettings());
    QFile::remove(f.settingsFolder + "TBSettings.db");
    // With both folders set to the program folder the copy lands there, while the real settings
    // folder stays empty, so the next load must fall back to it.
    ASSERT_TRUE(SaveBoardSettings(changed, SettingsFolders{f.programFolder, f.programFolder}));
    EXPECT_EQ(LoadBoardSettings(f), changed);
}

TEST(BoardSettings, AnOlderFileSuppliesWhatItHas) {
    // A file that names only some properties keeps the defaults of the others.
    class Partial final : public StreamableObject {
    public:
        // The only value the partial stream carries; the test then expects 9 back in RectWeight.
        qint32 weight = 9;
        // Reports the same stream class name as the real settings so that the loader accepts the
        // stream.
        QByteArray streamClassName() const override { return "TTextBoardSettings"; }
        // Visits RectWeight alone, so the written stream holds that single property.
        void visitProperties(PropertyVisitor& v) override { v.integer("RectWeight", weight); }
    } partial;
    QTemporaryDir dir;
    const SettingsFolders f = FoldersIn(dir);
    // Writes the stream directly rather than through SaveBoardSettings, so the file holds exactly
    // what Partial visits.
    ASSERT_TRUE(WriteFileAtomically(f.settingsFolder + "TBSettings.db", WriteComponent(partial)));
    const TTextBoardSettings read = LoadBoardSettings(f);
    EXPECT_EQ(read.RectWeight, 9);
    // TextWeight 3 and AntiAlias true are expected from the defaults, since the file never named
    // them.
    EXPECT_EQ(read.TextWeight, 3);
    EXPECT_TRUE(read.AntiAlias);
}
