#include "file_name_template.h"

#include "system_helpers.h"

#include <QFileInfo>

namespace kvc {

QString ExpandFilenameTemplate(const QString& templ, const QDateTime& when, qint64 serial,
                               bool* usedSerial) {
    QString out;
    bool used = false;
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
        if (c == QLatin1Char('#')) {
            int run = 0;
            while (i < templ.size() && templ[i] == QLatin1Char('#')) {
                ++run;
                ++i;
            }
            --i;
            out += ZeroPad(serial, run);
            used = true;
            continue;
        }
        out += c;
    }
    if (usedSerial)
        *usedSerial = used;
    return out;
}

QString AutoFormatExtension(int format) {
    static const char* ext[] = {".bmp", ".gif", ".jpg", ".png", ".tif", ".pdf"};
    return QString::fromLatin1(ext[format >= 0 && format <= 5 ? format : 3]);
}

QString SanitizeFileName(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QChar(0))
            c = QLatin1Char('_');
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
            ++serial;
        path = IncludeBackslash(folder) + name + extension;
        if (!usesSerial || !QFileInfo::exists(path))
            break;
    }
    return path;
}

} // namespace kvc
