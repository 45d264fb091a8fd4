/*
 * Encodes a picture as an e-mail attachment, formats its size and checks a typed file name. It
 * also turns the mail tool's exit status into a result code and that code into a message, and
 * manages the attachment folder. EncodeAttachment repairs its options itself, so stored values
 * that are out of range never index the lists. Each of the three lists is built once, on first
 * use, and then shared.
 */
#include "email_attachment.h"

#include "imaging/image_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace kvc {

const QStringList& EmailFormatNames() {
    static const QStringList names = imaging::OutputFormatNames();
    return names;
}

const QStringList& EmailJpegQualities() {
    static const QStringList q{"30", "40", "50", "60", "70", "80", "90", "100"};
    return q;
}

const QStringList& EmailGifColours() {
    static const QStringList c{"4", "8", "16", "32", "64", "128", "256"};
    return c;
}

AttachmentOptions RepairedAttachmentOptions(AttachmentOptions o) {
    // An index outside its list falls back to 3 for the format and to 6 for both qualities; in the
    // lists here, index 6 is "90" and "256".
    if (o.format < 0 || o.format >= EmailFormatNames().size())
        o.format = 3;
    if (o.jpegQualityIndex < 0 || o.jpegQualityIndex >= EmailJpegQualities().size())
        o.jpegQualityIndex = 6;
    if (o.gifColoursIndex < 0 || o.gifColoursIndex >= EmailGifColours().size())
        o.gifColoursIndex = 6;
    return o;
}

QByteArray EncodeAttachment(const QImage& picture, const AttachmentOptions& options) {
    const AttachmentOptions o = RepairedAttachmentOptions(options);
    imaging::SaveOptions save;
    // A resolution of 0 or 1 is passed on as 0, and only dpiX is used.
    save.dotsPerInch = o.dpiX > 1 ? o.dpiX : 0;
    save.jpegQuality = EmailJpegQualities().at(o.jpegQualityIndex).toInt();
    // Indices 0..6 of the colour list give 2..8 bits per pixel: index 6 is 8 bits, which is 256
    // colours.
    save.gifBitsPerPixel = o.gifColoursIndex + 2;
    save.pngPalette = !o.png16M;
    const QString extension = imaging::OutputFormatExtension(o.format);
    if (extension == QLatin1String(".pdf"))
        save.jpegQuality = 90; // the picture inside the PDF
    return imaging::EncodeImage(picture, extension, save);
}

QString AttachmentSizeText(qint64 bytes) {
    // Rounded up: 1 byte and 1024 bytes both show as 1KB, 1025 bytes as 2KB, and 0 bytes as 0KB.
    const qint64 kb = (bytes + 1023) / 1024;
    // The English locale fixes the group separator as a comma: 1,263,616 bytes become 1234
    // kilobytes, shown as "1,234KB".
    QLocale english(QLocale::English);
    return english.toString(kb) + QStringLiteral("KB");
}

bool IsPlainFileName(const QString& typed) {
    const QString name = typed.trimmed();
    // Besides the checks the header names, a NUL character is refused; spaces inside the name are
    // allowed.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QString MailErrorText(int code) {
    // A code without a case, 7 among them, gets the unknown-code text followed by its number.
    switch (code) {
    case 1:
        return QCoreApplication::translate("kvc::TEmailWindow", "用戶已要求取消");
    case 2:
        return QStringLiteral("General MAPI failure");
    case 3:
        return QStringLiteral("Logon failure");
    case 4:
        return QCoreApplication::translate("kvc::TEmailWindow", "磁盤已滿");
    case 5:
        return QStringLiteral("Insufficient memory");
    case 6:
        return QStringLiteral("Access denied");
    case 8:
        return QStringLiteral("Too many sessions");
    case 9:
        return QStringLiteral("Too many files open");
    case 10:
        return QStringLiteral("Too many recipients");
    case 11:
        return QStringLiteral("Attachment not found");
    case 12:
        return QStringLiteral("Failed to open attachment");
    case 13:
        return QStringLiteral("Failed to write attachment");
    case 14:
        return QStringLiteral("Unknown recipient");
    case 15:
        return QStringLiteral("Invalid recipient type");
    case 16:
        return QStringLiteral("No messages");
    case 17:
        return QStringLiteral("Invalid message");
    case 18:
        return QStringLiteral("Text too large.");
    case 19:
        return QStringLiteral("Invalid session");
    case 20:
        return QStringLiteral("Type not supported");
    case 21:
        return QStringLiteral("Ambiguous recipient");
    case 22:
        return QStringLiteral("Message in use");
    case 23:
        return QStringLiteral("Network failure");
    case 24:
        return QStringLiteral("Invalid edit fields");
    case 25:
        return QStringLiteral("Invalid recipients");
    case 26:
        return QCoreApplication::translate("kvc::TEmailWindow", "不支援");
    default:
        return QCoreApplication::translate("kvc::TEmailWindow", "不詳錯誤代碼: ") +
               QString::number(code);
    }
}

int MailResultOfHandOver(int exitStatus) {
    // Maps the hand-over tool's exit status onto codes MailErrorText knows. Status 2 becomes 11,
    // "Attachment not found", while status 4 and every other unlisted status fall to 2, the
    // general failure.
    switch (exitStatus) {
    case 0:
        return 0;
    case 1:
        return 17; // the request was not understood
    case 2:
        return 11; // the attachment does not exist
    case 3:
        return 26; // no mail program (or no tool to reach one)
    case 5:
        return 12; // the attachment cannot be read
    default:
        return 2; // the mail program failed
    }
}

QString AttachmentFolder(const QString& settingsFolder) {
    // An empty settings folder means the program's own writable data folder.
    const QString base =
        settingsFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            : settingsFolder;
    // The result always ends in a slash, so a file name can be appended directly.
    return QDir(base).filePath(QStringLiteral("Email")) + QLatin1Char('/');
}

void PurgeOldAttachments(const QString& folder, const QDateTime& now) {
    // Only the attachment folder itself, never a folder relative to wherever the program runs.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return;
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // NoSymLinks leaves links out of the listing, so no link is followed to remove its target.
    // Only files strictly more than 86,400 seconds older than `now` are removed. A file dated
    // after `now` has a negative age and stays.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (f.lastModified().secsTo(now) > 24 * 3600)
            QFile::remove(f.absoluteFilePath());
}

} // namespace kvc
