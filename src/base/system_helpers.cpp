/*
 * Implements the stateless helpers: version codes, standard-folder lookups through QStandardPaths,
 * text formatting and parsing, file probes, monitor hit-testing, colour-key transparency and hint
 * placement. The version queries all go through CurrentOsVersion, which here reports a valid
 * NT-family 6.1 system, so WindowsVersionCode yields -1 and the old-system checks are false. The
 * file-lock helpers block the calling thread while they sample.
 */
#include "system_helpers.h"

#include "colour.h"

#include "platform/file_locks.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

namespace kvc {

// ---- system version --------------------------------------------------------------------

OsVersion CurrentOsVersion() {
    // Not a Windows system: answer as a current NT-family one so that no rule for old
    // systems ever applies.
    return OsVersion{true, true, 6, 1, QString()};
}

int WindowsVersionCode(const OsVersion& v) {
    if (!v.valid)
        return -1;
    if (!v.ntFamily) {
        if (v.major == 4 && v.minor == 0)
            return 0;
        if (v.major == 4 && v.minor == 10)
            return v.servicePack.size() >= 2 && v.servicePack[1] == QLatin1Char('A') ? 2 : 1;
        if (v.major == 4 && v.minor == 90)
            return 3;
        return -1;
    }
    if (v.major <= 4)
        return 4;
    if (v.major == 5 && v.minor == 0)
        return 5;
    if (v.major == 5 && v.minor == 1)
        return 6;
    return -1;
}

int GetWindowsVersionCode() {
    return WindowsVersionCode(CurrentOsVersion());
}
bool IsOldWindows(int code) {
    // Codes 0 to 4 count as old; -1, 5 and 6 do not.
    return code >= 0 && code <= 4;
}
bool IsWindowsXPOrLater(const OsVersion& v) {
    return v.valid && v.ntFamily && ((v.major > 4 && v.minor > 0) || v.major == 6);
}
bool IsWindowsVistaFamily(const OsVersion& v) {
    return v.valid && v.ntFamily && v.major == 6;
}
bool IsOldWindows() {
    return IsOldWindows(GetWindowsVersionCode());
}
bool IsWindowsXPOrLater() {
    return IsWindowsXPOrLater(CurrentOsVersion());
}
bool IsWindowsVistaFamily() {
    return IsWindowsVistaFamily(CurrentOsVersion());
}

// ---- folders ---------------------------------------------------------------------------

QString GetSpecialFolderPath(SpecialFolder id) {
    // Home is the fallback when the switch matches no case.
    QStandardPaths::StandardLocation loc = QStandardPaths::HomeLocation;
    switch (id) {
    case SpecialFolder::AppData:
        loc = QStandardPaths::GenericConfigLocation;
        break;
    case SpecialFolder::Desktop:
        loc = QStandardPaths::DesktopLocation;
        break;
    case SpecialFolder::Documents:
        loc = QStandardPaths::DocumentsLocation;
        break;
    case SpecialFolder::Pictures:
        loc = QStandardPaths::PicturesLocation;
        break;
    case SpecialFolder::Home:
        loc = QStandardPaths::HomeLocation;
        break;
    case SpecialFolder::Temp:
        loc = QStandardPaths::TempLocation;
        break;
    }
    return QStandardPaths::writableLocation(loc);
}

QString GetAppDataFolder() {
    return GetSpecialFolderPath(SpecialFolder::AppData);
}

QString GetStartupFolder(platform::Platform& platform, int kind) {
    return platform.shell ? platform.shell->startupFolder(kind) : QString();
}

QString IncludeBackslash(const QString& path) {
    // Only '/' is checked; "a" becomes "a/", and an empty path stays empty rather than becoming a
    // root.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

// ---- texts -----------------------------------------------------------------------------

QString ZeroPad(qint64 number, int width) {
    QString text = QString::number(number);
    // Width counts every character and longer numbers are kept whole: 7 with width 3 gives "007",
    // 1234 gives "1234".
    while (text.size() < width)
        text.prepend(QLatin1Char('0'));
    return text;
}

QString ReplacePlaceholders(const QString& message, const QString& p1, const QString& p2,
                            const QString& p3) {
    QString out = message;
    // %1% is always replaced, even by empty text; %2% and %3% only when their value is non-empty,
    // so an empty value leaves its marker in place.
    out.replace(QStringLiteral("%1%"), p1);
    if (!p2.isEmpty())
        out.replace(QStringLiteral("%2%"), p2);
    if (!p3.isEmpty())
        out.replace(QStringLiteral("%3%"), p3);
    return out;
}

QString FloatToShortText(int precision, int digits, double value) {
    if (!std::isfinite(value))
        return QString();
    const QLocale c = QLocale::c();
    // Round to `precision` significant digits first, as a fixed-point format of that
    // precision does, then to `digits` decimals.
    double rounded = value;
    if (precision > 0 && value != 0.0) {
        // Example: precision 3, digits 2, value 12345.678 gives "1.23e+04" here, so rounded is
        // 12300; fixed is "12300.00", and the 'g' form of the parsed value is "12300". A zero
        // value or a precision of 0 skips this step.
        rounded = c.toDouble(c.toString(value, 'g', qBound(1, precision, 18)));
    }
    const QString fixed = c.toString(rounded, 'f', qBound(0, digits, 18));
    bool ok = false;
    const double back = c.toDouble(fixed, &ok);
    if (!ok)
        return QString();
    QString general = c.toString(back, 'g', 15);
    // A small negative value such as -0.001 with 2 digits prints as "-0.00" and parses back to
    // negative zero, which would show as "-0".
    if (general == QLatin1String("-0"))
        general = QStringLiteral("0");
    return general;
}

QString ColorToHexText(quint32 colour) {
    // The low 24 bits of ColorToRgb's result, as six upper-case hex digits padded with zeros.
    return QStringLiteral("%1")
        .arg(ColorToRgb(TColor(colour)) & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
        .toUpper();
}

bool IsIntegerText(const QString& text) {
    bool ok = false;
    // Decimal only; empty text or a value outside int's range gives false.
    text.toInt(&ok, 10);
    return ok;
}

QString TrimNulText(const QString& text) {
    QString out = text;
    // Trailing NULs are dropped and inner ones become spaces, so "a", NUL, "b", NUL, NUL gives "a
    // b".
    while (out.endsWith(QChar(0)))
        out.chop(1);
    out.replace(QChar(0), QLatin1Char(' '));
    return out;
}

QString ShadowParamsToText(const ShadowParams& p) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(p.horizontal)
        .arg(p.vertical)
        .arg(p.blur)
        .arg(p.intensity);
}

ShadowParams TextToShadowParams(const QString& text) {
    // Parses "h,v,b,i". A field that is no integer becomes 3, and parsing stops at the first
    // missing comma with the later fields at their defaults: "5,x" gives 5,3,4,80, and text
    // without a comma gives all defaults. After each comma only the next 100 characters are kept.
    ShadowParams p;
    auto number = [](const QString& s) {
        bool ok = false;
        const int v = s.toInt(&ok);
        return ok ? v : 3;
    };
    QString rest = text;
    qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return p;
    p.horizontal = number(rest.left(comma));
    rest = rest.mid(comma + 1, 100);
    comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return p;
    p.vertical = number(rest.left(comma));
    rest = rest.mid(comma + 1, 100);
    comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return p;
    p.blur = number(rest.left(comma));
    p.intensity = number(rest.mid(comma + 1));
    return p;
}

// ---- files -----------------------------------------------------------------------------

bool IsFileLocked(const QString& path) {
    // Directories and missing paths count as unlocked.
    if (!QFileInfo(path).isFile())
        return false;
    if (platform::HasForeignWriteLock(path))
        return true;
    // A file another program is still writing keeps growing; sample its size briefly.
    const qint64 before = QFileInfo(path).size();
    QThread::msleep(50);
    return QFileInfo(path).size() != before;
}

void WaitFileUnlocked(const QString& path) {
    // Paths containing '?' and missing files return at once. Otherwise there are at most five
    // checks, about 1050 ms apiece while locked, and it returns silently even if the file stays
    // locked.
    if (path.contains(QLatin1Char('?')) || !QFileInfo::exists(path))
        return;
    for (int i = 0; i < 5; ++i) {
        if (!IsFileLocked(path))
            return;
        QThread::msleep(1000);
    }
}

QDateTime FileDateTime(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

bool IsRecentFile(const QString& path) {
    const QDateTime when = FileDateTime(path);
    // The absolute difference lets future timestamps count too; a missing file gives an invalid
    // time and so false.
    return when.isValid() && std::abs(when.msecsTo(QDateTime::currentDateTime())) < 60 * 1000;
}

qint64 FileSizeOf(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// ---- monitors --------------------------------------------------------------------------

int MonitorIndexAt(const QVector<QRect>& monitors, int x, int y) {
    // Zero or one monitor gives 0 without testing; a point on no monitor also gives 0.
    if (monitors.size() <= 1)
        return 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect& m = monitors[i];
        // left+width is one pixel past QRect::right(), so a point on the border between two
        // monitors matches the earlier one in the list.
        if (x >= m.left() && x <= m.left() + m.width() && y >= m.top() && y <= m.top() + m.height())
            return i;
    }
    return 0;
}

QRect MonitorRectAt(const QVector<QRect>& monitors, int x, int y) {
    // Without this check an empty list would be indexed at 0.
    if (monitors.isEmpty())
        return {};
    return monitors[MonitorIndexAt(monitors, x, y)];
}

QPoint CentreOn(const QRect& monitor, const QSize& size) {
    // lround rounds halves away from zero: width 101 with a form 100 wide gives an offset of 1; a
    // form larger than the monitor gets a negative offset.
    return {monitor.left() + int(std::lround((monitor.width() - size.width()) / 2.0)),
            monitor.top() + int(std::lround((monitor.height() - size.height()) / 2.0))};
}

// ---- pictures --------------------------------------------------------------------------

void MakeCornerColorTransparent(QImage& image) {
    if (image.isNull())
        return;
    // Non-premultiplied ARGB32 lets rows be read as QRgb; alpha is forced to 0xFF on both sides of
    // the compare, and matches become 0, fully transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(image.width() - 1, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
}

// ---- hints -----------------------------------------------------------------------------

QPoint HintPosition(const QRect& desktop, const QRect& rect, const QSize& size) {
    int left = rect.left();
    int top = rect.top();
    // Example: desktop 1920x1080, top 1000, height 100: 1085 < 1100, so top becomes 1080-100-32 =
    // 948. Horizontally left moves once left+width exceeds the width minus 5; only left is clamped
    // to the desktop's left edge.
    if (desktop.height() + 5 < size.height() + top)
        top = desktop.height() - size.height() - 32;
    if (desktop.width() - 5 < size.width() + left)
        left = desktop.width() - size.width() - 5;
    if (left < desktop.left())
        left = desktop.left();
    return {left, top};
}

} // namespace kvc
