#pragma once
// The texts of the full-screen viewer's information panel: the file's size, date and
// dimensions, and the EXIF summary of a photograph, as the panel shows them.

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace kvc {

// Rounded to two decimals, without trailing zeros: 2.8, 4, 0.33.
QString ShortNumber(double v);

// "4000 x 1000 (4.00MP)", followed by "   24bit" when the bits are known (> 0).
QString DimensionLine(int width, int height, int bitsPerPixel);
// "1,234KB", or "N/A" for a size of 0 or none.
QString InfoSizeText(qint64 bytes);
// "yyyy-MM-dd hh:mm:ss", or "N/A" without a time.
QString InfoDateTimeText(const QDateTime& when);

// The EXIF fields the panel reads; absent numbers are 0 (and absent texts empty).
struct ExifSummary {
    QString make, model, software, dateTime;
    double exposureTime = 0;
    int exposureProgram = 0;
    double exposureBias = 0;
    double fNumber = 0;
    std::optional<double> maxAperture; // APEX value
    int iso = 0;
    QVector<int> canonCameraSettings; // the maker note's record 1, when the maker wrote one
    int flash = -1;
    double focalLength = 0;
    int meteringMode = 0;
};

// The thirteen rows of the EXIF grid: label and value.
struct ExifRow {
    QString label;
    QString value;
};
QVector<ExifRow> ExifRows(const ExifSummary& exif);

// A maker, model or software text as written: embedded zero characters become spaces and
// trailing zeros go.
QString CleanExifText(const QByteArray& raw);

} // namespace kvc
