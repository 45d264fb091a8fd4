#pragma once
// The settings window's rules apart from its controls: what a typed value is stored as, which
// controls a value shows, the default templates and the autostart entry's place.

#include "platform/platform.h"

#include <QString>
#include <QStringList>

namespace kvc {

// A template must not be blank and must not name a folder or a wildcard: no "\", "/" or "*".
bool IsValidFilenameTemplate(const QString& text);
// The two templates offered when the user keeps none.
QStringList DefaultTemplateLines();
QString FilenameTemplateHelp();

// Typed numbers as stored: the fallback when the text is not an integer, and the range rules.
int SerialFromText(const QString& text);             // 1 when not a number
int JpegQualityFromText(const QString& text);        // 90 when not a number or outside 10..100
int DelayFromText(const QString& text);              // 0 when not a number; held to 0..600
int DpiFromText(const QString& text, int screenDpi); // the screen's when not a number or
                                                     // outside 10..5000
// The automatic-save values held to the ranges the save knows.
int AutoOutputFormatInRange(int format);  // 0..5, else 3 (PNG)
int AutoGifColorInRange(int colourIndex); // 0..6, else 6 (256 colours)

// Serial controls show only for a template with "#"; the reset button also needs a serial
// other than 1.
bool SerialControlsVisible(const QString& filenameTemplate);
bool SerialResetVisible(const QString& filenameTemplate, const QString& serialText);

// The label and option list beside the automatic-save format: 0 BMP, 1 GIF, 2 JPG, 3 PNG,
// 4 TIF, 5 PDF.
enum class FormatOption { None, GifColours, JpegQuality, PngDepth };
FormatOption FormatOptionOf(int format);
QString FormatOptionLabel(int format); // "彩色 :" for GIF and PNG, "品質 :" otherwise

// The desktop entry that starts the program silently with the session: the user's (kind 1) or
// the system-wide one (kind 2).
QString StartupShortcutPath(platform::Platform& platform, int kind);
bool StartupShortcutExists(platform::Platform& platform);
void RemoveStartupShortcuts(platform::Platform& platform);

} // namespace kvc
