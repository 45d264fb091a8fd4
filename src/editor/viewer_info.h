#pragma once
// The texts of the full-screen viewer's information panel: the file's size, date and
// dimensions, and the EXIF summary of a photograph, as the panel shows them.

#include "imaging/exif.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

namespace kvc {

// Rounded to two decimals, without trailing zeros: 2.8, 4, 0.33.
QString ShortNumber(double v);

// "4000 x 1000 (4.00MP)", followed by "   24bit" when the bits are known (> 0).
QString DimensionLine(int width, int height, int bitsPerPixel);
// The bits a pixel takes in the file (bits per sample x samples per pixel): what its header
// says where the toolkit reads it, else what the decoded picture holds.
int FileBitsPerPixel(const QByteArray& file, const QImage& decoded);
// "1,234KB", or "N/A" for a size of 0 or none.
QString InfoSizeText(qint64 bytes);
// The comparison window's sizes: "10KB" from 10,240 bytes on, "5,000 字節" below, "N/A" for 0.
QString ComparisonSizeText(qint64 bytes);
// "yyyy-MM-dd hh:mm:ss", or "N/A" without a time.
QString InfoDateTimeText(const QDateTime& when);

// The thirteen rows of the EXIF grid: label and value.
struct ExifRow {
    QString label;
    QString value;
};
QVector<ExifRow> ExifRows(const ExifSummary& exif);

} // namespace kvc
