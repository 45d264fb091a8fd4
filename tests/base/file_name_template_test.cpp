// File names from templates: the fields, the first run of "#" as the serial number, the text
// after it, characters no file name should hold, and the serial counter at its limits.
#include "base/file_name_template.h"
#include "base/settings/program_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace kvc;

// The serial fills the first run of '#', padded with zeros to its length (7 under ### is 007) but
// never cut (1234 stays whole). Later runs stay as text, and unknown fields such as $Q stay
// literal. In the long case only 100 of the 150 characters after the serial remain.
TEST(FileNameTemplate, FieldsAndTheSerialNumberAsTheRulesSay) {
    const QDateTime at(QDate(2026, 12, 13), QTime(5, 6, 7));
    struct Case {
        QString templ;
        qint64 serial;
        QString name;
        bool usesSerial;
    } cases[] = {
        {QString::fromUtf8("截圖 ###"), 7, QString::fromUtf8("截圖 007"), true},
        {QString::fromUtf8("截圖 ###"), 1234, QString::fromUtf8("截圖 1234"), true},
        {"$y$m$d", 1, "20261213", false},
        {"$H$N$S $m", 1, "050607 12", false},
        {"$Y-$M-$D_$H$N$S", 1, "2026-12-13_050607", false},
        {"a##b#c", 7, "a07b#c", true},
        {"##a##", 3, "03a##", true},
        {"x#" + QString(150, 'y'), 7, "x7" + QString(100, 'y'), true},
        {"$Q$", 1, "$Q$", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ.toStdString());
        // Starts as the opposite of the expected flag, so the check passes only if the function
        // writes it.
        bool used = !c.usesSerial;
        EXPECT_EQ(ExpandFilenameTemplate(c.templ, at, c.serial, &used), c.name);
        EXPECT_EQ(used, c.usesSerial);
    }
}

TEST(FileNameTemplate, NamesHoldNoSeparatorsOrControlCharacters) {
    EXPECT_EQ(SanitizeFileName(QString::fromUtf8("a/b\nc\td\x7f"
                                                 "e\r螢幕")),
              QString::fromUtf8("a_b_c_d_e_螢幕"));
    // Dots alone would hide the file behind its extension ("..png").
    EXPECT_EQ(SanitizeFileName("."), "_");
    EXPECT_EQ(SanitizeFileName(".."), "__");
    EXPECT_EQ(SanitizeFileName(".shot"), ".shot") << "a name of the user's own stays";
}

// SerialAfter wraps the largest qint32 and any negative value to 1, and RepairSettings applies the
// same floor to a stored serial.
TEST(FileNameTemplate, TheSerialNumberNeverRunsNegative) {
    constexpr qint32 largest = std::numeric_limits<qint32>::max();
    EXPECT_EQ(SerialAfter(7), 8);
    EXPECT_EQ(SerialAfter(largest), 1);
    EXPECT_EQ(SerialAfter(-5), 1);

    TProgramSettings stored(96);
    stored.AutoSerial = -12; // a file edited by hand
    RepairSettings(stored, false, 96);
    EXPECT_EQ(stored.AutoSerial, 1);

    QTemporaryDir dir;
    for (const char* taken : {"Shot01.png", "Shot02.png"})
        QFile(dir.filePath(taken)).open(QIODevice::WriteOnly);
    qint32 serial = 1;
    // Shot01 and Shot02 exist, so the search skips to Shot03 and leaves the serial at the number
    // after the one it used, 4.
    EXPECT_EQ(NextAutoSavePath(dir.path(), "Shot##", ".png", QDateTime::currentDateTime(), serial),
              QDir(dir.path()).filePath("Shot03.png"));
    EXPECT_EQ(serial, 4);
    serial = largest;
    // At the largest serial the name still uses it, and the counter then wraps to 1 instead of
    // overflowing.
    EXPECT_EQ(NextAutoSavePath(dir.path(), "n#", ".png", QDateTime::currentDateTime(), serial),
              QDir(dir.path()).filePath(QStringLiteral("n%1.png").arg(largest)));
    EXPECT_EQ(serial, 1);
}
