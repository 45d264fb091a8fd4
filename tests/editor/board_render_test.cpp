/*
 * Tests FlattenObjects, which draws board objects onto a picture, both plain and anti-aliased. It
 * covers arrow head geometry, highlighter blending, rounded corners, fills, outlines, opacity,
 * shadows, lines, strokes, text and bitmaps. It also covers the round trip of styled text through
 * a QTextDocument and a check that smooth drawing leaves pixels outside an object untouched. The
 * helpers build white pictures and solid boxes, and find a colour on a row while ignoring the top
 * byte.
 */
#include "editor/board/board_render.h"
#include "editor/board/board_tools.h"
#include "editor/board/text_document.h"

#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace kvc::board;

namespace {

QImage Blank(int w, int h, QColor c = Qt::white) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The outline is solid only when pen is above 0, so Box(r, fill) draws a fill with no outline.
BoardObject Box(QRect r, QColor fill, int pen = 0) {
    BoardObject o;
    o.kind = ObjectKind::Box;
    o.setRect(r);
    o.brushColour = fill;
    o.brushSolid = true;
    o.penWidth = pen;
    o.penSolid = pen > 0;
    o.penColour = Qt::black;
    return o;
}

// Compares only the low 24 bits, so the alpha byte of either side never matters. Returns -1 when
// the row lacks the colour.
int FirstOfColour(const QImage& img, int y, QRgb colour) {
    for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
            return x;
    return -1;
}

} // namespace

// A horizontal line ending at (200, 0). Each head point is the end minus a length or notch along
// the line, plus or minus the sideways half-width.
TEST(BoardRender, ArrowHeadsFollowTheWidthTable) {
    struct Case {
        int width;
        double zoom;
        double sideways, length, notch;
    };
    // Each row gives the width, zoom, half-width, length and notch. Width 3 at zoom 2 doubles the
    // width 3 row (6, 26, 22 to 12, 52, 44). Width 1 at 1.5 scales 3, 18 and 15 to 4.5, 27 and
    // 22.5, and halves round up to 5 and 23.
    for (const Case& c : std::vector<Case>{{1, 1, 3, 18, 15},
                                           {2, 1, 4, 19, 16},
                                           {3, 1, 6, 26, 22},
                                           {4, 1, 8, 33, 26},
                                           {5, 1, 8, 33, 26},
                                           {10, 1, 13, 43, 36},
                                           {3, 2, 12, 52, 44},
                                           {1, 1.5, 5, 27, 23}}) { // 4.5 and 22.5 round up
        const ArrowHead head = MakeArrowHead({0, 0}, {200, 0}, c.width, c.zoom);
        const QPolygonF expected{{200 - c.length, -c.sideways},
                                 {200 - c.notch, 0},
                                 {200 - c.length, c.sideways},
                                 {200, 0}};
        EXPECT_EQ(head.head, expected) << c.width << " at " << c.zoom;
        EXPECT_EQ(head.notch, QPointF(200 - c.notch, 0));
    }
}

TEST(BoardRender, HighlighterKeepsDarkPixelsDark) {
    QImage img = Blank(30, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 10; x < 20; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
        for (int x = 20; x < 30; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    }
    BoardObject marker = Box(QRect(0, 0, 30, 10), QColor(255, 255, 0));
    marker.highlight = true;
    // The board's own view holds its picture premultiplied; an editor's picture is RGB32.
    for (const QImage& picture : {img, img.convertToFormat(QImage::Format_ARGB32_Premultiplied)})
        for (bool antialias : {false, true}) {
            const QImage out = FlattenObjects(picture, {marker}, antialias);
            EXPECT_EQ(out.pixel(5, 5), qRgb(255, 255, 0)) << "white becomes yellow";
            EXPECT_EQ(out.pixel(15, 5), qRgb(0, 0, 0)) << "black stays black";
            EXPECT_EQ(out.pixel(25, 5), qRgb(0, 0, 0)) << "blue has nothing in common with yellow";
            EXPECT_EQ(out.format(), picture.format());
        }
}

// The default highlighter template has its shadow on. The highlight's own pixels, from corner (10,
// 10) to corner (49, 29), must stay pure yellow, while (51, 31), just past the bottom-right, must
// be darkened.
TEST(BoardRender, AHighlighterWithEveryDefaultKeepsItsColour) {
    // The default highlighter has a shadow: it falls around the highlight, never under it.
    const kvc::TTextBoardSettings defaults;
    BoardObject marker = TemplateFor(Tool::Highlighter, defaults, ShadowRecordsOf(defaults));
    ASSERT_TRUE(marker.shadow.enabled) << "the default this test is about";
    marker.brushColour = QColor(255, 255, 0);
    marker.setRect(QRect(10, 10, 40, 20));
    for (bool antialias : {false, true}) {
        const QImage out = FlattenObjects(Blank(80, 50), {marker}, antialias);
        for (const QPoint at : {QPoint(10, 10), QPoint(30, 20), QPoint(49, 29)})
            EXPECT_EQ(out.pixel(at), qRgb(255, 255, 0)) << at.x() << "," << at.y();
        EXPECT_LT(qGray(out.pixel(51, 31)), 255) << "the shadow shows beside it";
    }
}

TEST(BoardRender, RoundedCornersAreTwentyPixelsOfTheSurface) {
    BoardObject box = Box(QRect(10, 10, 80, 40), Qt::red);
    // The kRoundName name is what makes the box rounded here.
    box.name = kRoundName;
    const QImage sharp = FlattenObjects(Blank(100, 60), {box}, false);
    // On the top row the straight edge starts where the 20 x 20 corner ellipse ends.
    const int plain = FirstOfColour(sharp, 10, qRgb(255, 0, 0));
    EXPECT_GE(plain, 10 + 7);
    EXPECT_LE(plain, 10 + 11);
    EXPECT_EQ(sharp.pixel(10, 10), qRgb(255, 255, 255)) << "the corner itself is cut";
    EXPECT_EQ(sharp.pixel(50, 30), qRgb(255, 0, 0));
    // Drawn at twice the size, the same corner covers 10 x 10 picture pixels.
    const QImage smooth = FlattenObjects(Blank(100, 60), {box}, true);
    // With anti-aliasing, red begins 3 to 6 pixels in: the corner covers 10 x 10 picture pixels. A
    // green value under 20 picks out nearly solid red among blended edge pixels.
    int firstRed = -1;
    for (int x = 10; x < 40 && firstRed < 0; ++x)
        if (qGreen(smooth.pixel(x, 10)) < 20)
            firstRed = x;
    EXPECT_GE(firstRed, 10 + 3);
    EXPECT_LE(firstRed, 10 + 6);
}

TEST(BoardRender, FillsOutlinesOpacityAndShadows) {
    // No pen: the fill reaches the edge; with a pen the outline lies inside the box.
    const QImage fill = FlattenObjects(Blank(40, 40), {Box(QRect(5, 5, 20, 20), Qt::blue)}, false);
    EXPECT_EQ(fill.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(fill.pixel(24, 24), qRgb(0, 0, 255));
    EXPECT_EQ(fill.pixel(25, 25), qRgb(255, 255, 255));
    const QImage outlined =
        FlattenObjects(Blank(40, 40), {Box(QRect(5, 5, 20, 20), Qt::blue, 3)}, false);
    // A 3-pixel outline covers columns 5, 6 and 7 inside the box, and the fill starts at 8.
    // Nothing is drawn outside the rectangle.
    for (int x : {5, 6, 7})
        EXPECT_EQ(outlined.pixel(x, 15), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(outlined.pixel(8, 15), qRgb(0, 0, 255));
    EXPECT_EQ(outlined.pixel(4, 15), qRgb(255, 255, 255));

    BoardObject half = Box(QRect(5, 5, 20, 20), Qt::red);
    // Transparency 128 over white leaves red at 255 and halves green and blue to about 127.
    half.transparency = 128;
    const QRgb blended = FlattenObjects(Blank(40, 40), {half}, false).pixel(15, 15);
    EXPECT_NEAR(qRed(blended), 255, 1);
    EXPECT_NEAR(qGreen(blended), 127, 2);

    BoardObject shadowed = Box(QRect(5, 5, 20, 20), Qt::red);
    // The shadow is offset by (4, 4). (27, 27) falls past the box's bottom-right, (2, 2) lies on
    // the far side, and (15, 15) is under the box itself.
    shadowed.shadow = {true, 2.0, 4, 4, 80};
    const QImage shade = FlattenObjects(Blank(40, 40), {shadowed}, false);
    EXPECT_LT(qGray(shade.pixel(27, 27)), 200) << "the shadow shows below and to the right";
    EXPECT_EQ(shade.pixel(2, 2), qRgb(255, 255, 255)) << "and not on the other side";
    EXPECT_EQ(shade.pixel(15, 15), qRgb(255, 0, 0)) << "the object covers its shadow";
}

TEST(BoardRender, LinesStrokesTextAndPictures) {
    BoardObject line;
    line.kind = ObjectKind::Line;
    line.left = 5, line.top = 20, line.right = 95, line.bottom = 20;
    line.penWidth = 3;
    line.penColour = Qt::black;
    const QImage plain = FlattenObjects(Blank(100, 40), {line}, false);
    // A 3-pixel line along row 20 inks rows 19 to 21 and leaves row 17 white.
    EXPECT_EQ(plain.pixel(50, 19), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(50, 21), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(50, 17), qRgb(255, 255, 255));
    line.arrow = true;
    const QImage arrow = FlattenObjects(Blank(100, 40), {line}, false);
    // At x 75 the head reaches row 17, where the plain shaft does not. At x 95 the point leaves
    // row 26 white.
    EXPECT_EQ(arrow.pixel(75, 17), qRgb(0, 0, 0)) << "the head is wider than the shaft";
    EXPECT_EQ(plain.pixel(75, 17), qRgb(255, 255, 255));
    EXPECT_EQ(arrow.pixel(95, 26), qRgb(255, 255, 255)) << "and ends in a point";

    BoardObject pen;
    pen.kind = ObjectKind::Polyline;
    pen.points = QPolygon({QPoint(10, 10), QPoint(30, 10), QPoint(30, 30)});
    pen.penWidth = 1;
    pen.penColour = Qt::green;
    const QImage stroke = FlattenObjects(Blank(40, 40), {pen}, false);
    EXPECT_EQ(stroke.pixel(20, 10), qRgb(0, 255, 0));
    EXPECT_EQ(stroke.pixel(30, 20), qRgb(0, 255, 0));

    BoardObject text;
    text.kind = ObjectKind::TextBox;
    text.setRect(QRect(0, 0, 120, 40));
    // Mixes Latin and CJK characters. The only check is that more than 30 pixels come out dark.
    text.text = QStringLiteral("Hi 你好");
    text.font = QFont(QStringLiteral("DejaVu Sans"), 14);
    text.penWidth = 0;
    text.borderSolid = false;
    const QImage written = FlattenObjects(Blank(120, 40), {text}, true);
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            dark += qGray(written.pixel(x, y)) < 100;
    EXPECT_GT(dark, 30);

    BoardObject picture;
    picture.kind = ObjectKind::Bitmap;
    picture.setRect(QRect(10, 10, 20, 20));
    // A 2 x 2 bitmap stretched to 20 x 20. Its transparent bottom-right pixel lets the white below
    // show at (28, 28).
    picture.bitmap = QImage(2, 2, QImage::Format_ARGB32);
    picture.bitmap.fill(QColor(200, 10, 10));
    picture.bitmap.setPixel(1, 1, qRgba(0, 0, 0, 0));
    const QImage placed = FlattenObjects(Blank(40, 40), {picture}, false);
    EXPECT_EQ(placed.pixel(12, 12), qRgb(200, 10, 10)) << "stretched to its rectangle";
    EXPECT_EQ(placed.pixel(28, 28), qRgb(255, 255, 255)) << "transparent pixels show below";
}

// Characters with a style of their own are drawn in it, and survive a trip through the editor's
// document at any zoom.
TEST(BoardRender, TextRunsAreDrawnInTheirOwnStyleAndReadBackExactly) {
    BoardObject text;
    text.kind = ObjectKind::TextBox;
    text.setRect(QRect(0, 0, 200, 60));
    text.text = QStringLiteral("ab\ncd");
    text.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    text.penWidth = 0;
    text.borderSolid = false;
    // Measures the rows spanned by dark ink (grey under 160) and counts pixels that are strongly
    // blue with little red.
    const auto inkHeightAndBlue = [](const QImage& image) {
        int top = image.height(), bottom = -1, blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qGray(p) < 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                blue += qBlue(p) > 200 && qRed(p) < 80;
            }
        return std::pair{bottom - top, blue};
    };
    const auto [plainHeight, plainBlue] =
        inkHeightAndBlue(FlattenObjects(Blank(200, 60), {text}, false));
    // A 24-point blue TextRun must make the ink more than 8 rows taller and add over 10 blue
    // pixels. Without runs there is no blue at all.
    TextRun large{1, 1, text.font, Qt::blue};
    large.font.setPointSize(24);
    text.runs = {large};
    const auto [styledHeight, styledBlue] =
        inkHeightAndBlue(FlattenObjects(Blank(200, 60), {text}, false));
    EXPECT_GT(styledHeight, plainHeight + 8)
        << "the 24-point character makes the first line taller";
    EXPECT_EQ(plainBlue, 0);
    EXPECT_GT(styledBlue, 10) << "in its own colour";

    TextRun italic{3, 2, text.font, Qt::darkGreen};
    italic.font.setItalic(true);
    italic.font.setPointSizeF(7.5);
    text.runs.push_back(italic);
    // Each zoom fills a document and reads it back into a copy with no runs. The text, every run
    // (including the 7.5-point italic one) and the base font must match exactly.
    for (double zoom : {0.25, 1.0, 1.5, 3.0}) {
        QTextDocument document;
        FillTextDocument(document, text, zoom);
        BoardObject back = text;
        back.runs.clear();
        ReadTextDocument(document, back);
        EXPECT_EQ(back.text, text.text) << zoom;
        EXPECT_EQ(back.runs, text.runs) << zoom;
        EXPECT_EQ(back.font, text.font) << zoom;
    }
}

TEST(BoardRender, SmoothFlatteningLeavesEveryOtherPixelAlone) {
    // Every pixel gets a different colour from its neighbours, so any pixel the smooth path
    // rewrote outside the object would no longer match.
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    BoardObject ellipse = Box(QRect(20, 10, 20, 20), Qt::red, 2);
    ellipse.kind = ObjectKind::Ellipse;
    const QImage out = FlattenObjects(img, {ellipse}, true);
    // Outside the rectangle PaintedRect reports for the ellipse, every pixel must be unchanged.
    // Flattening no objects must return the picture unchanged.
    const QRect touched = PaintedRect(ellipse);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (!touched.contains(x, y)) {
                ASSERT_EQ(out.pixel(x, y), img.pixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(FlattenObjects(img, {}, true), img);
}
