/*
 * Converts between typed text and stored settings values, with a default whenever the text is not
 * an integer or the value falls outside its range. Also holds the rules for which controls show
 * and where the autostart desktop entry lives in the platform's startup folders.
 */
#include "settings_rules.h"

#include "base/system_helpers.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace kvc {
namespace {

// Surrounding spaces are trimmed first. " 42 " gives 42, while "4.2" or "" gives no value.
std::optional<int> IntegerOf(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

bool IsValidFilenameTemplate(const QString& text) {
    // The text is checked after trimming, so a template of only spaces is rejected.
    const QString t = text.trimmed();
    return !t.isEmpty() && !t.contains(QLatin1Char('\\')) && !t.contains(QLatin1Char('/')) &&
           !t.contains(QLatin1Char('*'));
}

QStringList DefaultTemplateLines() {
    return {QStringLiteral("$Y-$M-$D_$H$N$S"),
            QCoreApplication::translate("kvc::TSettingsWin", "螢幕截圖#####")};
}

QString FilenameTemplateHelp() {
    return QCoreApplication::translate(
        "kvc::TSettingsWin",
        "#  - 一個連續的阿拉伯數字\n$Y -  年\n$M -  月\n$D -  日\n$H -  時\n$N -  分\n$S "
        "-  秒\n\n案例 1: 當使用 $Y-$M-$D_$H$N$S 時, JPEG 檔案會命名為 "
        "2006-06-18_190326.jpg\n案例 2: 當使用 ScreenShot##### 時, 第 32 張 JPEG "
        "格式的螢幕截圖會被命名為 ScreenShot00032.jpg");
}

int SerialFromText(const QString& text) {
    // No range check: "0" or "-5" is stored as typed.
    return IntegerOf(text).value_or(1);
}

int JpegQualityFromText(const QString& text) {
    const int q = IntegerOf(text).value_or(90);
    // An out-of-range value falls back to 90, not to the nearest bound: "5" and "150" both give
    // 90.
    return q < 10 || q > 100 ? 90 : q;
}

int DelayFromText(const QString& text) {
    // A longer wait would hold the whole program for that time, so the field's own range
    // bounds what is stored.
    return std::clamp(IntegerOf(text).value_or(0), 0, 600);
}

// "abc" and "20000" both give `screenDpi`; "300" gives 300.
int DpiFromText(const QString& text, int screenDpi) {
    const int dpi = IntegerOf(text).value_or(screenDpi);
    return dpi < 10 || dpi > 5000 ? screenDpi : dpi;
}

int AutoOutputFormatInRange(int format) {
    // Out-of-range formats become 3.
    return format < 0 || format > 5 ? 3 : format;
}

int AutoGifColorInRange(int colourIndex) {
    // Out-of-range colour indexes become 6.
    return colourIndex < 0 || colourIndex > 6 ? 6 : colourIndex;
}

bool SerialControlsVisible(const QString& filenameTemplate) {
    return filenameTemplate.contains(QLatin1Char('#'));
}

bool SerialResetVisible(const QString& filenameTemplate, const QString& serialText) {
    // The serial is compared as text after trimming: " 1 " hides the reset button, but "01" shows
    // it.
    return SerialControlsVisible(filenameTemplate) && serialText.trimmed() != QStringLiteral("1");
}

FormatOption FormatOptionOf(int format) {
    // Only GIF, JPG and PNG have an option; BMP, TIF, PDF and unknown numbers get None.
    switch (format) {
    case 1:
        return FormatOption::GifColours;
    case 2:
        return FormatOption::JpegQuality;
    case 3:
        return FormatOption::PngDepth;
    default:
        return FormatOption::None;
    }
}

QString FormatOptionLabel(int format) {
    // Formats without an option also get the "品質 :" label.
    return format == 1 || format == 3 ? QCoreApplication::translate("kvc::TSettingsWin", "彩色 :")
                                      : QCoreApplication::translate("kvc::TSettingsWin", "品質 :");
}

QString StartupShortcutPath(platform::Platform& platform, int kind) {
    const QString folder = GetStartupFolder(platform, kind);
    // When no startup folder is found, the path is empty, and the callers below skip it.
    return folder.isEmpty()
               ? QString()
               : IncludeBackslash(folder) + QStringLiteral("Korvelant Capture.desktop");
}

bool StartupShortcutExists(platform::Platform& platform) {
    // The user's entry is checked first, then the system-wide one; the first that exists returns
    // true.
    for (int kind : {1, 2}) {
        const QString path = StartupShortcutPath(platform, kind);
        if (!path.isEmpty() && QFile::exists(path))
            return true;
    }
    return false;
}

void RemoveStartupShortcuts(platform::Platform& platform) {
    // Each removal's result is ignored, so an entry that is missing or cannot be removed is passed
    // over without notice.
    for (int kind : {1, 2})
        if (const QString path = StartupShortcutPath(platform, kind); !path.isEmpty())
            QFile::remove(path);
}

} // namespace kvc
