#pragma once
// The caption band: an information line (computer, user, date and time) and the user's text in
// a framed band added above or below a picture, whose canvas grows to make room so that no pixel
// of the picture is covered.

#include "base/settings/program_settings.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>

namespace kvc {

enum class CaptionAlign { Left = 0, Centre = 1, Right = 2 };

struct CaptionStyle {
    QColor borderColour = Qt::red;
    QColor backColour = Qt::white;
    int borderSize = 3;
    bool atBottom = false;
    QFont font;
    QColor fontColour = Qt::blue;
    CaptionAlign align = CaptionAlign::Left;
};

// The band's geometry for a picture `pictureWidth` wide; texts are laid out as drawn.
struct CaptionLayout {
    int width = 0;      // of the picture with its band
    int bandHeight = 0; // 0: no band
    int infoHeight = 0;
    int userHeight = 0;
};
CaptionLayout LayOutCaption(int pictureWidth, const QString& info, const QString& user,
                            const CaptionStyle& style);

// The text as the band shows it `width` pixels wide: it wraps where its script allows a line
// to break (between words, between Chinese characters); only a run that cannot break and is
// wider than the band is cut with an ellipsis.
QString ElideUnbreakableRuns(const QString& text, const QFontMetrics& metrics, int width);

// Draws the band of `layout` into `target` with its top at `top`.
void PaintCaptionBand(QImage& target, int top, const CaptionLayout& layout, const QString& info,
                      const QString& user, const CaptionStyle& style);

// The picture with its band; the picture itself when both texts are empty.
QImage RenderCaptionBand(const QImage& picture, const QString& info, const QString& user,
                         const CaptionStyle& style);

// The enabled parts, computer name, user name, date and time, joined by "  ,  ".
QString CaptionInfoLine(bool computer, bool user, bool dateTime, const QString& computerName,
                        const QString& userName, const QDateTime& now);

CaptionStyle CaptionStyleOf(const TProgramSettings& s);
// The font of the information line: Arial, 10 points, bold.
QFont CaptionInfoFont();
// The font description shown by the caption settings: " name , size , 粗體 , …".
QString CaptionFontDescription(const QFont& font);

} // namespace kvc
