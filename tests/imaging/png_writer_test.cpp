/*
 * Tests the PNG encoder, whose work is split into strips by a thread count, and the
 * save-by-extension routine. Each output is decoded back with the toolkit and compared pixel for
 * pixel after both sides are converted to ARGB32. ScreenLike draws content like a screenshot: a
 * gradient, text and scattered dots, optionally with partial transparency. Decode and SamePixels
 * are shared by every test. Other tests check the encoder's Adler32 against zlib, how the data is
 * split into chunks, the stored resolution, and how its compression compares with the toolkit's
 * own writer.
 */
#include "imaging/image_io.h"
#include "imaging/png_writer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

using namespace kvc::imaging;

namespace {

QImage ScreenLike(int w, int h, bool alpha = false) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    // In the alpha case the gradient starts at alpha 40, so the picture holds partly transparent
    // pixels.
    g.setColorAt(0, QColor(10, 60, 200, alpha ? 40 : 255));
    g.setColorAt(1, QColor(250, 250, 240, 255));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::black);
    for (int y = 10; y < h; y += 17)
        p.drawText(5, y, QStringLiteral("Korvelant 截圖 %1").arg(y));
    p.end();
    for (int i = 0; i < w; i += 7)
        img.setPixel(i, (i * 13) % h, qRgba(i & 255, 3, 200, alpha ? i & 255 : 255));
    return img;
}

QImage Decode(const QByteArray& bytes) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    // The format is forced to PNG, not guessed from the bytes.
    QImageReader r(&b, "png");
    return r.read();
}

bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    // Both sides are converted to one format, so pictures stored differently compare by value,
    // exactly width × 4 bytes per row.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int r = 0; r < x.height(); ++r)
        if (memcmp(x.constScanLine(r), y.constScanLine(r), size_t(x.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace

TEST(PngWriter, DecodesToTheSamePixelsWhateverTheStripCount) {
    struct Case {
        QSize size;
        bool alpha;
        int threads;
    };
    const std::vector<Case> cases = {
        {{1, 1}, false, 0},     {{3, 2}, true, 4},      {{640, 480}, false, 1},
        {{640, 480}, false, 2}, {{641, 479}, false, 7}, {{300, 200}, true, 3},
        {{2000, 64}, false, 4},
    };
    for (const Case& c : cases) {
        const QImage src = ScreenLike(c.size.width(), c.size.height(), c.alpha);
        const QByteArray png = EncodePng(src, {c.threads, 0});
        const QImage back = Decode(png);
        EXPECT_TRUE(SamePixels(src, back))
            << c.size.width() << "x" << c.size.height() << " threads " << c.threads;
        // The decoded picture has an alpha channel only when the source had one.
        EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
    }
    // A null picture encodes to no bytes at all.
    EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}

TEST(PngWriter, ALargeStreamSpreadsOverSeveralDataChunks) {
    // Noise does not compress: its stream runs over the 1 MiB a data chunk holds.
    QImage noise(900, 600, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1103515245u + 12345u) >> 8);
    for (int threads : {1, 3}) {
        const QByteArray png = EncodePng(noise, {threads, 0});
        EXPECT_GE(png.count("IDAT"), 2) << threads;
        EXPECT_TRUE(SamePixels(noise, Decode(png))) << threads;
    }
}

TEST(PngWriter, ConvertsEveryPictureFormatRowByRow) {
    const QImage screen = ScreenLike(97, 70);
    // Three-byte, palette, grey, 16-bit, premultiplied and 1-bit sources, each converted row by
    // row by the encoder.
    const QImage::Format formats[] = {QImage::Format_RGB888,
                                      QImage::Format_Indexed8,
                                      QImage::Format_Grayscale8,
                                      QImage::Format_RGB16,
                                      QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_Mono};
    for (QImage::Format f : formats) {
        const QImage src = screen.convertToFormat(f);
        for (int threads : {1, 3}) {
            const QImage back = Decode(EncodePng(src, {threads, 0}));
            // It compares against the converted source, so any loss from converting to the format
            // itself is not counted.
            EXPECT_TRUE(SamePixels(src, back)) << "format " << int(f) << ", " << threads;
        }
    }
}

TEST(PngWriter, Adler32AsZlibComputesIt) {
    std::vector<uchar> data(200000);
    quint32 seed = 12345;
    for (uchar& d : data)
        d = uchar((seed = seed * 1103515245u + 12345u) >> 24);
    // All 0xFF bytes push both running sums as high as they go between reductions.
    const std::vector<uchar> ones(20000, 0xFF); // the largest sums
    const std::vector<uchar>* inputs[] = {&data, &ones};
    for (const std::vector<uchar>* bytes : inputs)
        for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(5551),
                         size_t(5552), size_t(5553), size_t(11104), size_t(20000)})
            for (quint32 start : {1u, 0xFFF0FFF0u % 65521u, (1234u << 16) | 999u}) {
                const uLong expected = adler32(start, bytes->data(), uInt(n));
                EXPECT_EQ(Adler32(start, bytes->data(), n), quint32(expected))
                    << n << " bytes from " << start;
            }
    // Unaligned starts.
    for (size_t offset = 1; offset < 16; offset += 5)
        EXPECT_EQ(Adler32(1, data.data() + offset, 9000),
                  quint32(adler32(1, data.data() + offset, 9000)));
}

TEST(PngWriter, StampsTheResolution) {
    const QImage back = Decode(EncodePng(ScreenLike(10, 10), {1, 144}));
    // Dots per metre times 0.0254 gives dots per inch; the metre count is stored as a whole
    // number, so 144 dpi returns only near 144.
    EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 144.0, 0.05);
    EXPECT_EQ(back.dotsPerMeterX(), back.dotsPerMeterY());
}

TEST(ImageIo, SavesByExtensionAndRefusesWhatItCannotWrite) {
    QTemporaryDir dir;
    const QImage src = ScreenLike(120, 80);
    for (const char* name : {"a.png", "b.PNG", "c.jpg", "d.jpeg", "e.bmp"}) {
        const SaveResult r = SaveImageFile(src, dir.filePath(name), {80, 96});
        ASSERT_TRUE(r.ok) << name << ": " << r.error.toStdString();
        // Loading by path lets the toolkit detect each format from the file.
        QImage back(dir.filePath(name));
        ASSERT_EQ(back.size(), src.size()) << name;
    }
    // Only PNG and BMP are checked for exact pixels, since JPEG is lossy.
    EXPECT_TRUE(SamePixels(QImage(dir.filePath("a.png")), src));
    EXPECT_TRUE(SamePixels(QImage(dir.filePath("e.bmp")), src));

    const SaveResult unknown = SaveImageFile(src, dir.filePath("x.xyz"));
    EXPECT_FALSE(unknown.ok);
    // The message names the extension that was refused.
    EXPECT_TRUE(unknown.error.contains(".xyz"));
    EXPECT_FALSE(SaveImageFile(QImage(), dir.filePath("y.png")).ok);
    // A folder that does not exist is not created: the save fails with a message.
    const SaveResult noFolder = SaveImageFile(src, dir.filePath("missing/z.png"));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.isEmpty());
}

TEST(PngWriter, ScreenPicturesCompressWell) {
    // Against the toolkit's writer, which also tries the costlier Average and Paeth filters:
    // a match finder that lost its way would leave mostly literals, half again as large.
    const QImage src = ScreenLike(1280, 800);
    QByteArray reference;
    QBuffer buffer(&reference);
    buffer.open(QIODevice::WriteOnly);
    // Converted to three bytes per pixel, so the reference carries no alpha either.
    ASSERT_TRUE(src.convertToFormat(QImage::Format_RGB888).save(&buffer, "png"));
    const QByteArray ours = EncodePng(src, {2, 0});
    // The encoder's output must stay under one and a half times the toolkit's size.
    EXPECT_LT(double(ours.size()), 1.5 * double(reference.size()))
        << ours.size() << " bytes against " << reference.size();
}
