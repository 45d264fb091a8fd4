/*
 * Reads camera metadata out of a file's bytes with Exiv2 into an ExifSummary. Each field is looked
 * up by its Exif key, and keys that are absent or empty leave text empty, numbers zero, and
 * integers at a fallback chosen per field. Canon camera-settings entries are gathered into a list
 * indexed by tag. Any exception ends the reading, and the fields set before it are kept.
 * CleanExifText prepares raw tag text for display.
 */
#include "exif.h"

#include <exiv2/exiv2.hpp>

namespace kvc {

QString CleanExifText(const QByteArray& raw) {
    // "Canon\0\0" gives "Canon", and "a\0b" gives "a b".
    QByteArray text = raw;
    while (text.endsWith('\0'))
        text.chop(1);
    text.replace('\0', ' ');
    return QString::fromUtf8(text);
}

ExifSummary ReadExifSummary(const QByteArray& file) {
    ExifSummary out;
    if (file.isEmpty())
        return out;
    try {
        // Exiv2's logging level is global, and it is muted again on each call.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(file.constData()), long(file.size()));
        if (!image.get())
            return out;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        auto find = [&](const char* key) -> const Exiv2::Exifdatum* {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            // An entry with no values counts as absent.
            return it == exif.end() || it->count() == 0 ? nullptr : &*it;
        };
        auto text = [&](const char* key) {
            const Exiv2::Exifdatum* d = find(key);
            if (!d)
                return QString();
            const std::string raw = d->toString();
            return CleanExifText(QByteArray(raw.data(), qsizetype(raw.size()))).trimmed();
        };
        auto number = [&](const char* key) {
            const Exiv2::Exifdatum* d = find(key);
            // Only the first value of a multi-value entry is used.
            return d ? double(d->toFloat(0)) : 0.0;
        };
        auto integer = [&](const char* key, long fallback) {
            const Exiv2::Exifdatum* d = find(key);
            return d ? int(d->toLong(0)) : int(fallback);
        };
        out.make = text("Exif.Image.Make");
        out.model = text("Exif.Image.Model");
        out.software = text("Exif.Image.Software");
        out.dateTime = text("Exif.Photo.DateTimeOriginal");
        if (out.dateTime.isEmpty())
            out.dateTime = text("Exif.Image.DateTime");
        out.exposureTime = number("Exif.Photo.ExposureTime");
        out.exposureProgram = integer("Exif.Photo.ExposureProgram", 0);
        out.exposureBias = number("Exif.Photo.ExposureBiasValue");
        out.fNumber = number("Exif.Photo.FNumber");
        // Assigned only when present, so the summary's own default stands otherwise.
        if (find("Exif.Photo.MaxApertureValue"))
            out.maxAperture = number("Exif.Photo.MaxApertureValue");
        out.iso = integer("Exif.Photo.ISOSpeedRatings", 0);
        // A fallback of -1 tells a missing flash entry apart from 0.
        out.flash = integer("Exif.Photo.Flash", -1);
        out.focalLength = number("Exif.Photo.FocalLength");
        out.meteringMode = integer("Exif.Photo.MeteringMode", 0);
        // Canon's camera settings record, one entry per index.
        for (const Exiv2::Exifdatum& d : exif) {
            if (d.groupName() != "CanonCs")
                continue;
            const int index = int(d.tag());
            // Bounding the index keeps the resize below to at most 1025 entries.
            if (index < 0 || index > 1024)
                continue;
            if (out.canonCameraSettings.size() <= index)
                out.canonCameraSettings.resize(index + 1);
            out.canonCameraSettings[index] = int(d.toLong(0));
        }
    } catch (...) {
        // Damaged metadata: what was read so far stands.
    }
    return out;
}

} // namespace kvc
