/*
 * Tests how a caption band is laid out and drawn with a picture, and the dialog that sets it up.
 * LayOutCaption derives the band's width and heights from a picture width, an information line,
 * free text and a CaptionStyle. RenderCaptionBand draws the band with its frame, places the
 * picture above or below it and widens narrow pictures. ElideUnbreakableRuns cuts only text that
 * cannot wrap, and CaptionInfoLine joins the chosen host, user and time parts. The last test
 * drives TCommentSettings from loading, through preview and reset, to storing into
 * TProgramSettings.
 */
#include "effects/caption.h"
#include "effects/forms/comment_settings.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

using namespace kvc;

namespace {

QImage Filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Height of one information line at the pixel size the band uses, so that band heights can be
// predicted exactly.
int InfoHeight() {
    QFont f = CaptionInfoFont();
    f.setPixelSize(13); // 10 points at 96 dots per inch
    return QFontMetrics(f).height();
}

// A fixed font keeps the measured text heights independent of the system's default font.
CaptionStyle Style(int border, bool bottom) {
    CaptionStyle s;
    s.borderSize = border;
    s.atBottom = bottom;
    s.font = QFont(QStringLiteral("DejaVu Sans"));
    s.font.setPointSize(12);
    return s;
}

} // namespace

TEST(Caption, BandGeometryFollowsTheLayoutRules) {
    // Only an information line, border 3: band = 2 (3 + 3) + line height, the frame 3 pixels
    // wide all round, the picture below it.
    const QImage picture = Filled(300, 40, Qt::green);
    const QImage info = RenderCaptionBand(picture, "HOST", "", Style(3, false));
    const int band = 12 + InfoHeight();
    ASSERT_EQ(info.size(), QSize(300, 40 + band));
    // The points lie on the 3-pixel red frame: x 0..2 on the left, x 297..299 on the right, and
    // rows band - 3 to band - 1 at the bottom, including both corners sampled.
    for (const QPoint p : {QPoint(0, 0), QPoint(2, band / 2), QPoint(299, band - 1),
                           QPoint(150, band - 3), QPoint(297, 5)})
        EXPECT_EQ(info.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    // (3, band - 4) is the first pixel past the frame on both axes.
    EXPECT_EQ(info.pixel(3, band - 4), qRgb(255, 255, 255)) << "inside the frame";
    EXPECT_EQ(info.pixel(150, band), qRgb(0, 255, 0)) << "the picture starts below the band";

    // Only free text, border 0, at the bottom: band = 6 + text height + 10.
    const CaptionLayout l = LayOutCaption(300, "", "one line", Style(0, true));
    const QImage user = RenderCaptionBand(picture, "", "one line", Style(0, true));
    EXPECT_EQ(l.bandHeight, 6 + l.userHeight + 10);
    ASSERT_EQ(user.height(), 40 + l.bandHeight);
    // With atBottom set, the band follows the picture, so row 0 is green and row 40 is the band's
    // first row. That row is white because border 0 draws no frame.
    EXPECT_EQ(user.pixel(150, 0), qRgb(0, 255, 0)) << "the picture stays on top";
    EXPECT_EQ(user.pixel(0, 40), qRgb(255, 255, 255)) << "no frame at border 0";

    // Nothing to write: the picture as it was.
    EXPECT_EQ(RenderCaptionBand(picture, "", "", Style(3, false)), picture);
}

TEST(Caption, NarrowPicturesWidenAndLongWordsAreCut) {
    const QImage small = Filled(100, 50, Qt::blue);
    // A 100-wide picture is widened to 200. The band is on top, so the picture's rows begin at
    // bandHeight and row bandHeight + 10 crosses the picture.
    const QImage out = RenderCaptionBand(small, "", "x", Style(2, false));
    ASSERT_EQ(out.width(), 200);
    const int bandHeight = out.height() - 50;
    // The picture fills x 50..149, centred in 200 with 50 white columns on each side.
    EXPECT_EQ(out.pixel(49, bandHeight + 10), qRgb(255, 255, 255)) << "white beside the picture";
    EXPECT_EQ(out.pixel(50, bandHeight + 10), qRgb(0, 0, 255)) << "the picture centred";
    EXPECT_EQ(out.pixel(149, bandHeight + 10), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(150, bandHeight + 10), qRgb(255, 255, 255));

    // A word far wider than the band takes one line, cut, and never widens the band.
    const QString word(400, QLatin1Char('W'));
    const CaptionLayout one = LayOutCaption(300, "", "W", Style(0, false));
    // 400 W characters laid out in 300 keep the width at 300 and the height of a single W. The
    // word is therefore cut to one line.
    const CaptionLayout longWord = LayOutCaption(300, "", word, Style(0, false));
    EXPECT_EQ(longWord.width, 300);
    EXPECT_EQ(longWord.userHeight, one.userHeight);
    // A wide information line widens the band.
    const CaptionLayout wide =
        LayOutCaption(100, QString(80, QLatin1Char('M')), "", Style(3, false));
    EXPECT_GT(wide.width, 200);
}

TEST(Caption, TextWrapsWhereItsScriptAllowsAndOnlyUnbreakableRunsAreCut) {
    // The font must cover the Chinese text at 16 pixels. Width 200 makes each case overflow a
    // single line.
    QFont font(QStringLiteral("Noto Sans CJK TC"));
    font.setPixelSize(16);
    const QFontMetrics m(font);
    const int width = 200;
    const QString chinese = QString::fromUtf8(
        "這是一段很長的中文題注，沒有任何空格，但它應該在字與字之間換行，而不是被截斷。");
    const QString longRun(80, QLatin1Char('W'));
    // cut says whether the shown text must hold an ellipsis (U+2026). Text that is able to wrap
    // must come back unchanged.
    struct Case {
        const char* what;
        QString text;
        bool cut;
    } cases[] = {
        {"Chinese longer than a line", chinese, false},
        {"Latin words", QStringLiteral("several short words that fill more than one line"), false},
        {"one unbreakable run", longRun, true},
        {"Chinese, then an unbreakable run", chinese + QLatin1Char(' ') + longRun, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = ElideUnbreakableRuns(c.text, m, width);
        EXPECT_EQ(shown.contains(QChar(0x2026)), c.cut) << shown.toStdString();
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
        }
    }
    CaptionStyle style = Style(0, false);
    style.font = font;
    const CaptionLayout oneLine = LayOutCaption(width, "", QString::fromUtf8("題注"), style);
    const CaptionLayout wrapped = LayOutCaption(width, "", chinese, style);
    // Chinese without spaces must wrap between characters into at least three lines' height, while
    // the band stays 200 wide.
    EXPECT_GE(wrapped.userHeight, 3 * oneLine.userHeight) << "the Chinese text takes its lines";
    EXPECT_EQ(wrapped.width, width);
}

TEST(Caption, InformationLineOrderAndSeparators) {
    const QDateTime at(QDate(2026, 12, 13), QTime(17, 6, 7));
    // The locale's short date and the time of day, nothing the toolkit cannot print.
    const QLocale was;
    // The three flags pick the host, the user and the time, in that order. Chosen parts are joined
    // by two spaces, a comma and two spaces. The time part follows each locale's short date
    // format.
    for (const auto& [locale, expected] :
         std::vector<std::pair<const char*, const char*>>{{"zh_TW", "2026/12/13 17:06:07"},
                                                          {"zh_CN", "2026/12/13 17:06:07"},
                                                          {"en_US", "12/13/26 17:06:07"}}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(CaptionInfoLine(true, false, true, "HOST", "me", at),
                  QStringLiteral("HOST  ,  ") + QString::fromLatin1(expected))
            << locale;
    }
    // Restoring the saved default keeps later tests from running under the last locale that was
    // set.
    QLocale::setDefault(was);
    EXPECT_EQ(CaptionInfoLine(true, true, false, "HOST", "me", at), "HOST  ,  me");
    EXPECT_EQ(CaptionInfoLine(true, true, false, "", "me", at), "me")
        << "a failed query is skipped";
    EXPECT_EQ(CaptionInfoLine(false, false, false, "HOST", "me", at), "");
}

TEST(CaptionSettings, LoadsPreviewsResetsAndStores) {
    TProgramSettings s;
    s.CaptionBorderSize = 42; // out of range: shown as 3
    s.CaptionAlign = 9;       // no button pressed
    s.UseCaption = false;
    TCommentSettings dialog(s, "HOST", "me", false);
    EXPECT_EQ(dialog.CaptionBorderSize->value(), 3);
    EXPECT_FALSE(dialog.BntLeft->isChecked() || dialog.BntCenter->isChecked() ||
                 dialog.BntRight->isChecked());
    // The dialog is shown so that isVisible can report the real state; GroupBox1 follows the
    // UseCaption tick.
    dialog.show();
    EXPECT_FALSE(dialog.GroupBox1->isVisible()) << "the options show only with the box ticked";
    dialog.UseCaption->setChecked(true);
    EXPECT_TRUE(dialog.GroupBox1->isVisible());
    // In the 504 x 216 preview the band lies over the top of the sample: (0, 0) is frame red and
    // (250, 210) is the sample's grey 240.
    EXPECT_EQ(dialog.preview().size(), QSize(504, 216));
    EXPECT_EQ(dialog.preview().pixel(0, 0), qRgb(255, 0, 0)) << "the band over the sample's top";
    EXPECT_EQ(dialog.preview().pixel(250, 210), qRgb(240, 240, 240));
    // Ticking CaptionBottom moves the frame to the last row, 215.
    dialog.CaptionBottom->setChecked(true);
    EXPECT_EQ(dialog.preview().pixel(0, 215), qRgb(255, 0, 0)) << "now at the bottom";

    // Reset restores font, alignment and the top position. UseCaption, ticked before the reset, is
    // still stored as true by OK.
    dialog.BntResetClick();
    EXPECT_EQ(dialog.FontLabel->text(), " Arial , 16 , 粗體");
    EXPECT_TRUE(dialog.BntLeft->isChecked());
    // The alignment buttons are exclusive, so choosing centre unticks left; centre is stored as 1.
    dialog.BntCenter->setChecked(true);
    EXPECT_FALSE(dialog.BntLeft->isChecked());
    dialog.BntOKClick();
    EXPECT_TRUE(s.UseCaption);
    EXPECT_EQ(s.CaptionBorderSize, 3);
    EXPECT_EQ(s.CaptionAlign, 1);
    EXPECT_EQ(s.CaptionFontSize, 16);
    EXPECT_EQ(s.CaptionFontStyle, FontStyles(fsBold));
    EXPECT_FALSE(s.CaptionBottom) << "reset puts the band on top";
    EXPECT_EQ(s.CaptionFontColor, 0xFF0000) << "blue";
}
