#include "codec.h"

#include <QCoreApplication>

namespace kvc::imaging {

bool DecodedSizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
           width * height * 4 <= kMaxDecodedBytes;
}

const std::vector<Codec>& Codecs() {
    static const std::vector<Codec> codecs{BmpCodec(), GifCodec(),  JpegCodec(), Jpeg2000Codec(),
                                           J2kCodec(), PcxCodec(),  PngCodec(),  PnmCodec(),
                                           TgaCodec(), TiffCodec(), PdfCodec(),  IconCodec()};
    return codecs;
}

const Codec* CodecForExtension(const QString& extension) {
    const QString ext = extension.toLower();
    for (const Codec& c : Codecs())
        if (c.extensions.contains(ext))
            return &c;
    return nullptr;
}

namespace {

QString Patterns(const Codec& c, qsizetype count = -1) {
    QStringList globs;
    for (const QString& e : c.extensions.mid(0, count))
        globs << QLatin1Char('*') + e;
    return globs.join(QLatin1Char(' '));
}

QString Label(const Codec& c) {
    return c.label ? QCoreApplication::translate("kvc::imaging", c.label) : c.name;
}

} // namespace

QString OpenFileFilter() {
    QStringList all;
    for (const Codec& c : Codecs())
        if (c.read)
            all << Patterns(c);
    return QStringLiteral("(%1)").arg(all.join(QLatin1Char(' ')));
}

QStringList PictureOpenFilters(const QString& allLabel) {
    return QStringList{allLabel + QLatin1Char(' ') + OpenFileFilter()} + OpenFileFilters();
}

QStringList OpenFileFilters() {
    // The open dialog's entries, one a format in the order users know them, each the format's
    // name, "格式" and its patterns; only formats that can be read.
    static const std::vector<std::pair<const char*, QStringList>> entries{
        {"BMP", {".bmp"}},
        {"CUR", {".cur"}},
        {"GIF", {".gif"}},
        {"ICO", {".ico"}},
        {"JPEG", {".jpg", ".jpeg", ".jpe"}},
        {"JPEG2000", {".jp2", ".j2k"}},
        {"PCX", {".pcx"}},
        {"PNG", {".png"}},
        {"PPM", {".ppm", ".pgm", ".pbm", ".pnm"}},
        {"TGA", {".tga"}},
        {"TIFF", {".tif", ".tiff"}},
    };
    const QString format = QCoreApplication::translate("kvc::imaging", "格式");
    QStringList filters;
    for (const auto& [name, extensions] : entries) {
        const Codec* codec = CodecForExtension(extensions.first());
        if (!codec || !codec->read)
            continue;
        QStringList globs;
        for (const QString& e : extensions)
            globs << QLatin1Char('*') + e;
        filters << QStringLiteral("%1 %2 (%3)")
                       .arg(QString::fromLatin1(name), format, globs.join(QLatin1Char(' ')));
    }
    return filters;
}

QStringList SaveFileFilters() {
    QStringList filters;
    for (const Codec& c : Codecs())
        if (c.write)
            filters << QStringLiteral("%1 (%2)").arg(Label(c), Patterns(c, c.savedExtensions));
    return filters;
}

QString SaveFileFilterFor(const QString& extension) {
    const QStringList filters = SaveFileFilters();
    const Codec* codec = CodecForExtension(extension);
    if (codec && codec->write)
        for (const QString& f : filters)
            if (f.endsWith(QStringLiteral("(%1)").arg(Patterns(*codec, codec->savedExtensions))))
                return f;
    return filters.value(0);
}

QString ExtensionOfSaveFilter(const QString& filter) {
    const qsizetype star = filter.lastIndexOf(QLatin1String("(*"));
    if (star < 0)
        return QString();
    return filter.mid(star + 2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')')).toLower();
}

} // namespace kvc::imaging
