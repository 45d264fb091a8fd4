/*
 * Lays out and paints the caption band around a picture. LayOutCaption measures the information
 * line in its fixed bold font and the user's text wrapped at the band's inner width.
 * PaintCaptionBand draws with the same pixel fonts and the same eliding, so the measured heights
 * match what is drawn. RenderCaptionBand combines the two: it builds a canvas tall enough for
 * picture and band, and at least as wide as the band, centres the picture and paints the band
 * above or below it. CaptionInfoLine and CaptionStyleOf build the texts and the style from the
 * settings.
 */
#include "caption.h"

#include <QTextBoundaryFinder>

#include "base/colour.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kvc {
namespace {

// Fonts are given in points and drawn at 96 dots per inch, whatever the picture's resolution.
QFont PixelFont(const QFont& font) {
    // Example: 10 points become lround(10 × 96 / 72) = lround(13.33) = 13 pixels, never less than
    // 1. A font with no positive point size keeps its size unchanged.
    QFont f = font;
    if (font.pointSizeF() > 0)
        f.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

Qt::Alignment AlignmentOf(CaptionAlign a) {
    switch (a) {
    case CaptionAlign::Centre:
        return Qt::AlignHCenter;
    case CaptionAlign::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The box is 1 << 20 pixels tall so that its height never cuts the text. The text is elided
// exactly as PaintCaptionBand draws it, so the measured height is the drawn one. Width is kept at
// least 1.
int WrappedHeight(const QFont& font, const QString& text, int width, Qt::Alignment align) {
    const QFontMetrics m(font);
    return m
        .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), int(align) | Qt::TextWordWrap,
                      ElideUnbreakableRuns(text, m, width))
        .height();
}

} // namespace

// Line breaks (CRLF as well as LF) are kept, and each line is walked from one break opportunity to
// the next. Each piece is checked against `width` on its own.
QString ElideUnbreakableRuns(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
    for (QString& line : lines) {
        // The places where a line may break are the script's own: between words in Latin
        // text, between almost any two characters in Chinese.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
        QString out;
        qsizetype start = 0;
        while (breaks.toNextBoundary() != -1) {
            const qsizetype end = breaks.position();
            const QString piece = line.mid(start, end - start);
            // Trailing spaces are left out of the measurement, so a word that fits only without
            // its following space is not cut. When a run is elided, the spaces are put back after
            // the ellipsis so the line still breaks there.
            qsizetype visible = piece.size();
            while (visible > 0 && piece.at(visible - 1).isSpace())
                --visible;
            const QString run = piece.left(visible);
            out += metrics.horizontalAdvance(run) > width
                       ? metrics.elidedText(run, Qt::ElideRight, width) + piece.mid(visible)
                       : piece;
            start = end;
        }
        // Whatever follows the last boundary found is appended unchanged.
        line = out + line.mid(start);
    }
    return lines.join(QLatin1Char('\n'));
}

QFont CaptionInfoFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    f.setBold(true);
    return f;
}

CaptionLayout LayOutCaption(int pictureWidth, const QString& info, const QString& user,
                            const CaptionStyle& style) {
    CaptionLayout l;
    // A default layout has bandHeight 0, which PaintCaptionBand and RenderCaptionBand take as no
    // band.
    if (info.isEmpty() && user.isEmpty())
        return l;
    // The padding p puts the text 3 pixels inside the border. For example, border 3 gives p = 6; a
    // border outside 0..10 is clamped.
    const int b = std::clamp(style.borderSize, 0, 10), p = b + 3;
    l.width = pictureWidth;
    if (!info.isEmpty()) {
        const QFontMetrics m(PixelFont(CaptionInfoFont()));
        l.infoHeight = m.height();
        // The band, and with it the whole result, grows wider than the picture when the
        // information line needs more room.
        l.width = std::max(l.width, m.horizontalAdvance(info) + 2 * p);
    }
    l.width = std::max(l.width, 200);
    if (!user.isEmpty())
        l.userHeight =
            WrappedHeight(PixelFont(style.font), user, l.width - 2 * p, AlignmentOf(style.align));
    // The extra 10 pixels are 5 between the two texts (see the user text's top in
    // PaintCaptionBand) and 5 below. Example: p 6, info 16, user 40 gives 12 + 16 + 40 + 10 = 78.
    l.bandHeight = 2 * p + l.infoHeight + l.userHeight + (l.userHeight > 0 ? 10 : 0);
    return l;
}

void PaintCaptionBand(QImage& target, int top, const CaptionLayout& l, const QString& info,
                      const QString& user, const CaptionStyle& style) {
    if (l.bandHeight <= 0)
        return;
    const int b = std::clamp(style.borderSize, 0, 10), p = b + 3, w = l.width;
    QPainter painter(&target);
    // The border is drawn by filling the whole band with its colour and then the inner rectangle
    // with the background.
    if (b > 0)
        painter.fillRect(QRect(0, top, w, l.bandHeight), style.borderColour);
    painter.fillRect(QRect(b, top + b, w - 2 * b, l.bandHeight - 2 * b), style.backColour);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (l.infoHeight > 0) {
        painter.setFont(PixelFont(CaptionInfoFont()));
        painter.setPen(Qt::black);
        // The information line is always black, whatever the style's font colour.
        painter.drawText(QRect(p, top + p, w - 2 * p, l.infoHeight),
                         Qt::AlignLeft | Qt::TextWordWrap, info);
    }
    if (l.userHeight > 0) {
        const QFont font = PixelFont(style.font);
        painter.setFont(font);
        painter.setPen(style.fontColour);
        painter.drawText(QRect(p, top + p + l.infoHeight + 5, w - 2 * p, l.userHeight),
                         int(AlignmentOf(style.align)) | Qt::TextWordWrap,
                         ElideUnbreakableRuns(user, QFontMetrics(font), w - 2 * p));
    }
}

QImage RenderCaptionBand(const QImage& picture, const QString& info, const QString& user,
                         const CaptionStyle& style) {
    const CaptionLayout l = LayOutCaption(picture.width(), info, user, style);
    if (l.bandHeight <= 0)
        return picture;
    // A white RGB32 canvas, so the strips beside a picture narrower than the band stay white. The
    // resolution is carried over.
    QImage out(l.width, picture.height() + l.bandHeight, QImage::Format_RGB32);
    out.fill(Qt::white);
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    const int pictureTop = style.atBottom ? 0 : l.bandHeight;
    {
        QPainter p(&out);
        // The picture is centred horizontally. Example: a 150-pixel picture in a 200-pixel band is
        // drawn at x 25.
        p.drawImage((l.width - picture.width()) / 2, pictureTop, picture);
    }
    PaintCaptionBand(out, style.atBottom ? picture.height() : 0, l, info, user, style);
    return out;
}

QString CaptionInfoLine(bool computer, bool user, bool dateTime, const QString& computerName,
                        const QString& userName, const QDateTime& now) {
    QString line;
    // Empty parts are skipped, so no separator ever appears doubled or at an end.
    const auto append = [&line](const QString& part) {
        if (part.isEmpty())
            return;
        if (!line.isEmpty())
            line += QStringLiteral("  ,  ");
        line += part;
    };
    if (computer)
        append(computerName);
    if (user)
        append(userName);
    if (dateTime) {
        // The locale's short date, and the time of day in hours, minutes and seconds: the
        // toolkit's long time formats carry fields it cannot print ("B" for the part of the day)
        // and the time zone's name.
        append(QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               now.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return line;
}

CaptionStyle CaptionStyleOf(const TProgramSettings& s) {
    CaptionStyle c;
    c.borderColour = ColorToQColor(s.CaptionBorderColor);
    c.backColour = ColorToQColor(s.CaptionBKColor);
    // A size outside 0..10 falls back to 3, rather than being clamped as LayOutCaption does.
    c.borderSize = s.CaptionBorderSize < 0 || s.CaptionBorderSize > 10 ? 3 : s.CaptionBorderSize;
    c.atBottom = s.CaptionBottom;
    c.font = QFont(s.CaptionFontName);
    // A size of 0 or less becomes 16 points.
    c.font.setPointSize(s.CaptionFontSize > 0 ? s.CaptionFontSize : 16);
    c.font.setBold((s.CaptionFontStyle & fsBold));
    c.font.setItalic((s.CaptionFontStyle & fsItalic));
    c.font.setUnderline((s.CaptionFontStyle & fsUnderline));
    c.font.setStrikeOut((s.CaptionFontStyle & fsStrikeOut));
    c.fontColour = ColorToQColor(s.CaptionFontColor);
    // A stored value of 1 gives centre and 2 gives right; every other value gives left.
    c.align = s.CaptionAlign == 1   ? CaptionAlign::Centre
              : s.CaptionAlign == 2 ? CaptionAlign::Right
                                    : CaptionAlign::Left;
    return c;
}

QString CaptionFontDescription(const QFont& font) {
    QString text = QStringLiteral(" ") + font.family() + QStringLiteral(" , ") +
                   QString::number(font.pointSize());
    // Each set style adds its translated word, looked up in the "kvc::TCommentSettings" context,
    // after " , ".
    if (font.bold())
        text +=
            QStringLiteral(" , ") + QCoreApplication::translate("kvc::TCommentSettings", "粗體");
    if (font.italic())
        text +=
            QStringLiteral(" , ") + QCoreApplication::translate("kvc::TCommentSettings", "斜體");
    if (font.underline())
        text +=
            QStringLiteral(" , ") + QCoreApplication::translate("kvc::TCommentSettings", "下劃線");
    if (font.strikeOut())
        text +=
            QStringLiteral(" , ") + QCoreApplication::translate("kvc::TCommentSettings", "移除線");
    return text;
}

} // namespace kvc
