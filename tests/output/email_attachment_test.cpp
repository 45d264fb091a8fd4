// The e-mail attachment: stored choices repaired, the encodings, the size text, the names
// accepted, the texts of failed hand-overs and the purge of old attachments.
#include "output/email_attachment.h"

#include "imaging/image_io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

TEST(EmailAttachment, StoredChoicesAndEncodings) {
    AttachmentOptions stored;
    stored.format = 9;
    stored.jpegQualityIndex = -1;
    stored.gifColoursIndex = 7;
    // Out-of-range stored values are repaired: format 9 becomes 3, and both the negative JPEG
    // index and the too-large GIF index 7 end up as 6.
    const AttachmentOptions repaired = RepairedAttachmentOptions(stored);
    EXPECT_EQ(repaired.format, 3) << "PNG";
    EXPECT_EQ(repaired.jpegQualityIndex, 6);
    EXPECT_EQ(repaired.gifColoursIndex, 6);

    // The gradient gives many distinct colours, so any reduction of the GIF palette shows in the
    // decoded picture.
    QImage picture(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 8, 128));
    const struct {
        int format;
        const char* magic;
    } formats[] = {{0, "BM"}, {1, "GIF8"}, {2, "\xff\xd8"}, {3, "\x89PNG"}, {4, "II"}, {5, "%PDF"}};
    for (const auto& f : formats) {
        AttachmentOptions o;
        o.format = f.format;
        const QByteArray data = EncodeAttachment(picture, o);
        ASSERT_FALSE(data.isEmpty()) << f.format;
        EXPECT_TRUE(data.startsWith(f.magic) || (f.format == 4 && data.startsWith("MM")))
            << f.format;
    }
    // GIF with "4" colours: 2 bits per pixel, so at most four colours come back.
    AttachmentOptions gif;
    gif.format = 1;
    gif.gifColoursIndex = 0;
    const QByteArray four = EncodeAttachment(picture, gif);
    // Byte 10 of a GIF is the packed field of the logical screen descriptor. Its low three bits N
    // give a global colour table of 2^(N+1) entries, so N 1 means 4.
    EXPECT_EQ(four.at(10) & 0x07, 1) << "global colour table of 2^(1+1) entries";
    QSet<QRgb> colours;
    const QImage back = imaging::ReadImage(four).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            colours.insert(back.pixel(x, y));
    EXPECT_LE(colours.size(), 4);
}

TEST(EmailAttachment, SizeNamesAndHandOverTexts) {
    // Sizes are shown in whole kilobytes with a thousands comma: 1263616 / 1024 = 1234 gives
    // "1,234KB". A single byte shows as 1KB, while 0 stays 0KB.
    EXPECT_EQ(AttachmentSizeText(1263616), "1,234KB");
    EXPECT_EQ(AttachmentSizeText(1), "1KB");
    EXPECT_EQ(AttachmentSizeText(0), "0KB");
    const struct {
        const char* name;
        bool ok;
    } names[] = {{"Capture001.png", true},
                 {"  spaced name.jpg ", true},
                 {"   ", false},
                 {"", false},
                 {"../kvc.db", false},
                 {"..", false},
                 {"sub/file.png", false},
                 {"a\\b.png", false},
                 {".", false}};
    // Surrounding spaces are accepted. Blank names, "." and "..", and any name with a slash or
    // backslash are rejected.
    for (const auto& n : names)
        EXPECT_EQ(IsPlainFileName(n.name), n.ok) << n.name;
    // Known codes give fixed texts, and an unknown code such as 7 gives a text that includes the
    // number.
    EXPECT_EQ(MailErrorText(1), QString::fromUtf8("用戶已要求取消"));
    EXPECT_EQ(MailErrorText(11), "Attachment not found");
    EXPECT_EQ(MailErrorText(26), QString::fromUtf8("不支援"));
    EXPECT_EQ(MailErrorText(7), QString::fromUtf8("不詳錯誤代碼: 7"));
    // Hand-over results map to mail codes: 0 stays 0, 3 becomes 26, 2 becomes 11 and 4 becomes 2.
    EXPECT_EQ(MailResultOfHandOver(0), 0);
    EXPECT_EQ(MailResultOfHandOver(3), 26) << "no mail program";
    EXPECT_EQ(MailResultOfHandOver(2), 11);
    EXPECT_EQ(MailResultOfHandOver(4), 2);
}

TEST(EmailAttachment, AttachmentsOlderThanADayArePurged) {
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    for (const char* name : {"old.png", "new.png"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        if (QLatin1String(name) == QLatin1String("old.png")) {
            // The file is opened again because setFileTime works only on an open file. The
            // modification time is set two days back, past the one-day limit.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(now.addDays(-2), QFileDevice::FileModificationTime));
            f.close();
        }
    }
    PurgeOldAttachments(dir.path(), now);
    EXPECT_FALSE(QFile::exists(dir.filePath("old.png")));
    EXPECT_TRUE(QFile::exists(dir.filePath("new.png")));
    // A missing folder and an empty path must both leave things untouched; an empty path must not
    // be taken as the working folder.
    PurgeOldAttachments(dir.filePath("missing"), now); // no folder: nothing happens
    PurgeOldAttachments(QString(), now);               // never the working folder
}
