/*
 * Holds the fixed table of codecs and derives from it what the dialogs need. This covers the
 * decoding size cap, the numbered list of output formats, lookup by extension, and the open and
 * save filter strings, including turning a chosen save filter back into its extension. Codecs() is
 * built once and never changes, so pointers into it stay valid for the program's life. Those
 * pointers are the ones OutputFormats keeps and CodecForExtension returns.
 */
#include "codec.h"

#include <QCoreApplication>
#include <QMap>

namespace kvc::imaging {

// Worked: 65535 x 65535 passes the side limits, but at 4 bytes a pixel it needs about 17.2 GB, so
// the byte cap decides.
bool DecodedSizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
           width * height * 4 <= kMaxDecodedBytes;
}

const std::vector<Codec>& Codecs() {
    // This order sets the order of the patterns in the all-formats open filter and of the save
    // filters.
    static const std::vector<Codec> codecs{BmpCodec(), GifCodec(),  JpegCodec(), Jpeg2000Codec(),
                                           J2kCodec(), PcxCodec(),  PngCodec(),  PnmCodec(),
                                           TgaCodec(), TiffCodec(), PdfCodec(),  IconCodec()};
    return codecs;
}

const std::vector<const Codec*>& OutputFormats() {
    // Indexed by each codec's outputFormat; a number no codec takes stays null.
    static const std::vector<const Codec*> formats = [] {
        std::vector<const Codec*> placed;
        for (const Codec& c : Codecs())
            if (c.outputFormat >= 0) {
                if (placed.size() <= size_t(c.outputFormat))
                    placed.resize(size_t(c.outputFormat) + 1, nullptr);
                // If two codecs claim the same number, the later one in Codecs() wins.
                placed[size_t(c.outputFormat)] = &c;
            }
        return placed;
    }();
    return formats;
}

QStringList OutputFormatNames() {
    QStringList names;
    for (const Codec* c : OutputFormats())
        names << c->extensions.first().mid(1).toUpper();
    return names;
}

QString OutputFormatExtension(int place) {
    const std::vector<const Codec*>& formats = OutputFormats();
    if (place >= 0 && size_t(place) < formats.size())
        return formats[size_t(place)]->extensions.first();
    // A place out of range falls back to ".png".
    return QStringLiteral(".png");
}

const Codec* CodecForExtension(const QString& extension) {
    // Lower-cased first, so ".PNG" finds the PNG codec; the dot is part of the stored extensions.
    const QString ext = extension.toLower();
    for (const Codec& c : Codecs())
        if (c.extensions.contains(ext))
            return &c;
    return nullptr;
}

namespace {

// A count of -1 makes mid() return every extension.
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
    // One group holding every readable pattern, such as "(*.bmp *.gif ...)".
    return QStringLiteral("(%1)").arg(all.join(QLatin1Char(' ')));
}

QStringList PictureOpenFilters(const QString& allLabel) {
    return QStringList{allLabel + QLatin1Char(' ') + OpenFileFilter()} + OpenFileFilters();
}

QStringList OpenFileFilters() {
    // One entry a format name, in alphabetical order, each the name, "格式" and its patterns.
    QMap<QString, QStringList> entries;
    for (const Codec& c : Codecs()) {
        if (!c.read)
            continue;
        // Each extension gets its own entry keyed by its upper-cased form: ".cur" becomes "CUR".
        if (c.openEntryPerExtension) {
            for (const QString& e : c.extensions)
                entries[e.mid(1).toUpper()] << e;
        } else {
            // Codecs sharing an open name merge their patterns into one entry. QMap keeps the keys
            // sorted, which gives the alphabetical order.
            entries[c.openName ? QString::fromLatin1(c.openName) : c.name] << c.extensions;
        }
    }
    const QString format = QCoreApplication::translate("kvc::imaging", "格式");
    QStringList filters;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QStringList globs;
        for (const QString& e : it.value())
            globs << QLatin1Char('*') + e;
        filters << QStringLiteral("%1 %2 (%3)").arg(it.key(), format, globs.join(QLatin1Char(' ')));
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
    // Matches on the filter's trailing pattern group; otherwise falls back to the first filter, or
    // an empty string when there is none.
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
    // Worked: "TIFF (*.tif *.tiff)" gives ".tif*.tiff)" past "(*", its first space-separated part
    // ".tif", and ".tif" once ")" is removed. "PNG (*.png)" gives ".png". A filter without "(*"
    // gives an empty string.
    return filter.mid(star + 2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')')).toLower();
}

} // namespace kvc::imaging
