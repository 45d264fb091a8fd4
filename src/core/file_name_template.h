#pragma once
// File names from templates with date, time and serial fields.

#include <QDateTime>
#include <QString>

namespace kvc {

// $Y $M $D $H $N $S (any letter case) become the date and time fields; a run of "#" becomes
// `serial` padded with zeros to the run's length. `usedSerial` tells whether a "#" was present.
QString ExpandFilenameTemplate(const QString& templ, const QDateTime& when, qint64 serial,
                               bool* usedSerial = nullptr);

// Extension of an automatic-save format (0 BMP, 1 GIF, 2 JPG, 3 PNG, 4 TIF, 5 PDF).
QString AutoFormatExtension(int format);

// Characters that cannot stand in a file name are replaced by "_".
QString SanitizeFileName(const QString& name);

} // namespace kvc
