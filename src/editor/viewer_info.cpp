/*
 * Builds the display strings of the viewer's information panel and comparison window: byte sizes
 * in kilobytes with English digit grouping, the dimension line with megapixels and bit depth, a
 * date-time text, and the EXIF grid rows. Bit depth comes first from the file header for PNG, GIF
 * and BMP, then from the format the image reader reports, then from the decoded picture. EXIF
 * codes go through small lookup helpers that give an empty string for unknown values. ShortNumber
 * gives the trimmed decimal form used for exposure, aperture and focal length.
 */
#include "viewer_info.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QLocale>

#include <cmath>

namespace kvc {
namespace {

int Near(double v) {
    return int(std::nearbyint(v)); // halves to the even neighbour
}

QString ExposureTimeText(double t) {
    if (t <= 0)
        return {};
    // Times of one second or less are shown as a fraction, so 0.004 gives "1/250 sec"; longer
    // times are shown as decimals, so 2.5 gives "2.5 sec". Zero or negative times, meaning no tag,
    // give an empty value.
    if (t <= 1)
        return QStringLiteral("1/%1 sec").arg(Near(1 / t));
    return ShortNumber(t) + QStringLiteral(" sec");
}

QString ExposureProgramText(int p) {
    static const char* names[] = {"",
                                  "Manual",
                                  "Normal",
                                  "Aperture priority",
                                  "Shutter priority",
                                  "Creative",
                                  "Action(high speed)",
                                  "Portrait",
                                  "Landscape"};
    // The range check keeps the index inside the table; 0 and codes above 8 give an empty value.
    return p >= 1 && p <= 8 ? QLatin1String(names[p]) : QString();
}

QString IsoText(const ExifSummary& e) {
    if (e.iso >= 1)
        return QStringLiteral("ISO %1").arg(e.iso);
    // Without an ISO tag, the Canon camera-settings entry 16 is used, but only when the make
    // contains CANON in any case and at least 33 entries are present.
    if (!e.make.toUpper().contains(QLatin1String("CANON")) || e.canonCameraSettings.size() < 33)
        return {};
    switch (e.canonCameraSettings.at(16)) {
    case 15:
        return QStringLiteral("Auto");
    case 16:
        return QStringLiteral("50");
    case 17:
        return QStringLiteral("100");
    case 18:
        return QStringLiteral("200");
    case 19:
        return QStringLiteral("400");
    default:
        return {};
    }
}

QString FlashText(int flash, double exposureTime) {
    switch (flash) {
    case 0:
        // "Did not fire" is claimed only when an exposure time is known, so files without exposure
        // data leave the row empty.
        return exposureTime > 0 ? QStringLiteral("Flash did not fire") : QString();
    case 1:
        return QStringLiteral("Flash fired");
    case 9:
        return QStringLiteral("Flash fired [auto]");
    case 15:
        return QStringLiteral("Flash fired [compulsory flash mode]");
    case 16:
        return QStringLiteral("Flash did not fire [off]");
    case 24:
        return QStringLiteral("Flash did not fire [auto]");
    case 25:
        return QStringLiteral("Flash fired [auto]");
    case 31:
        return QStringLiteral("Flash fired [auto]");
    case 73:
        return QStringLiteral("Flash fired [red eye reduction]");
    case 89:
        return QStringLiteral("Flash fired [auto, red eye reduction]");
    default:
        return {};
    }
}

QString MeteringText(int m) {
    static const char* names[] = {"",       "Average",     "Center weighted average",
                                  "Spot",   " Multi-spot", "Multi-segment",
                                  "Partial"};
    return m >= 1 && m <= 6 ? QLatin1String(names[m]) : QString();
}

// "2024:05:06 07:08:09" → "2024-05-06 07:08:09".
QString ExifDateText(QString t) {
    // Only text with a colon at index 4 and at least 19 characters is rewritten. The two date
    // colons become dashes, and anything after the 19th character is dropped.
    if (t.size() >= 19 && t.at(4) == QLatin1Char(':')) {
        t[4] = QLatin1Char('-');
        t[7] = QLatin1Char('-');
        t = t.left(8) + t.mid(8, 19 - 8);
    }
    return t;
}

} // namespace

QString ShortNumber(double v) {
    // The value is rounded to hundredths and printed with two decimals; trailing zeros, then the
    // dot, are chopped only while a dot remains. For example, "4.00" becomes "4", "2.80" becomes
    // "2.8", and "100.00" stops at "100".
    QString s = QString::number(std::round(v * 100) / 100, 'f', 2);
    while (s.contains(QLatin1Char('.')) &&
           (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}

namespace {

// Counts the colour bits a format carries; RGB32 and RGBX8888 count as 24 because their fourth
// byte holds no colour. Unknown formats give 0 so that callers fall through to the next source.
int BitsOfFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
        return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_RGBX8888:
        return 24;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return 32;
    case QImage::Format_RGBX64:
        return 48;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 64;
    default:
        return 0;
    }
}

} // namespace

namespace {

// The bits per pixel a PNG, GIF or BMP file's header states; 0 for other files. The decoded
// picture says less: the toolkit widens palettes and small depths as it decodes.
int HeaderBitsPerPixel(const QByteArray& file) {
    // Bytes are read as unsigned so that header fields above 127 come out positive.
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(file[i])); };
    // PNG bit depth is the IHDR bit depth at byte 24 times the samples given by the colour type at
    // byte 25: 3 for RGB, 2 for grey with alpha, 4 for RGBA, and 1 otherwise. For example, 8-bit
    // RGBA gives 32.
    if (file.startsWith("\x89PNG\r\n\x1A\n") && file.size() >= 26) {
        const int depth = byte(24), colourType = byte(25);
        const int samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
        return depth * samples;
    }
    if ((file.startsWith("GIF87a") || file.startsWith("GIF89a")) && file.size() >= 13) {
        // The global colour table's size, else the first image's own.
        if (byte(10) & 0x80)
            return (byte(10) & 0x07) + 1;
        // With no global table, the first ',' after the header is taken as the image separator,
        // and its local-table flags byte sits nine bytes further on.
        const qsizetype descriptor = file.indexOf(',', 13);
        if (descriptor > 0 && descriptor + 9 < file.size() && (byte(descriptor + 9) & 0x80))
            return (byte(descriptor + 9) & 0x07) + 1;
        return 0;
    }
    // For BMP, the bits per pixel are read as a little-endian 16-bit field at bytes 28 and 29.
    if (file.startsWith("BM") && file.size() >= 30)
        return byte(28) | byte(29) << 8;
    return 0;
}

} // namespace

int FileBitsPerPixel(const QByteArray& file, const QImage& decoded) {
    if (const int bits = HeaderBitsPerPixel(file); bits > 0)
        return bits;
    // The reader works over an in-memory copy of the file's bytes, so no file is reopened.
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (const int bits = BitsOfFormat(reader.imageFormat()); bits > 0)
        return bits;
    if (const int bits = BitsOfFormat(decoded.format()); bits > 0)
        return bits;
    // The last resort is 32 bits with alpha and 24 without.
    return decoded.hasAlphaChannel() ? 32 : 24;
}

QString DimensionLine(int width, int height, int bitsPerPixel) {
    const QLocale english(QLocale::English);
    // The English locale fixes the decimal point. For example, 4000 x 1000 gives "4000 x 1000
    // (4.00MP)".
    QString line = QStringLiteral("%1 x %2 (%3MP)")
                       .arg(width)
                       .arg(height)
                       .arg(english.toString(double(width) * height / 1e6, 'f', 2));
    if (bitsPerPixel > 0)
        line += QStringLiteral("   %1bit").arg(bitsPerPixel);
    return line;
}

QString InfoSizeText(qint64 bytes) {
    if (bytes <= 0)
        return QStringLiteral("N/A");
    // Sizes round up to whole kilobytes, so 1 byte gives "1KB" and 1,500,000 bytes give "1,465KB".
    return QLocale(QLocale::English).toString((bytes + 1023) / 1024) + QStringLiteral("KB");
}

QString ComparisonSizeText(qint64 bytes) {
    if (bytes <= 0)
        return QStringLiteral("N/A");
    // From 10,240 bytes on, the kilobyte text is used (exactly 10,240 gives "10KB"); smaller sizes
    // show the exact byte count with the translated unit.
    if (bytes >= 10240)
        return InfoSizeText(bytes);
    return QLocale(QLocale::English).toString(bytes) +
           QCoreApplication::translate("kvc::TFullScreenPreview", " 字節");
}

QString InfoDateTimeText(const QDateTime& when) {
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          : QStringLiteral("N/A");
}

QVector<ExifRow> ExifRows(const ExifSummary& e) {
    // Exposure bias and maximum aperture are shown only when an exposure time is present.
    const bool exposed = e.exposureTime > 0;
    return {
        {QStringLiteral("Make"), e.make},
        {QStringLiteral("Model"), e.model},
        {QStringLiteral("Software"), e.software},
        {QStringLiteral("Date/Time"), ExifDateText(e.dateTime)},
        {QStringLiteral("Exposure Time"), ExposureTimeText(e.exposureTime)},
        {QStringLiteral("Exposure Program"), ExposureProgramText(e.exposureProgram)},
        {QStringLiteral("Exposure Bias"),
         exposed ? ShortNumber(e.exposureBias) + QStringLiteral(" EV") : QString()},
        {QStringLiteral("F Number"),
         e.fNumber > 0 ? QStringLiteral("F ") + ShortNumber(e.fNumber) : QString()},
        {QStringLiteral("Max Aperture"),
         exposed && e.maxAperture && *e.maxAperture >= 0
             ? QStringLiteral("F ") + ShortNumber(std::pow(1.4142, *e.maxAperture))
             : QString()},
        {QStringLiteral("ISO Speed ratings"), IsoText(e)},
        {QStringLiteral("Flash"), FlashText(e.flash, e.exposureTime)},
        {QStringLiteral("Focal Length"),
         e.focalLength > 0 ? ShortNumber(e.focalLength) + QStringLiteral(" mm") : QString()},
        {QStringLiteral("Metering Mode"), MeteringText(e.meteringMode)},
    };
}

} // namespace kvc
