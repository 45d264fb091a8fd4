/*
 * Tests the edge effects applied to captures: torn edges, drop shadows, the outline shadow, the
 * transparency key colour and watermarks. TornLine yields a repeatable, seed-driven polyline for
 * one edge. RenderEdgeEffects combines the options into a new image and grows it for shadows and
 * torn edges. ShadowGrey and WatermarkAnchor are checked on their own. EdgeEffectOptionsOf turns
 * TProgramSettings into options, and ApplyEdgeEffects is compared under two settings for a
 * freehand capture.
 */
#include "effects/edge_effects.h"
#include "effects/post_processing.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

QImage Filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Options with only a torn edge, unseeded so that the output repeats, and a fixed key colour.
// Sides 3 tears the right and bottom edges, and 1 only the bottom.
EdgeEffectOptions Torn(int size, int sides) {
    EdgeEffectOptions o;
    o.tornSize = size;
    o.tornSides = sides;
    o.randomSeeded = false;
    o.keyColour = qRgb(17, 77, 177);
    return o;
}

} // namespace

TEST(EdgeEffects, TornLinesAreRepeatableAndStayInTheirBand) {
    for (const auto& [length, depth] :
         std::vector<std::pair<int, int>>{{200, 18}, {37, 9}, {400000, 38}}) {
        TornRandom a(0), b(0);
        const std::vector<QPoint> line = TornLine(a, length, depth);
        EXPECT_EQ(line, TornLine(b, length, depth)) << "seed 0: the same edge every time";
        ASSERT_GE(line.size(), 2u);
        // The line starts halfway down its band, for example (0, 9) for depth 18. It must reach x
        // = length, never step back in x, and keep y within 0..depth.
        EXPECT_EQ(line.front(), QPoint(0, depth / 2));
        EXPECT_EQ(line.back().x(), length) << "it ends at the end of the edge";
        for (size_t i = 1; i < line.size(); ++i) {
            EXPECT_GE(line[i].x(), line[i - 1].x()) << "always forward";
            EXPECT_GE(line[i].y(), 0);
            EXPECT_LE(line[i].y(), depth);
        }
    }
    TornRandom seeded(12345);
    // A different seed must give a different line, which shows the seed is used.
    EXPECT_NE(TornLine(seeded, 500, 18), [] {
        TornRandom zero(0);
        return TornLine(zero, 500, 18);
    }());
}

TEST(EdgeEffects, SizesGrowAsTheRulesSay) {
    const QImage picture = Filled(200, 100, QColor(30, 140, 60));
    EXPECT_EQ(RenderEdgeEffects(picture, Torn(10, 3)).size(), QSize(207, 107))
        << "a torn edge alone brings the one-pixel outline shadow: 7 pixels more";
    EdgeEffectOptions shadow;
    shadow.shadowOffset = 3;
    shadow.shadowRadius = 3;
    shadow.shadowDarkness = 7;
    EXPECT_EQ(RenderEdgeEffects(picture, shadow).size(), QSize(221, 121)) << "2 x 3 + 15";
    EdgeEffectOptions none;
    EXPECT_EQ(RenderEdgeEffects(picture, none).size(), picture.size());
    // With no effect chosen, the output is only converted to RGB32.
    EXPECT_EQ(RenderEdgeEffects(picture, none), picture.convertToFormat(QImage::Format_RGB32));

    // Too low for a torn edge: only the outline shadow, the picture whole.
    const QImage low = Filled(200, 29, QColor(30, 140, 60));
    const QImage outlined = RenderEdgeEffects(low, Torn(10, 1));
    ASSERT_EQ(outlined.size(), QSize(207, 36));
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(outlined.pixel(3 + x, 3 + 28), qRgb(30, 140, 60)) << x;
}

TEST(EdgeEffects, TornBandsKeyColourShadowAndDeterminism) {
    // Both sides torn 30 deep on 1000 x 40: the band is H - 10 = 30 deep on both sides, so the
    // picture left of it and above it is untouched.
    const QImage wide = Filled(1000, 40, QColor(30, 140, 60));
    const QImage torn = RenderEdgeEffects(wide, Torn(30, 3));
    ASSERT_EQ(torn.size(), QSize(1007, 47));
    // Row 9 lies above the bottom band (rows 10..39), and x below 970 lies left of the right band,
    // so these pixels keep their colour. The picture is offset by 3.
    for (int x = 0; x < 1000 - 30; x += 7)
        ASSERT_EQ(torn.pixel(3 + x, 3 + 9), qRgb(30, 140, 60)) << x;
    int removed = 0;
    // Row 39, the picture's last, lies beyond the torn line almost everywhere, so over 900 of its
    // 1000 pixels must differ.
    for (int x = 0; x < 1000; ++x)
        removed += torn.pixel(3 + x, 3 + 39) != qRgb(30, 140, 60);
    EXPECT_GT(removed, 900) << "the last row is beyond the torn line";
    EXPECT_EQ(RenderEdgeEffects(wide, Torn(30, 3)), torn) << "unseeded: pixel for pixel again";
    EdgeEffectOptions seeded = Torn(30, 3);
    seeded.randomSeeded = true;
    EXPECT_NE(RenderEdgeEffects(wide, seeded), torn);

    // A pixel of exactly the key colour inside the picture becomes background.
    QImage keyed = Filled(100, 100, Qt::white);
    keyed.setPixel(50, 50, qRgb(17, 77, 177));
    // Torn(0, 0) turns tearing off but keeps the key colour set on the options.
    EdgeEffectOptions shadow = Torn(0, 0);
    shadow.shadowOffset = 3, shadow.shadowRadius = 3, shadow.shadowDarkness = 10;
    const QImage shaded = RenderEdgeEffects(keyed, shadow);
    // The growth here is 2 x 3 + 15 = 21, and half of it, by integer division, is 10.
    const QPoint inside = QPoint(50, 50) + QPoint(10, 10); // the picture sits at 21 / 2
    EXPECT_NE(shaded.pixel(inside), qRgb(17, 77, 177));
    // x 112 is two pixels past the picture's right edge at 110, where the shadow, cast down and
    // right, falls.
    EXPECT_LT(qGray(shaded.pixel(10 + 100 + 2, 10 + 50)), 200) << "the shadow at the right";
    EXPECT_EQ(shaded.pixel(0, 0), qRgb(255, 255, 255)) << "and none at the top left";
}

TEST(EdgeEffects, ShadowGreysAnchorsAndWatermark) {
    // ShadowGrey(10) gives 230 and ShadowGrey(100) black, falling about 25 per step.
    const int greys[10] = {230, 204, 178, 153, 128, 102, 76, 51, 26, 0};
    for (int d = 1; d <= 10; ++d)
        EXPECT_EQ(ShadowGrey(d * 10), greys[d - 1]) << d;

    const QSize picture(400, 300), mark(100, 50);
    // With a 400 x 300 picture and a 100 x 50 mark, position 6 anchors at the bottom right, (300,
    // 250). The offset (-35, -35) moves it to (265, 215). Positions 1, 3 and 5 centre the mark
    // across, at x 150.
    EXPECT_EQ(WatermarkAnchor(picture, mark, 6, -35, -35), QPoint(265, 215));
    EXPECT_EQ(WatermarkAnchor(picture, mark, 0, 5, 6), QPoint(5, 6));
    EXPECT_EQ(WatermarkAnchor(picture, mark, 1, 0, 0), QPoint(150, 0));
    EXPECT_EQ(WatermarkAnchor(picture, mark, 3, 0, 0), QPoint(150, 125));
    EXPECT_EQ(WatermarkAnchor(picture, mark, 5, 0, 0), QPoint(150, 250));
    EXPECT_EQ(WatermarkAnchor(picture, mark, 9, 0, 0), QPoint(300, 250))
        << "a position out of range is the bottom right";

    QTemporaryDir dir;
    QImage stamp(10, 10, QImage::Format_ARGB32);
    stamp.fill(qRgba(200, 20, 20, 255));
    // The stamp is opaque red with one transparent corner pixel. Position 0 with offset (5, 5)
    // places it at (5, 5), so (8, 8) shows the stamp's pixel (3, 3).
    stamp.setPixel(0, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(stamp.save(dir.filePath("mark.png")));
    EdgeEffectOptions o;
    o.watermarkFile = dir.filePath("mark.png");
    o.watermarkPos = 0;
    o.watermarkX = 5;
    o.watermarkY = 5;
    o.watermarkOpacity = 10;
    const QImage marked = RenderEdgeEffects(Filled(50, 40, Qt::white), o);
    EXPECT_EQ(marked.size(), QSize(50, 40)) << "a watermark alone keeps the size";
    EXPECT_EQ(marked.pixel(8, 8), qRgb(200, 20, 20)) << "opaque: the watermark's own pixel";
    EXPECT_EQ(marked.pixel(5, 5), qRgb(255, 255, 255)) << "its transparent pixel shows below";
    o.watermarkOpacity = 5;
    const QRgb half = RenderEdgeEffects(Filled(50, 40, Qt::white), o).pixel(8, 8);
    // Opacity 5 blends green 20 over white 255 about halfway: (20 + 255) / 2 = 137.5.
    EXPECT_NEAR(qGreen(half), 137, 2);
    o.watermarkFile = dir.filePath("missing.png");
    EXPECT_EQ(RenderEdgeEffects(Filled(50, 40, Qt::white), o), Filled(50, 40, Qt::white))
        << "a missing file is skipped";
}

TEST(EdgeEffects, OptionsFromTheSettings) {
    TProgramSettings s;
    s.UseDropShadow = false;
    s.UseTornEdge = true;
    s.TornEdgeBorder = 0;
    s.UseWatermark = true;
    s.WatermarkFile = "/nonexistent/mark.png";
    s.DropShadowDark = 42;
    const EdgeEffectOptions o = EdgeEffectOptionsOf(s, qRgb(17, 77, 177));
    // With UseDropShadow off, the radius is 0 and the darkness 8, whatever DropShadowDark holds.
    // The stored 42 is only held to 10 once the shadow is on.
    EXPECT_EQ(o.shadowRadius, 0);
    EXPECT_EQ(o.shadowDarkness, 8);
    EXPECT_EQ(o.tornSides, 1) << "border 0 is the bottom";
    EXPECT_EQ(o.tornSize, 10);
    EXPECT_TRUE(o.watermarkFile.isEmpty()) << "the file does not exist";
    EXPECT_TRUE(o.randomSeeded);
    EXPECT_TRUE(WatermarkUnreadable(s));
    s.UseDropShadow = true;
    EXPECT_EQ(EdgeEffectOptionsOf(s, 0).shadowDarkness, 10) << "darkness held to 1..10";
}

// A capture of a shape of its own (freehand) with shadow and torn edge both on: the shadow
// follows its outline, and no torn edge is cut into it.
TEST(EdgeEffects, AFreehandCaptureGetsTheShadowButNoTornEdge) {
    TProgramSettings both;
    both.UseEffects = true;
    both.UseDropShadow = true;
    both.UseTornEdge = true;
    both.UseWatermark = false;
    TProgramSettings shadowOnly = both;
    shadowOnly.UseTornEdge = false;
    const QImage picture = Filled(120, 90, QColor(40, 120, 200));
    QImage freehand = picture, expected = picture;
    const QRgb key = ColorToRgb(TransparencyKeyColor);
    // The freehand call has the torn edge on and the reference has it off. Equal output shows that
    // tearing is dropped for the freehand capture while its shadow is kept.
    ApplyEdgeEffects(freehand, both, key, false, false);
    ApplyEdgeEffects(expected, shadowOnly, key, false, true);
    EXPECT_EQ(freehand, expected);
}
