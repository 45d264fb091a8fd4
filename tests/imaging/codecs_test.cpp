// Every format the program writes, read back by our readers and by an independent decoder;
// damaged and hostile files; the palette reduction and the JPEG quality estimate.
#include "imaging/codecs/jpeg.h"
#include "imaging/image_io.h"
#include "imaging/quantize.h"

#include <openjpeg.h>

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace kvc::imaging;

namespace {

// A small screen-like picture: flat areas, a gradient, hard edges. `colours` caps the number
// of distinct colours (0: as many as the gradient makes).
QImage Fixture(int colours = 0) {
    // Each pixel is set in turn: a base colour first, then the red block over it, then, when
    // `colours` is given, a palette colour that replaces both.
    QImage img(67, 45, QImage::Format_RGB32); // odd sizes catch padding faults
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The 20 left columns are flat light grey. To their right, red and green rise with x
            // and y and blue is (x*y) % 256, which wraps and so makes hard jumps; x=30, y=10 gives
            // (90, 50, 44).
            QRgb c = x < 20 ? qRgb(240, 240, 240) : qRgb(x * 3, y * 5, (x * y) % 256);
            // Columns 41..66 of rows 31..44 become a flat red block whose borders are hard edges.
            if (y > 30 && x > 40)
                c = qRgb(200, 0, 0);
            // The colour comes only from the index, so the picture holds at most `colours`
            // distinct colours. With x=12, y=15 and colours=16, the index is (2+2)%16 = 4, which
            // gives qRgb(52, 188, 108).
            if (colours > 0) {
                const int i = (x / 5 + y / 7) % colours;
                c = qRgb(i * 13 % 256, i * 47 % 256, i * 91 % 256);
            }
            img.setPixel(x, y, c);
        }
    return img;
}

// A picture for the lossy formats: smooth areas and edges, no noise.
QImage Smooth() {
    // Same layout as Fixture without the red block and with blue held at 128, so the gradient has
    // no wrapping jumps for a lossy coder to smear.
    QImage img(67, 45, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, x < 20 ? qRgb(240, 240, 240) : qRgb(x * 3, y * 5, 128));
    return img;
}

// Counts pixels whose RGB differs, ignoring alpha through the 0xFFFFFF mask. It returns -1 for a
// size mismatch, so an EXPECT_EQ against 0 also fails when sizes differ.
int Mismatches(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int wrong = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            wrong += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return wrong;
}

// Peak signal-to-noise ratio over R, G and B. `b` is read at `a`'s coordinates, so callers pass
// pictures of equal size. An error of 1 in every channel gives mse 1 and 10*log10(65025), about
// 48.1 dB.
double Psnr(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += d * d;
        }
    // With an empty `a` this is 0/0, which is NaN. The result is then NaN, and any EXPECT_GT on it
    // fails.
    const double mse = sum / (3.0 * a.width() * a.height());
    // Identical pictures give mse 0, and 99 stands in for the infinite ratio so comparisons still
    // work.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The picture as ImageMagick decodes `file`, through a PNG it writes.
QImage DecodedByImageMagick(const QString& file, const QString& format = QString()) {
    // The argument looks like "j2k:/path/f11.j2k[0]": an optional forced decoder prefix, then
    // "[0]" to take only the first frame. The decoded result goes to stdout as PNG.
    QProcess convert;
    convert.start(QStringLiteral("/usr/bin/convert"),
                  {(format.isEmpty() ? QString() : format + QLatin1Char(':')) + file + "[0]",
                   QStringLiteral("png:-")});
    // On a timeout or a failing exit the result is a null QImage. Its size is 0 x 0, so the
    // caller's size assertion reports the failure.
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        return {};
    return QImage::fromData(convert.readAllStandardOutput(), "PNG");
}

} // namespace

TEST(Codecs, EveryWritableFormatRoundTripsThroughOurReaderAndAnIndependentOne) {
    QTemporaryDir dir;
    // One format setting per case. `minPsnr` set to 0 demands every pixel exact, and a positive
    // value is the lowest PSNR in dB that is accepted for lossy formats.
    struct Case {
        const char* extension;
        SaveOptions options;
        const QImage picture;
        double minPsnr; // 0: exact
        const char* magickFormat;
    };
    // Palette PNG and 4-bit GIF get pictures with 64 and 16 colours, so the indexed encodings can
    // hold every colour and still be checked exactly.
    SaveOptions palette;
    palette.pngPalette = true;
    SaveOptions gif16;
    gif16.gifBitsPerPixel = 4;
    // Lossless formats use Fixture and must match exactly. JPEG and JPEG 2000 use Smooth with PSNR
    // floors of 30 and 25 dB. The bare code stream is passed to ImageMagick with an explicit "j2k"
    // prefix.
    const std::vector<Case> cases = {
        {".bmp", {}, Fixture(), 0, ""},        {".png", {}, Fixture(), 0, ""},
        {".png", palette, Fixture(64), 0, ""}, {".gif", {}, Fixture(64), 0, ""},
        {".gif", gif16, Fixture(16), 0, ""},   {".jpg", {}, Smooth(), 30, ""},
        {".pcx", {}, Fixture(), 0, ""},        {".tga", {}, Fixture(), 0, ""},
        {".tif", {}, Fixture(), 0, ""},        {".ppm", {}, Fixture(), 0, ""},
        {".jp2", {}, Smooth(), 25, ""},        {".j2k", {}, Smooth(), 25, "j2k"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running counter makes names such as f0.bmp and f2.png unique, since .png and .gif
        // each appear twice.
        const QString path = dir.filePath(QStringLiteral("f%1%2").arg(n++).arg(c.extension));
        const SaveResult saved = SaveImageFile(c.picture, path, c.options);
        ASSERT_TRUE(saved.ok) << c.extension << " " << saved.error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // ReadImage decodes bytes with the extension as a hint. The size check comes before any
        // pixel comparison, because Mismatches and Psnr assume equal sizes.
        const QImage ours = ReadImage(file.readAll(), c.extension);
        ASSERT_EQ(ours.size(), c.picture.size()) << c.extension << ": our reader";
        const QImage theirs = DecodedByImageMagick(path, c.magickFormat);
        ASSERT_EQ(theirs.size(), c.picture.size()) << c.extension << ": ImageMagick";
        // Our reader and ImageMagick are held to the same bar, so a file only one of them reads
        // correctly still fails.
        for (const QImage& back : {ours, theirs}) {
            if (c.minPsnr == 0) {
                EXPECT_EQ(Mismatches(back, c.picture), 0) << c.extension;
            } else {
                EXPECT_GT(Psnr(back, c.picture), c.minPsnr) << c.extension;
            }
        }
    }
}

// A picture with transparency (a cleared hole, a half-transparent band) saved in each format:
// those without transparency store it laid on white, never on black.
TEST(Codecs, TransparencyIsLaidOnWhiteWhereTheFormatHasNone) {
    QTemporaryDir dir;
    QImage picture(64, 64, QImage::Format_ARGB32);
    // A transparent pixel with black colour values, which is what a cleared area holds. Laying it
    // on black instead of white would show in the hole check.
    picture.fill(qRgba(0, 0, 0, 0));                 // cleared: transparent black
    picture.setPixel(0, 0, qRgba(255, 255, 255, 0)); // cleared: transparent white
    for (int y = 32; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 200, 128)); // half transparent
    // Walks the codec table itself, so a newly added writable format is covered without editing
    // this test. Read-only codecs are skipped.
    for (const Codec& codec : Codecs()) {
        if (!codec.write)
            continue;
        const QString ext = codec.extensions.first();
        SCOPED_TRACE(ext.toStdString());
        const QString path = dir.filePath("hole" + ext);
        ASSERT_TRUE(SaveImageFile(picture, path, {}).ok);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The PDF is read here before the check below skips it, so the save and open assertions
        // still run for it.
        const QImage back = ReadImage(file.readAll(), ext);
        if (ext == ".pdf")
            continue; // read by no reader of ours; its JPEG is the same encoder's
        ASSERT_FALSE(back.isNull());
        // (10, 10) lies in the cleared top half and (30, 48) in the half-transparent band of rows
        // 32..63.
        const QRgb hole = back.pixel(10, 10), band = back.pixel(30, 48);
        // Formats that store alpha only need the hole to stay fully transparent. Their colour
        // values are not checked.
        if (codec.keepsTransparency) {
            EXPECT_EQ(qAlpha(hole), 0);
            continue;
        }
        // Flattened formats must turn the transparent-black hole white (grey level at least 245)
        // and fully opaque.
        EXPECT_GE(qGray(hole), 245) << "the hole is white";
        EXPECT_EQ(qAlpha(hole), 255);
        // Blue (0, 0, 200) at alpha 128 over white gives red 255*127/255 = 127 and blue
        // 200*128/255 + 127, about 227. The margin of 12 leaves room for the lossy formats.
        EXPECT_NEAR(qRed(band), 127, 12) << "the band is blue laid on white";
        EXPECT_NEAR(qBlue(band), 227, 12);
    }
}

TEST(Codecs, TiffIsLzwAndJpeg2000DecodesWithOpenJpegsOwnTool) {
    QTemporaryDir dir;
    ASSERT_TRUE(SaveImageFile(Fixture(), dir.filePath("a.tif")).ok);
    QProcess info;
    // tiffinfo's report must name the LZW compression scheme somewhere in its stdout.
    info.start("tiffinfo", {dir.filePath("a.tif")});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_TRUE(info.readAllStandardOutput().contains("LZW")) << "compressed with LZW";

    // Each JPEG 2000 flavour is decoded by OpenJPEG's command-line tool into a PPM. The result is
    // held to the same 25 dB floor as the round trip.
    for (const char* ext : {".jp2", ".j2k"}) {
        const QString in = dir.filePath(QStringLiteral("a%1").arg(ext));
        const QString out = dir.filePath(QStringLiteral("a%1.ppm").arg(ext));
        ASSERT_TRUE(SaveImageFile(Smooth(), in).ok) << ext;
        QProcess opj;
        opj.start("opj_decompress", {"-i", in, "-o", out});
        ASSERT_TRUE(opj.waitForFinished(30000));
        EXPECT_EQ(opj.exitCode(), 0) << ext << opj.readAllStandardError().toStdString();
        // If the tool wrote nothing, QImage(out) is null and Psnr returns NaN, so the comparison
        // fails instead of passing.
        EXPECT_GT(Psnr(QImage(out), Smooth()), 25) << ext;
    }
}

TEST(Codecs, PdfIsOnePageOfThePicturesSizeAtItsResolution) {
    QTemporaryDir dir;
    struct Case {
        int dpi;
        const char* pageSize;
    };
    // The page size is the pixel size scaled by 72/dpi. At 96 dpi, 67 x 45 pixels is 50.25 x 33.75
    // points, and the text expected is "50 x 34 pts". At 72 dpi, points equal pixels.
    for (const Case& c : std::vector<Case>{{96, "50 x 34 pts"}, {72, "67 x 45 pts"}}) {
        const QString path = dir.filePath(QStringLiteral("p%1.pdf").arg(c.dpi));
        SaveOptions o;
        o.dotsPerInch = c.dpi;
        ASSERT_TRUE(SaveImageFile(Fixture(), path, o).ok);
        QProcess info;
        info.start("pdfinfo", {path});
        ASSERT_TRUE(info.waitForFinished(10000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_EQ(info.exitCode(), 0) << text.toStdString();
        // The pattern requires exactly one page, followed by a newline so that "1" is not a prefix
        // of a larger count.
        EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.pageSize)) << text.toStdString();
        QProcess images;
        images.start("pdfimages", {"-list", path});
        ASSERT_TRUE(images.waitForFinished(10000));
        const QString list = QString::fromUtf8(images.readAllStandardOutput());
        // The embedded image must be the unscaled 67 x 45 picture, RGB with 3 components of 8
        // bits, and JPEG-encoded.
        EXPECT_TRUE(list.contains(QRegularExpression("image\\s+67\\s+45\\s+rgb\\s+3\\s+8\\s+jpeg")))
            << list.toStdString();
    }
}

TEST(Codecs, DamagedAndHostileFilesAreRefusedCleanly) {
    QTemporaryDir dir;
    std::vector<std::pair<std::string, QByteArray>> files;
    // Each format gets three damaged variants of a good encoding: the first half, the first 20
    // bytes, and a scrambled copy.
    for (const char* ext : {".bmp", ".png", ".gif", ".jpg", ".pcx", ".tga", ".tif", ".jp2"}) {
        const QByteArray good = EncodeImage(Fixture(), ext, {});
        ASSERT_FALSE(good.isEmpty()) << ext;
        files.push_back({std::string(ext) + " cut in half", good.left(good.size() / 2)});
        files.push_back({std::string(ext) + " header only", good.left(20)});
        QByteArray flipped = good;
        // Every 7th byte from offset 40 is inverted. The first 40 bytes stay intact, so the
        // signature and early header survive and the reader gets into the damaged body.
        for (qsizetype i = 40; i < flipped.size(); i += 7)
            flipped[i] = char(~flipped[i]);
        files.push_back({std::string(ext) + " scrambled", flipped});
    }
    // Headers that claim pictures far beyond the decoding cap.
    QByteArray pcx(128, '\0');
    // The remaining header bytes stay zero. Only these fields are set, and the case label states
    // the size they claim.
    pcx[0] = 0x0A;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = char(0xFF);
    pcx[9] = char(0xFF);
    pcx[10] = char(0xFF);
    pcx[11] = char(0xFF);
    pcx[65] = 3;
    pcx[66] = char(0xFF);
    pcx[67] = char(0xFF);
    files.push_back({"PCX of 65536 x 65536", pcx});
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = tga[13] = tga[14] = tga[15] = char(0xFF);
    tga[16] = 32;
    files.push_back({"TGA of 65535 x 65535 without pixels", tga});
    files.push_back({"empty", QByteArray()});
    files.push_back({"text", QByteArray("this is not a picture")});
    // Every file is read under every hint, including foreign hints and the empty one, so each
    // reader also sees other formats' bytes and text. The test relies on no crash.
    for (const auto& [what, bytes] : files) {
        // The empty hint leaves the reader to detect the format from the bytes alone.
        for (const char* hint : {".pcx", ".tga", ".jpg", ".bmp", ""}) {
            const QImage image = ReadImage(bytes, hint);
            // A damaged file may still give a picture (a readable top part), but never one
            // larger than the file's header said, nor a crash. Read as a format without a
            // signature (TGA), anything is some picture.
            if (!image.isNull() && what.rfind(hint, 0) == 0 && *hint) {
                // The size is checked only when the file is read as its own format. rfind(hint, 0)
                // == 0 tests that the label starts with the hint, so ".tga scrambled" read as
                // ".tga" qualifies. `*hint` is needed because the empty hint is a prefix of every
                // label.
                EXPECT_EQ(image.size(), Fixture().size()) << what << " as " << hint;
            }
        }
    }
    // The crafted headers' labels start with no hint, so the loop never checks them. Here each
    // must give a null image when read under its own extension.
    EXPECT_TRUE(ReadImage(pcx, ".pcx").isNull());
    EXPECT_TRUE(ReadImage(tga, ".tga").isNull());
}

namespace {

// Appends the low `bytes` bytes of `value`, most significant first. PutBig(b, 0x1234, 2) appends
// 0x12 then 0x34, and any higher bytes are dropped.
void PutBig(QByteArray& b, quint32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((value >> (8 * i)) & 0xFF));
}

// A JPEG 2000 code stream of a few dozen bytes whose header claims a picture of `side` x `side`
// in one tile with `components` components.
QByteArray ClaimingJ2k(quint32 side, int components) {
    QByteArray b("\xFF\x4F", 2); // start of code stream
    b.append("\xFF\x51", 2);     // image and tile size
    // The segment length grows by 3 bytes per component, matching the three bytes appended for
    // each component below.
    PutBig(b, quint32(38 + 3 * components), 2);
    PutBig(b, 0, 2);
    // Eight 4-byte big-endian fields, with `side` in four of them.
    for (quint32 v : {side, side, 0u, 0u, side, side, 0u, 0u})
        PutBig(b, v, 4);
    // The component count is a 2-byte field, so 1500 components fits.
    PutBig(b, quint32(components), 2);
    for (int c = 0; c < components; ++c)
        b.append("\x07\x01\x01", 3);
    b.append("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 14); // coding
    b.append("\xFF\x5C\x00\x04\x40\x40", 6);                                  // quantisation
    b.append("\xFF\x90\x00\x0A\x00\x00\x00\x00\x00\x00\x00\x01", 12);         // a tile part
    b.append("\xFF\x93\x00\x00\x00\x00\xFF\xD9", 8);
    return b;
}

} // namespace

// Small files whose headers claim decodings far larger than any picture the file could hold are
// refused before the decoder allocates them: JPEG 2000 components and tiles, a GIF's screen.
TEST(Codecs, SmallFilesClaimingHugeDecodingsAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* extension;
    } cases[] = {
        {"JPEG 2000 of 16384 x 16384 in one tile", ClaimingJ2k(16384, 3), ".j2k"},
        {"JPEG 2000 of 1500 components", ClaimingJ2k(64, 1500), ".j2k"},
        {"GIF with a 16000 x 16000 screen",
         QByteArray("GIF89a\x80\x3E\x80\x3E\x00\x00\x00"
                    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                    35),
         ".gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case stays under 6000 bytes. A refusal therefore has to come from what the header
        // claims, not from the amount of data in the file.
        EXPECT_LT(c.bytes.size(), 6000);
        // A null image is the refusal. The decode must not run at the claimed size.
        EXPECT_TRUE(ReadImage(c.bytes, c.extension).isNull());
    }
    // A GIF of a reasonable screen with a small frame in it is still read.
    const QByteArray small("GIF89a\x40\x00\x40\x00\x00\x00\x00"
                           ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                           35);
    // The result takes the screen's size rather than the small frame's, so a modest screen passes
    // the same check that refuses the huge one.
    EXPECT_EQ(ReadImage(small, ".gif").size(), QSize(64, 64));
}

TEST(Codecs, ReadersOfOurOwnTakeTheCommonKinds) {
    // TGA: 16-bit, bottom row first, not compressed: 2 x 2 pixels.
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 16;
    // Five bits per channel, where a channel at its maximum of 31 must come out as 255.
    const quint16 pixels[4] = {0x7C00, 0x03E0, 0x001F, 0x7FFF}; // red, green / blue, white
    // Each 16-bit pixel is stored low byte first.
    for (quint16 p : pixels) {
        tga.append(char(p & 0xFF));
        tga.append(char(p >> 8));
    }
    const QImage t = ReadImage(tga, ".tga");
    ASSERT_EQ(t.size(), QSize(2, 2));
    // The first two pixels in the file, red and green, must land in row 1, the bottom row.
    EXPECT_EQ(t.pixel(0, 1), qRgb(255, 0, 0)) << "the first row in the file is the bottom one";
    EXPECT_EQ(t.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(t.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(t.pixel(1, 0), qRgb(255, 255, 255));

    // PCX: 8 bits with a palette at the end, a run crossing nothing.
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = 2;  // xmax: 3 pixels wide
    pcx[10] = 0; // ymax: 1 row
    pcx[65] = 1;
    pcx[66] = 4;            // bytes per line (even)
    pcx.append(char(0xC3)); // three of index 5
    pcx.append(char(5));
    pcx.append(char(0)); // padding byte
    pcx.append(char(0x0C));
    QByteArray palette(768, '\0');
    // Entry 5 of the palette starts at byte 5*3 = 15, so bytes 15..17 are that entry's red, green
    // and blue.
    palette[15] = char(10);
    palette[16] = char(20);
    palette[17] = char(30);
    pcx.append(palette);
    const QImage p = ReadImage(pcx, ".pcx");
    ASSERT_EQ(p.size(), QSize(3, 1));
    // Pixel 2 is the last of the three-pixel run, so this checks the run covers the whole width.
    // The fourth byte of the line is padding and is never drawn.
    EXPECT_EQ(p.pixel(2, 0), qRgb(10, 20, 30));
}

TEST(Quantize, FewColoursStayExactManyBecomeAStablePalette) {
    const QImage few = Fixture(64);
    // 64 colours fit a 256-entry palette, so the indexed result must reproduce every pixel
    // exactly.
    const QImage q = QuantizeToPalette(few, 256);
    EXPECT_EQ(q.format(), QImage::Format_Indexed8);
    EXPECT_EQ(Mismatches(q.convertToFormat(QImage::Format_RGB32), few), 0);

    const QImage many = Fixture();
    // Two separate runs on the same input must give identical images, palette included. The
    // gradient has more colours than 16, so it has to be reduced.
    const QImage a = QuantizeToPalette(many, 16), b = QuantizeToPalette(many, 16);
    EXPECT_LE(a.colorCount(), 16);
    EXPECT_EQ(a, b) << "the same picture gives the same result";
    // The 16-colour result is held only to a loose 18 dB floor.
    EXPECT_GT(Psnr(a.convertToFormat(QImage::Format_RGB32), many), 18);
}

TEST(JpegQuality, EstimatedFromTheQuantisationTables) {
    for (int quality : {20, 50, 75, 90, 100}) {
        SaveOptions o;
        o.jpegQuality = quality;
        const QByteArray jpeg = EncodeImage(Fixture(), ".jpg", o);
        // The estimate, read back from the tables the encoder wrote, must land within 2 of each
        // setting from 20 to 100.
        EXPECT_NEAR(EstimateJpegQuality(jpeg), quality, 2) << quality;
    }
    // Unreadable input gives 0, both for a stream cut short after its first marker and for empty
    // input.
    EXPECT_EQ(EstimateJpegQuality(QByteArray("\xFF\xD8\xFF\xDB", 4)), 0) << "cut short";
    EXPECT_EQ(EstimateJpegQuality(QByteArray()), 0);
}

TEST(Codecs, FiltersComeFromTheTable) {
    const QStringList save = SaveFileFilters();
    // The save filters follow the order of this list, with PDF last and no read-only formats.
    EXPECT_EQ(save, (QStringList{"BMP 格式 (*.bmp)", "GIF 格式 (*.gif)", "JPEG 格式 (*.jpg)",
                                 "JPEG2000 (*.jp2)", "JPEG2000 編碼流 (*.j2k)", "PCX 格式 (*.pcx)",
                                 "PNG 格式 (*.png)", "PPM 格式 (*.ppm)", "TGA 格式 (*.tga)",
                                 "TIFF 格式 (*.tif *.tiff)", "Adobe PDF 格式 (*.pdf)"}))
        << save.join(" | ").toStdString();
    EXPECT_FALSE(save.join(' ').contains("*.ico")) << "icons are read only";
    // An alias maps to its format's filter, and case is ignored. An unknown extension falls back
    // to the first entry, BMP.
    EXPECT_EQ(SaveFileFilterFor(".jpeg"), "JPEG 格式 (*.jpg)");
    EXPECT_EQ(SaveFileFilterFor(".TIFF"), "TIFF 格式 (*.tif *.tiff)");
    EXPECT_EQ(SaveFileFilterFor(".xyz"), "BMP 格式 (*.bmp)");
    // The extension returned is the first glob in the parentheses, so the TIFF filter gives
    // ".tif", not ".tiff".
    EXPECT_EQ(ExtensionOfSaveFilter("JPEG2000 編碼流 (*.j2k)"), ".j2k");
    EXPECT_EQ(ExtensionOfSaveFilter("TIFF 格式 (*.tif *.tiff)"), ".tif");
    // OpenFileFilter is one combined string. OpenFileFilters is the per-format list, which merges
    // aliases into one entry and includes cursor and icon formats.
    EXPECT_TRUE(OpenFileFilter().contains("*.ico"));
    EXPECT_EQ(
        OpenFileFilters(),
        (QStringList{"BMP 格式 (*.bmp)", "CUR 格式 (*.cur)", "GIF 格式 (*.gif)", "ICO 格式 (*.ico)",
                     "JPEG 格式 (*.jpg *.jpeg *.jpe)", "JPEG2000 格式 (*.jp2 *.j2k)",
                     "PCX 格式 (*.pcx)", "PNG 格式 (*.png)", "PPM 格式 (*.ppm *.pgm *.pbm *.pnm)",
                     "TGA 格式 (*.tga)", "TIFF 格式 (*.tif *.tiff)"}));
    EXPECT_FALSE(OpenFileFilter().contains("*.pdf")) << "PDF is written only";
    // Every extension in the save list must also report as writable, PDF included.
    for (const char* ext :
         {".bmp", ".gif", ".jpg", ".jp2", ".j2k", ".pcx", ".png", ".ppm", ".tga", ".tif", ".pdf"})
        EXPECT_TRUE(CanWriteExtension(ext)) << ext;
    EXPECT_FALSE(CanWriteExtension(".ico"));
    EXPECT_FALSE(CanWriteExtension(".xyz"));
}

namespace {

struct ComponentSpec {
    int subsampling; // 1: full resolution
    int precision;
};

// A JPEG 2000 code stream whose components are as `specs` say, written losslessly by OpenJPEG:
// what a crafted file can claim about its components.
QByteArray CraftedJpeg2000(int size, const std::vector<ComponentSpec>& specs) {
    // One parameter block per component. It is zeroed first so fields not set here, such as
    // offsets and sign, are 0.
    std::vector<opj_image_cmptparm_t> parms(specs.size());
    for (size_t c = 0; c < specs.size(); ++c) {
        std::memset(&parms[c], 0, sizeof parms[c]);
        parms[c].dx = parms[c].dy = OPJ_UINT32(specs[c].subsampling);
        // A component sampled every `subsampling` pixels holds size/subsampling samples per side,
        // so 256 at step 2 gives 128 x 128.
        parms[c].w = parms[c].h = OPJ_UINT32(size / specs[c].subsampling);
        parms[c].prec = OPJ_UINT32(specs[c].precision);
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(specs.size()), parms.data(),
                                          specs.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    // The image extent is the full size whatever the components hold, so a subsampled component
    // spans the whole picture at a coarser step.
    image->x1 = image->y1 = OPJ_UINT32(size);
    for (size_t c = 0; c < specs.size(); ++c)
        for (OPJ_UINT32 i = 0; i < parms[c].w * parms[c].h; ++i)
            image->comps[c].data[i] = OPJ_INT32(i % (1u << std::min(specs[c].precision, 8)));
    opj_cparameters_t parameters;
    // The encoder uses OpenJPEG's defaults, with nothing changed.
    opj_set_default_encoder_parameters(&parameters);
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("crafted.j2k"));
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.constData(), OPJ_FALSE);
    // The chain stops at the first stage that fails. The three destroy calls still run either way.
    const bool ok = opj_setup_encoder(codec, &parameters, image) &&
                    opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    QFile file(QString::fromLocal8Bit(path));
    // The file is read inside the return expression, before `dir` and its file are deleted. On
    // failure the result is empty, which the caller asserts against.
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(Codecs, Jpeg2000ComponentsThatDoNotCoverThePictureAreRefused) {
    struct Case {
        const char* what;
        std::vector<ComponentSpec> specs;
        bool readable;
    } cases[] = {
        {"grey and alpha", {{1, 8}, {1, 8}}, true},
        {"colour and alpha", {{1, 8}, {1, 8}, {1, 8}, {1, 8}}, true},
        {"twelve-bit grey", {{1, 12}}, true},
        {"alpha at half the size", {{1, 8}, {2, 8}}, false},
        {"colour with alpha at half the size", {{1, 8}, {1, 8}, {1, 8}, {2, 8}}, false},
        {"subsampled colour", {{1, 8}, {2, 8}, {2, 8}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = CraftedJpeg2000(256, c.specs);
        ASSERT_FALSE(file.isEmpty());
        const QImage image = kvc::imaging::ReadImage(file, ".j2k");
        // Only components at full resolution are readable. Any subsampled component, alpha or
        // colour, must be refused.
        EXPECT_EQ(!image.isNull(), c.readable);
        if (c.readable) {
            EXPECT_EQ(image.size(), QSize(256, 256));
            // Two components are read as grey plus alpha and four as colour plus alpha. One and
            // three components have no alpha channel.
            EXPECT_EQ(image.hasAlphaChannel(), c.specs.size() == 2 || c.specs.size() == 4);
        }
    }
}

TEST(Codecs, PictureDialogsOpenOnEveryReadableFormat) {
    // The first filter combines every readable glob under the given label. The per-format filters
    // follow it.
    const QStringList filters = kvc::imaging::PictureOpenFilters(QString::fromUtf8("所有圖形"));
    ASSERT_GT(filters.size(), 1);
    EXPECT_TRUE(filters.first().startsWith(QString::fromUtf8("所有圖形 (")));
    for (const char* glob :
         {"*.png", "*.bmp", "*.jpg", "*.gif", "*.tif", "*.pcx", "*.tga", "*.jp2", "*.ppm", "*.ico"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(glob))) << glob;
    // Everything after the combined entry must equal OpenFileFilters exactly, in the same order.
    EXPECT_EQ(filters.mid(1), kvc::imaging::OpenFileFilters());
}

// The formats a capture is saved or mailed in without a dialog come from the codec table, in the
// places the settings store.
TEST(Codecs, TheOutputFormatsAreTheTablesInTheirStoredPlaces) {
    // The names are listed in the order of the places the settings store, so place 2 is JPG and
    // place 5 is PDF.
    EXPECT_EQ(OutputFormatNames(), QStringList({"BMP", "GIF", "JPG", "PNG", "TIF", "PDF"}));
    // Each place must map to a codec that exists and can write.
    for (const Codec* c : OutputFormats()) {
        ASSERT_NE(c, nullptr) << "a place without a format";
        EXPECT_NE(c->write, nullptr) << c->name.toStdString();
    }
    EXPECT_EQ(OutputFormatExtension(2), ".jpg");
    EXPECT_EQ(OutputFormatExtension(5), ".pdf");
    // Any place outside 0..5, above or below, falls back to ".png".
    EXPECT_EQ(OutputFormatExtension(6), ".png") << "a place beyond the list";
    EXPECT_EQ(OutputFormatExtension(-1), ".png");
}
