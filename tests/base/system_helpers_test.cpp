/*
 * Tests small helpers: text formatting and parsing, Windows version codes computed from a version
 * record, and monitor lookup. They also cover placing a hint box, file size, date and lock
 * queries, and making a picture's background colour transparent. Most are pure functions checked
 * against tables; the lock test forks a child that holds a POSIX record lock on the file.
 */
#include "base/system_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kvc;

TEST(SystemHelpersText, FormatsAsDocumented) {
    // ZeroPad pads to the width but never cuts, and IncludeBackslash appends '/' unless the text
    // is empty or already ends with it. An empty argument leaves its %n% token in place, and
    // ColorToHexText writes the low byte first, so 0x00336699 gives 996633. 99999999999 is past
    // the 32-bit range and rejected, and inner NULs become spaces while trailing ones are dropped.
    EXPECT_EQ(ZeroPad(123456, 3), "123456");
    EXPECT_EQ(ZeroPad(7, 5), "00007");
    EXPECT_EQ(ZeroPad(0, 0), "0");
    EXPECT_EQ(IncludeBackslash(""), "");
    EXPECT_EQ(IncludeBackslash("/x/"), "/x/");
    EXPECT_EQ(IncludeBackslash("/x"), "/x/");
    EXPECT_EQ(ReplacePlaceholders("%1% of %2%, %3%", "a", "", "c"), "a of %2%, c");
    EXPECT_EQ(ReplacePlaceholders("%1%%1%", "x"), "xx");
    EXPECT_EQ(ReplacePlaceholders("%P1%", "x"), "%P1%") << "case-sensitive, exact token";
    EXPECT_EQ(ColorToHexText(0x00336699), "996633");
    EXPECT_EQ(ColorToHexText(0x000000FF), "FF0000");
    EXPECT_TRUE(IsIntegerText("-42"));
    EXPECT_FALSE(IsIntegerText("4.2"));
    EXPECT_FALSE(IsIntegerText(""));
    EXPECT_FALSE(IsIntegerText("99999999999"));
    EXPECT_EQ(TrimNulText(QString::fromLatin1("a\0b\0\0", 5)), "a b");
}

TEST(SystemHelpersText, FloatToShortTextDropsTrailingZeros) {
    // The first argument caps significant digits: with 4, 3.14159265 keeps four and gives 3.142;
    // -0.04 rounded to one place prints as 0, not -0.
    EXPECT_EQ(FloatToShortText(15, 2, 1.50), "1.5");
    EXPECT_EQ(FloatToShortText(15, 3, 2.0), "2");
    EXPECT_EQ(FloatToShortText(15, 2, 1.005 + 1e-9), "1.01");
    EXPECT_EQ(FloatToShortText(4, 4, 3.14159265), "3.142");
    EXPECT_EQ(FloatToShortText(15, 1, -0.04), "0");
}

TEST(SystemHelpersText, ShadowParameters) {
    struct Case {
        const char* text;
        ShadowParams expected;
    };
    // Each text's parsed value, measured against the defaults 3,3,4,80; the table pins how
    // incomplete and non-numeric lists come out.
    const std::vector<Case> cases = {
        {"", {3, 3, 4, 80}},
        {"5", {3, 3, 4, 80}},
        {"5,6", {5, 3, 4, 80}},
        {"5,6,", {5, 6, 4, 80}},
        {"1,2,3,4", {1, 2, 3, 4}},
        {"a,b,c,d", {3, 3, 3, 3}},
        {"-2,-3,10,255", {-2, -3, 10, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToShadowParams(c.text), c.expected) << c.text;
    EXPECT_EQ(ShadowParamsToText({3, 3, 4, 80}), "3,3,4,80");
    EXPECT_EQ(TextToShadowParams(ShadowParamsToText({-1, 7, 0, 100})),
              (ShadowParams{-1, 7, 0, 100}));
}

TEST(SystemHelpersVersion, CodesAndDerivedTests) {
    struct Case {
        OsVersion v;
        int code;
        bool xp;
        bool vista;
    };
    // Each row gives the version code and the two derived tests; versions outside the table's
    // codes return -1.
    const std::vector<Case> cases = {
        {{true, false, 4, 0, ""}, 0, false, false},
        {{true, false, 4, 10, ""}, 1, false, false},
        {{true, false, 4, 10, " A "}, 2, false, false},
        {{true, false, 4, 90, ""}, 3, false, false},
        {{true, true, 4, 0, ""}, 4, false, false},
        {{true, true, 5, 0, ""}, 5, false, false},
        {{true, true, 5, 1, ""}, 6, true, false},
        {{true, true, 6, 1, ""}, -1, true, true}, // Windows 7
        {{false, true, 0, 0, ""}, -1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsVersionCode(c.v), c.code) << c.v.major << "." << c.v.minor;
        EXPECT_EQ(IsWindowsXPOrLater(c.v), c.xp) << c.v.major << "." << c.v.minor;
        EXPECT_EQ(IsWindowsVistaFamily(c.v), c.vista) << c.v.major << "." << c.v.minor;
    }
    // On the host running these tests the live code is -1 and IsOldWindows() is false.
    EXPECT_EQ(GetWindowsVersionCode(), -1);
    EXPECT_FALSE(IsOldWindows());
    EXPECT_TRUE(IsOldWindows(4));
    EXPECT_FALSE(IsOldWindows(5));
}

TEST(SystemHelpersMonitors, IndexAndRect) {
    const QVector<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    // x 1920, on the shared edge, goes to monitor 0, and a point outside every monitor also gives
    // 0; negative coordinates work for a monitor left of the primary.
    EXPECT_EQ(MonitorIndexAt(two, 1920, 500), 0) << "shared edge belongs to the first";
    EXPECT_EQ(MonitorIndexAt(two, 1921, 500), 1);
    EXPECT_EQ(MonitorIndexAt(two, 3000, 1050), 0) << "outside every monitor";
    EXPECT_EQ(MonitorIndexAt({QRect(0, 0, 10, 10)}, 500, 500), 0);
    EXPECT_EQ(MonitorRectAt(two, 2500, 10), two[1]);
    const QVector<QRect> leftOfPrimary{QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
    EXPECT_EQ(MonitorIndexAt(leftOfPrimary, -5, 5), 1);
}

TEST(SystemHelpersHint, StaysOnTheDesktop) {
    const QRect desk(0, 0, 1920, 1080);
    const QSize size(200, 40);
    // A hint that fits stays at the point. Near the bottom it sits at the desktop's bottom less
    // its height and 32 pixels (1080 - 40 - 32 = 1008). Near the right it keeps a 5-pixel margin
    // (1920 - 200 - 5 = 1715), and left of the desktop it is pulled to its left edge.
    EXPECT_EQ(HintPosition(desk, QRect(100, 100, 1, 1), size), QPoint(100, 100));
    EXPECT_EQ(HintPosition(desk, QRect(100, 1060, 1, 1), size), QPoint(100, 1080 - 40 - 32));
    EXPECT_EQ(HintPosition(desk, QRect(1800, 100, 1, 1), size), QPoint(1920 - 200 - 5, 100));
    EXPECT_EQ(HintPosition(QRect(-1280, 0, 3200, 1080), QRect(-1500, 10, 1, 1), size),
              QPoint(-1280, 10));
}

TEST(SystemHelpersFiles, SizesDatesAndLocks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    EXPECT_EQ(FileSizeOf(path), -1);
    EXPECT_FALSE(FileDateTime(path).isValid());
    EXPECT_FALSE(IsFileLocked(path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    EXPECT_EQ(FileSizeOf(path), 5);
    EXPECT_TRUE(FileDateTime(path).isValid());
    EXPECT_FALSE(IsFileLocked(path));

    // Another process holding a write lock makes the file locked.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(QFile::encodeName(path).constData(), O_RDWR);
        // Zero l_start and l_len lock the whole file.
        struct flock lk {};
        lk.l_type = F_WRLCK;
        lk.l_whence = SEEK_SET;
        fcntl(fd, F_SETLK, &lk);
        (void)!write(ready[1], "x", 1);
        sleep(3);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(IsFileLocked(path));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(IsFileLocked(path));
}

// The fill colour shared by the other corners becomes transparent while the differing top-left
// pixel stays opaque; a null image is left null.
TEST(SystemHelpersPictures, CornerColourBecomesTransparent) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    img.setPixel(0, 0, qRgb(1, 2, 3));
    MakeCornerColorTransparent(img);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(img.pixel(2, 1)), 0);
    EXPECT_EQ(qAlpha(img.pixel(1, 0)), 0);
    QImage empty;
    MakeCornerColorTransparent(empty);
    EXPECT_TRUE(empty.isNull());
}
