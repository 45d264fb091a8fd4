#include "image_io.h"

#include "png_writer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace kvc::imaging {
namespace {

const QStringList kJpeg{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe")};

std::optional<QByteArray> Encode(const QImage& image, const QString& ext,
                                 const SaveOptions& options) {
    if (ext == QLatin1String(".png"))
        return EncodePng(image, PngOptions{options.pngLevel, 0, options.dotsPerInch});
    QImage out = image;
    if (options.dotsPerInch > 0) {
        const int perMetre = int(options.dotsPerInch / 0.0254 + 0.5);
        out.setDotsPerMeterX(perMetre);
        out.setDotsPerMeterY(perMetre);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, kJpeg.contains(ext) ? "jpg" : "bmp");
    if (kJpeg.contains(ext)) {
        writer.setQuality(options.jpegQuality);
        out = out.convertToFormat(QImage::Format_RGB32);
    } else if (out.hasAlphaChannel()) {
        out = out.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(out))
        return std::nullopt;
    return bytes;
}

} // namespace

QString ExtensionOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

bool CanWriteExtension(const QString& extension) {
    return extension == QLatin1String(".png") || extension == QLatin1String(".bmp") ||
           kJpeg.contains(extension);
}

SaveResult SaveImageFile(const QImage& image, const QString& path, const SaveOptions& options) {
    if (image.isNull())
        return {false, QStringLiteral("there is no picture to save")};
    const QString ext = ExtensionOf(path);
    if (!CanWriteExtension(ext))
        return {false, QStringLiteral("cannot write files of type \"%1\"").arg(ext)};
    const auto bytes = Encode(image, ext, options);
    if (!bytes || bytes->isEmpty())
        return {false, QStringLiteral("the picture could not be encoded")};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    if (file.write(*bytes) != bytes->size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return {false, QStringLiteral("cannot write %1: %2").arg(path, why)};
    }
    if (!file.commit())
        return {false, QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    return {true, QString()};
}

} // namespace kvc::imaging
