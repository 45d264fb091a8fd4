#include "file_name_template.h"

#include "system_helpers.h"

#include <QFileInfo>

#include <limits>

namespace kvc {

namespace {

// What follows the serial number is kept to this many characters.
constexpr qsizetype kMaxTextAfterSerial = 100;

// The date and time fields replaced; "#" stays as it is.
QString ExpandDateAndTime(const QString& templ, const QDateTime& when) {
    QString out;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ[i];
        if (c == QLatin1Char('$') && i + 1 < templ.size()) {
            const QChar code = templ[i + 1].toUpper();
            QString field;
            if (code == QLatin1Char('Y'))
                field = ZeroPad(when.date().year(), 4);
            else if (code == QLatin1Char('M'))
                field = ZeroPad(when.date().month(), 2);
            else if (code == QLatin1Char('D'))
                field = ZeroPad(when.date().day(), 2);
            else if (code == QLatin1Char('H'))
                field = ZeroPad(when.time().hour(), 2);
            else if (code == QLatin1Char('N'))
                field = ZeroPad(when.time().minute(), 2);
            else if (code == QLatin1Char('S'))
                field = ZeroPad(when.time().second(), 2);
            if (!field.isEmpty()) {
                out += field;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString ExpandFilenameTemplate(const QString& templ, const QDateTime& when, qint64 serial,
                               bool* usedSerial) {
    const QString dated = ExpandDateAndTime(templ, when);
    // Only the first run of "#" is the serial number; later ones are text.
    const qsizetype first = dated.indexOf(QLatin1Char('#'));
    if (usedSerial)
        *usedSerial = first >= 0;
    if (first < 0)
        return dated;
    qsizetype end = first;
    while (end < dated.size() && dated[end] == QLatin1Char('#'))
        ++end;
    return dated.left(first) + ZeroPad(serial, int(end - first)) +
           dated.mid(end, kMaxTextAfterSerial);
}

qint32 SerialAfter(qint32 serial) {
    return serial >= std::numeric_limits<qint32>::max() || serial < 1 ? 1 : serial + 1;
}

QString SanitizeFileName(const QString& name) {
    QString out = name;
    // A folder separator would lead elsewhere; control characters (a line break typed into a
    // template) make names that scripts and file managers trip over.
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    // Dots alone ("." or "..") would make a hidden file of the extension ("..png").
    if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size())
        out.fill(QLatin1Char('_'));
    return out;
}

QString NextAutoSavePath(const QString& folder, const QString& templ, const QString& extension,
                         const QDateTime& when, qint32& serial) {
    QString path;
    for (int attempt = 0; attempt < 100000; ++attempt) {
        bool usesSerial = false;
        const QString name =
            SanitizeFileName(ExpandFilenameTemplate(templ, when, serial, &usesSerial));
        if (usesSerial)
            serial = SerialAfter(serial);
        path = IncludeBackslash(folder) + name + extension;
        if (!usesSerial || !QFileInfo::exists(path))
            break;
    }
    return path;
}

} // namespace kvc
