/*
 * Reads and writes picture files through the codec table. ReadPictureFile loads a regular file's
 * raw bytes up to kMaxDecodedBytes. ReadImage chooses a decoder by sniffing the contents before
 * falling back on the extension hint. SaveImageFile checks the extension, encodes through
 * EncodeImage and hands the bytes to ReplaceFileDurably, flattening transparent pictures onto
 * white for codecs that cannot keep alpha.
 */
#include "image_io.h"

#include "ops.h"

#include "platform/file_access.h"

#include <QFile>
#include <QFileInfo>

namespace kvc::imaging {

QString ExtensionOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A name without a suffix, such as "notes", gives an empty string rather than "."; "photo.JPG"
    // gives ".jpg".
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

bool CanWriteExtension(const QString& extension) {
    const Codec* codec = CodecForExtension(extension);
    // A codec can be present in the table yet only read, so its write function must exist too.
    return codec && codec->write;
}

QByteArray EncodeImage(const QImage& image, const QString& extension, const SaveOptions& options) {
    const Codec* codec = CodecForExtension(extension);
    if (!codec || !codec->write || image.isNull())
        return {};
    // A codec without transparency gets the picture laid on white, so transparent pixels are
    // stored as white.
    if (!codec->keepsTransparency && image.hasAlphaChannel())
        return codec->write(FlattenOnWhite(image), options);
    return codec->write(image, options);
}

SaveResult SaveImageFile(const QImage& image, const QString& path, const SaveOptions& options,
                         platform::LinkAtName links) {
    if (image.isNull())
        return {false, QStringLiteral("there is no picture to save")};
    const QString ext = ExtensionOf(path);
    if (!CanWriteExtension(ext))
        return {false, QStringLiteral("cannot write files of type \"%1\"").arg(ext)};
    const QByteArray bytes = EncodeImage(image, ext, options);
    // An empty result is EncodeImage's only sign of a failed encoding.
    if (bytes.isEmpty())
        return {false, QStringLiteral("the picture could not be encoded")};
    const std::string why = platform::ReplaceFileDurably(
        QFile::encodeName(path).toStdString(), bytes.constData(), size_t(bytes.size()), links);
    // ReplaceFileDurably gives an empty string on success and the reason otherwise.
    if (!why.empty())
        return {false,
                QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(why))};
    return {true, QString()};
}

QByteArray ReadPictureFile(const QString& path, QString* why) {
    QByteArray bytes;
    const platform::FileReadResult r =
        platform::ReadRegularFileInto(QFile::encodeName(path).toStdString(),
                                      std::uint64_t(kMaxDecodedBytes), [&bytes](std::size_t n) {
                                          // The callback sizes the array to the n bytes asked for
                                          // and hands back its storage to be filled.
                                          bytes.resize(qsizetype(n));
                                          return bytes.data();
                                      });
    if (r.ok())
        return bytes;
    if (why) {
        switch (r.failure) {
        case platform::ReadFailure::NotRegular:
            *why = QStringLiteral("%1 is not a regular file").arg(path);
            break;
        case platform::ReadFailure::TooLarge:
            *why = QStringLiteral("%1 is larger than any picture the program reads").arg(path);
            break;
        default:
            *why = QStringLiteral("cannot read %1: %2").arg(path, QString::fromStdString(r.reason));
        }
    }
    return {};
}

QImage ReadImage(const QByteArray& data, const QString& extensionHint) {
    if (data.isEmpty())
        return {};
    // The contents decide first: a file named .jpg may well hold a PNG.
    for (const Codec& c : Codecs())
        if (c.read && c.sniff && c.sniff(data)) {
            // A codec whose sniffer matched but which fails to decode does not end the search; the
            // next codec is tried.
            const QImage image = c.read(data);
            if (!image.isNull())
                return image;
        }
    // Reached only when no sniffed codec decoded the data; an empty or unknown hint then yields a
    // null image.
    if (const Codec* c = CodecForExtension(extensionHint); c && c->read)
        return c->read(data);
    return {};
}

} // namespace kvc::imaging
