#pragma once
// File names from templates with date, time and serial fields.

#include <QDateTime>
#include <QString>

namespace kvc {

// $Y $M $D $H $N $S (any letter case) become the date and time fields; the first run of "#"
// becomes `serial` padded with zeros to the run's length, followed by at most 100 characters of
// what came after it (later "#" stay as they are). `usedSerial` tells whether a "#" was present.
QString ExpandFilenameTemplate(const QString& templ, const QDateTime& when, qint64 serial,
                               bool* usedSerial = nullptr);

// The serial number after `serial`: past the largest it starts again at 1, never negative.
qint32 SerialAfter(qint32 serial);

// Characters that cannot stand in a file name ("/", control characters) are replaced by "_".
QString SanitizeFileName(const QString& name);

// The path of the next automatic save: `folder` + expanded template + `extension`. With a
// serial field, names already taken are skipped and `serial` moves on past every name used;
// without one the template's very name is returned (the file is replaced).
QString NextAutoSavePath(const QString& folder, const QString& templ, const QString& extension,
                         const QDateTime& when, qint32& serial);

} // namespace kvc
