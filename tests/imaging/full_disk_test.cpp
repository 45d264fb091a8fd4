// Files on a full disk and special files in the place of pictures: every save either puts the
// whole file on the disk or leaves the old one as it was and says why; only regular files of a
// sane size are read.
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "imaging/image_io.h"
#include "platform/file_access.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kvc;

namespace {

// The disk is "full" past `bytes` for this process while the object lives: writes beyond the
// limit fail with EFBIG, as on a small, nearly full file system.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        platform::IgnoreFileSizeSignal();
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture whose encoding is a few kilobytes in every format: less than the toolkit's write
// buffer, the size that used to reach the disk only at the final flush.
QImage SmallNoisyPicture() {
    QImage image(48, 48, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, seed >> 8);
        }
    return image;
}

QStringList LeftoversIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(FullDisk, APictureThatDoesNotFitLeavesTheOldFileAndSaysWhy) {
    for (const char* ext : {".png", ".gif", ".tif", ".jp2", ".bmp", ".jpg", ".pdf"}) {
        SCOPED_TRACE(ext);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot") + ext);
        const QByteArray old("the picture saved before");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const QByteArray encoded = imaging::EncodeImage(SmallNoisyPicture(), ext, {});
        ASSERT_GT(encoded.size(), 512) << "the fixture must not fit under the limit";
        imaging::SaveResult saved;
        {
            FileSizeLimit full(512);
            saved = imaging::SaveImageFile(SmallNoisyPicture(), path);
        }
        EXPECT_FALSE(saved.ok);
        EXPECT_TRUE(saved.error.contains(path)) << saved.error.toStdString();
        EXPECT_EQ(Contents(path), old);
        EXPECT_EQ(LeftoversIn(dir.path()), QStringList{QStringLiteral("shot") + ext});
    }
}

TEST(FullDisk, ANewPictureThatDoesNotFitIsNotCreatedAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.png"));
    FileSizeLimit full(1024);
    EXPECT_FALSE(imaging::SaveImageFile(SmallNoisyPicture(), path).ok);
    EXPECT_TRUE(LeftoversIn(dir.path()).isEmpty());
}

TEST(FullDisk, APictureThatFitsIsWrittenWholeAndKeepsThePermissionsOfTheFileItReplaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(imaging::SaveImageFile(SmallNoisyPicture(), path).ok);
    EXPECT_EQ(imaging::ReadImage(Contents(path)), SmallNoisyPicture());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(LeftoversIn(dir.path()), QStringList{QStringLiteral("shot.png")});
}

// A file name as long as the system allows is saved: the unfinished file beside it has a short
// name of its own. One that a killed save left is removed later, and nothing else is.
TEST(FullDisk, LongNamesAreSavedAndUnfinishedFilesOfKilledSavesRemoved) {
    QTemporaryDir dir;
    const QString longName = QString(246, QLatin1Char('n')) + QStringLiteral(".png");
    ASSERT_EQ(QFile::encodeName(longName).size(), 250);
    const imaging::SaveResult saved =
        imaging::SaveImageFile(SmallNoisyPicture(), dir.filePath(longName));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(imaging::ReadImage(Contents(dir.filePath(longName))), SmallNoisyPicture());
    EXPECT_EQ(LeftoversIn(dir.path()), QStringList{longName});

    const auto plant = [&](const QString& name, qint64 secondsAgo) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
        f.flush(); // written before the time is set: closing must not touch it
        f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                      QFileDevice::FileModificationTime);
    };
    plant(".kvc-0123456789abcdef.part", 3600);      // left by a killed save
    plant(".kvc-fedcba9876543210.part", 5);         // a save running now
    plant(".kvc-notours.part", 3600);               // not a name of ours
    plant(".somebody-0123456789abcdef.part", 3600); // another program's
    platform::RemoveUnfinishedSaves(QFile::encodeName(dir.path()).toStdString());
    QStringList left = LeftoversIn(dir.path());
    left.sort();
    EXPECT_EQ(left, (QStringList{".kvc-fedcba9876543210.part", ".kvc-notours.part",
                                 ".somebody-0123456789abcdef.part", longName}));
}

// A save by the name the user chose follows a link there to its file; a read-only file is not
// replaced.
TEST(FullDisk, AChosenLinkIsFollowedAndAReadOnlyFileKept) {
    QTemporaryDir dir;
    const QString target = dir.filePath("real.png"), link = dir.filePath("link.png");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(imaging::SaveImageFile(SmallNoisyPicture(), link).ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(imaging::ReadImage(Contents(target)), SmallNoisyPicture());
    EXPECT_FALSE(
        imaging::SaveImageFile(SmallNoisyPicture(), link, {}, platform::LinkAtName::Refuse).ok);

    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    const imaging::SaveResult readOnly =
        imaging::SaveImageFile(QImage(4, 4, QImage::Format_RGB32), target);
    EXPECT_FALSE(readOnly.ok);
    EXPECT_EQ(imaging::ReadImage(Contents(target)), SmallNoisyPicture());
}

TEST(FullDisk, TheSettingsFileIsNeverEmptiedBySavingOnAFullDisk) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const SettingsFolders folders{folder, folder};
    TProgramSettings settings(96);
    settings.DelayBeforeCapture = 7;
    ASSERT_TRUE(SaveSettings(settings, folders));
    const QByteArray good = Contents(folder + kSettingsFileName);
    ASSERT_GT(good.size(), 1024);
    settings.DelayBeforeCapture = 3;
    {
        FileSizeLimit full(512);
        EXPECT_FALSE(SaveSettings(settings, folders));
    }
    EXPECT_EQ(Contents(folder + kSettingsFileName), good);
    EXPECT_EQ(LoadSettings(folders, 96).DelayBeforeCapture, 7);
}

TEST(SpecialFiles, OnlyRegularFilesOfASaneSizeAreRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(imaging::kMaxDecodedBytes) + 1)); // sparse: no disk used
    }
    struct Case {
        QString path;
        platform::ReadFailure failure;
    } cases[] = {
        {fifo, platform::ReadFailure::NotRegular},
        {QStringLiteral("/dev/zero"), platform::ReadFailure::NotRegular},
        {dir.path(), platform::ReadFailure::NotRegular},
        {huge, platform::ReadFailure::TooLarge},
        {dir.filePath(QStringLiteral("missing.png")), platform::ReadFailure::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::string bytes;
        EXPECT_EQ(platform::ReadRegularFile(QFile::encodeName(c.path).toStdString(), bytes).failure,
                  c.failure);
        QString why;
        EXPECT_TRUE(imaging::ReadPictureFile(c.path, &why).isEmpty());
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(SpecialFiles, ASettingsFileThatIsAPipeMeansDefaults) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + kSettingsFileName).constData(), 0600), 0);
    const TProgramSettings loaded = LoadSettings(SettingsFolders{folder, folder}, 96);
    EXPECT_EQ(loaded.DelayBeforeCapture, TProgramSettings(96).DelayBeforeCapture);
}

} // namespace
