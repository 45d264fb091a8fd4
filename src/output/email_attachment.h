#pragma once
// The picture as an e-mail attachment: its formats and qualities, the encoding, the size shown,
// the checks on the name typed, the texts for a failed hand-over, and the private folder the
// attachments wait in until the mail program has read them.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

namespace kvc {

// The output formats of the codec table ("BMP", "GIF", "JPG", "PNG", "TIF", "PDF"), in the
// order of the stored `EmailFormat`.
const QStringList& EmailFormatNames();
// The JPEG qualities "30".."100" and the GIF colour counts "4".."256" of the quality lists.
const QStringList& EmailJpegQualities();
const QStringList& EmailGifColours();

struct AttachmentOptions {
    int format = 3;           // index into EmailFormatNames()
    int jpegQualityIndex = 6; // 90
    int gifColoursIndex = 6;  // 256 colours
    bool png16M = true;
    int dpiX = 96;
    int dpiY = 96;
};
// Out-of-range stored values replaced by their defaults (format 3, qualities 6).
AttachmentOptions RepairedAttachmentOptions(AttachmentOptions o);

// The attachment's bytes; empty when it cannot be encoded.
QByteArray EncodeAttachment(const QImage& picture, const AttachmentOptions& options);

// "1,234KB": the size in kilobytes rounded up, with thousands separators.
QString AttachmentSizeText(qint64 bytes);

// Whether `name` (as typed, trimmed) may name a file inside the attachment folder: not empty,
// no folder separator, not "." or "..".
bool IsPlainFileName(const QString& name);

// The text for a failed hand-over to the mail program, by its result code.
QString MailErrorText(int code);
// The result code of the desktop's mail hand-over (xdg-email's exit status).
int MailResultOfHandOver(int exitStatus);

// The folder the e-mail window leaves attachments in for the mail program: "Email/" in the
// settings folder (in the program's data folder when it has none).
QString AttachmentFolder(const QString& settingsFolder);

// Removes the attachments in `folder` older than a day.
void PurgeOldAttachments(const QString& folder, const QDateTime& now);

} // namespace kvc
