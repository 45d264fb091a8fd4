#pragma once
// The EXIF fields of a photograph that the viewer's information panel shows, read from the
// file's bytes. A file without EXIF, or with damaged EXIF, gives what can be read (often
// nothing) and never fails.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace kvc {

// Absent numbers are 0 (the flash -1), absent texts empty.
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

ExifSummary ReadExifSummary(const QByteArray& file);

// A maker, model or software text as written: embedded zero characters become spaces and
// trailing zeros go.
QString CleanExifText(const QByteArray& raw);

} // namespace kvc
