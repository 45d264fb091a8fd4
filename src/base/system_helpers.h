#pragma once
// Small stateless helpers on texts, files, monitors and versions. None reports an error: each
// returns the neutral result (empty text, false, 0, -1) when it cannot do its work.

#include "platform/platform.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <array>

namespace kvc {

// ---- system version --------------------------------------------------------------------
// The version facts the program's behaviour keys on. Our platforms report themselves as a
// modern NT-family system (6.1), so every "recent system" rule holds and the code is -1.
struct OsVersion {
    bool valid = false;
    bool ntFamily = false;
    int major = 0;
    int minor = 0;
    QString servicePack;
};
OsVersion CurrentOsVersion();
int WindowsVersionCode(const OsVersion& v);
int GetWindowsVersionCode();
bool IsOldWindows(int versionCode);
bool IsWindowsXPOrLater(const OsVersion& v);
bool IsWindowsVistaFamily(const OsVersion& v);
bool IsOldWindows();
bool IsWindowsXPOrLater();
bool IsWindowsVistaFamily();

// ---- folders ---------------------------------------------------------------------------
enum class SpecialFolder { AppData, Desktop, Documents, Pictures, Home, Temp };
QString GetSpecialFolderPath(SpecialFolder id);
QString GetAppDataFolder();
// 1: the user's autostart folder, 2: the system-wide one, as the desktop has them; empty when
// it has none.
QString GetStartupFolder(platform::Platform& platform, int kind);
// Appends the directory separator to a non-empty path that does not end with one.
QString IncludeBackslash(const QString& path);

// ---- texts -----------------------------------------------------------------------------
QString ZeroPad(qint64 number, int width);
QString ReplacePlaceholders(const QString& message, const QString& p1, const QString& p2 = {},
                            const QString& p3 = {});
QString FloatToShortText(int precision, int digits, double value);
QString ColorToHexText(quint32 colour); // colour is 0x00BBGGRR; text is RRGGBB
bool IsIntegerText(const QString& text);
QString TrimNulText(const QString& text);

struct ShadowParams {
    int horizontal = 3;
    int vertical = 3;
    int blur = 4;
    int intensity = 80;
    bool operator==(const ShadowParams&) const = default;
};
QString ShadowParamsToText(const ShadowParams& p);
ShadowParams TextToShadowParams(const QString& text);

// ---- files -----------------------------------------------------------------------------
// True while another process holds a write lock on the file or the file is still growing.
bool IsFileLocked(const QString& path);
// Waits up to about five seconds for the file to be released.
void WaitFileUnlocked(const QString& path);
QDateTime FileDateTime(const QString& path); // invalid when missing
// True when the file was modified less than 60 seconds from now, either way.
bool IsRecentFile(const QString& path);
qint64 FileSizeOf(const QString& path); // -1 when missing

// ---- monitors --------------------------------------------------------------------------
// `monitors` in the platform's fixed order (primary first). Edges count as inside.
int MonitorIndexAt(const QVector<QRect>& monitors, int x, int y);
QRect MonitorRectAt(const QVector<QRect>& monitors, int x, int y);
// The top left that centres a form of `size` on `monitor`, rounded to the nearest pixel.
QPoint CentreOn(const QRect& monitor, const QSize& size);

// ---- pictures --------------------------------------------------------------------------
// Every pixel of the bottom-right pixel's colour becomes fully transparent.
void MakeCornerColorTransparent(QImage& image);

// ---- hints -----------------------------------------------------------------------------
// Top-left of a hint window of `size` asked for at `rect`, kept inside `desktop`.
QPoint HintPosition(const QRect& desktop, const QRect& rect, const QSize& size);

} // namespace kvc
