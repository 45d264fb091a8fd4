// PCX, run-length encoded: read in its common kinds (1-bit, 4-bit, 16-colour planes, 8-bit
// with a 256-colour palette, 24- and 32-bit planes); written as 8-bit planes: one with the
// palette for a picture of at most 256 colours, else three (RGB).

#include "byte_reader.h"
#include "codec.h"
#include <QCoreApplication>

#include <QList>

#include <algorithm>

namespace kvc::imaging {
namespace {

// The header is always 128 bytes. Pixel data starts right after it, whatever the header's fields
// say.
constexpr int kHeaderSize = 128;

// Reads the header fields and refuses unknown kinds or sizes. It expands the run-length data into
// one buffer of whole lines, each holding `planes` x `bytesPerLine` bytes. It then builds either a
// direct-colour picture or an indexed one with the right palette.
QImage Decode(const QByteArray& data) {
    ByteReader r(data);
    if (r.u8() != 0x0A)
        return {};
    r.u8(); // version
    // Encoding 0 means raw bytes and 1 means run-length encoded; any other value is refused below.
    const int encoding = r.u8();
    const int bits = r.u8();
    const int xmin = r.u16(), ymin = r.u16(), xmax = r.u16(), ymax = r.u16();
    r.skip(4); // resolution
    QList<QRgb> egaPalette;
    for (int i = 0; i < 16; ++i) {
        const int red = r.u8(), green = r.u8(), blue = r.u8();
        egaPalette << qRgb(red, green, blue);
    }
    r.u8(); // reserved
    const int planes = r.u8();
    const int bytesPerLine = r.u16();
    if (!r.ok() || encoding > 1 || xmax < xmin || ymax < ymin)
        return {};
    // The bounds are inclusive: xmin 0 and xmax 639 make 640 pixels.
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    const bool known = (bits == 8 && (planes == 1 || planes == 3 || planes == 4)) ||
                       (bits == 1 && (planes == 1 || planes == 4)) || (bits == 4 && planes == 1);
    // A line's bytes must hold all its bits: a 640-wide, 1-bit line needs at least 80 bytes per
    // line.
    if (!known || !DecodedSizeAllowed(width, height) ||
        qint64(bytesPerLine) * 8 < qint64(width) * bits)
        return {};

    // The whole picture's bytes, lines of `planes` x `bytesPerLine`.
    const qint64 lineBytes = qint64(planes) * bytesPerLine;
    const qint64 total = lineBytes * height;
    // What the file can hold at most: a run of two bytes gives 63; nothing is allocated for a
    // picture the data cannot fill.
    const qint64 available = data.size() - kHeaderSize;
    // Worked: 1,000 bytes after the header can expand, run-length encoded, to at most 1000 x 63 /
    // 2 + 63 = 31,563 bytes, or exactly 1,000 bytes raw.
    if (total > kMaxDecodedBytes || total > (encoding == 1 ? available * 63 / 2 + 63 : available))
        return {};
    QByteArray pixels(qsizetype(total), '\0');
    r.seek(kHeaderSize);
    qint64 at = 0;
    // Filling stops once the picture is complete, so trailing data such as the 256-colour palette
    // never reaches `pixels`.
    while (at < total && r.left() > 0) {
        quint8 b = r.u8();
        int count = 1;
        // A byte with both top bits set is a count of 0..63 for the byte that follows; a count of
        // 0 writes nothing.
        if (encoding == 1 && (b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            b = r.u8();
        }
        // A run that overshoots the picture is cut at its end.
        for (int i = 0; i < count && at < total; ++i)
            pixels[qsizetype(at++)] = char(b);
    }
    if (at < total)
        return {}; // the file ends before the picture does

    // Byte `x` of `plane` in line `y`; within a line the planes follow one another.
    auto byteAt = [&](int y, int plane, int x) {
        return quint8(pixels[qsizetype(y * lineBytes + qint64(plane) * bytesPerLine + x)]);
    };
    // 8-bit pictures with 3 or 4 planes store red, green, blue and, with 4 planes, alpha.
    if (bits == 8 && planes >= 3) {
        QImage out(width, height, planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = qRgba(byteAt(y, 0, x), byteAt(y, 1, x), byteAt(y, 2, x),
                               planes == 4 ? byteAt(y, 3, x) : 255);
        }
        return out;
    }
    QImage out(width, height, QImage::Format_Indexed8);
    // The header's 16-colour palette serves 4-plane 1-bit and 1-plane 4-bit pictures.
    QList<QRgb> palette = egaPalette;
    if (bits == 1 && planes == 1)
        palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bits == 8) {
        // The 256-colour palette follows a 12 at the end of the file; without one, grey.
        palette.clear();
        // 769 is the one marker byte plus 256 x 3 palette bytes.
        const qsizetype p = data.size() - 769;
        // The palette is only taken when it lies wholly after the header; otherwise a grey ramp is
        // used.
        const bool hasPalette = p >= kHeaderSize && quint8(data[p]) == 0x0C;
        for (int i = 0; i < 256; ++i)
            palette << (hasPalette ? qRgb(quint8(data[p + 1 + 3 * i]), quint8(data[p + 2 + 3 * i]),
                                          quint8(data[p + 3 + 3 * i]))
                                   : qRgb(i, i, i));
    }
    out.setColorTable(palette);
    for (int y = 0; y < height; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int index = 0;
            if (bits == 8)
                index = byteAt(y, 0, x);
            else if (bits == 4)
                index = (byteAt(y, 0, x / 2) >> (x % 2 ? 0 : 4)) & 0x0F;
            else
                for (int p = 0; p < planes; ++p)
                    index |= ((byteAt(y, p, x / 8) >> (7 - x % 8)) & 1) << p;
            row[x] = uchar(index);
        }
    }
    return out;
}

// One plane's line, run-length encoded: runs of up to 63; a single byte of 0xC0 or more must
// be a run, or it would read as a count.
void EncodeLine(const uchar* bytes, int n, QByteArray& out) {
    // Worked: bytes 5 5 5 0xC8 become 0xC3 5 followed by 0xC1 0xC8.
    for (int x = 0; x < n;) {
        int run = 1;
        while (x + run < n && run < 63 && bytes[x + run] == bytes[x])
            ++run;
        if (run > 1 || bytes[x] >= 0xC0)
            out.append(char(0xC0 | run));
        out.append(char(bytes[x]));
        x += run;
    }
}

// Indexed8 pictures stay one plane with their palette appended; any other picture becomes three
// RGB planes with alpha dropped. The output is a 128-byte header, then each line plane by plane
// run-length encoded, then the palette.
QByteArray Encode(const QImage& image, const SaveOptions& options) {
    // The header's coordinate fields hold only 16 bits.
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return {};
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const QImage source = indexed ? image : image.convertToFormat(QImage::Format_RGB32);
    const int planes = indexed ? 1 : 3;
    // Lines are padded to an even byte count: 641 becomes 642. The padding byte stays zero because
    // only the first `width` bytes of `line` are ever rewritten.
    const int bytesPerLine = (source.width() + 1) & ~1;
    QByteArray out;
    out.append(char(0x0A));
    out.append(char(5));
    out.append(char(1));
    out.append(char(8));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, source.width() - 1);
    PutU16(out, source.height() - 1);
    const int dpi = options.dotsPerInch > 0 ? options.dotsPerInch : 96;
    PutU16(out, dpi);
    PutU16(out, dpi);
    // The 48-byte 16-colour palette is left zero, since no 1- or 4-bit picture is written; a
    // reserved zero byte follows.
    out.append(QByteArray(48, '\0'));
    out.append(char(0));
    out.append(char(planes));
    PutU16(out, bytesPerLine);
    PutU16(out, 1);
    // Pads the header to its fixed 128 bytes.
    out.append(QByteArray(kHeaderSize - out.size(), '\0'));
    QByteArray line(bytesPerLine, '\0');
    for (int y = 0; y < source.height(); ++y) {
        for (int p = 0; p < planes; ++p) {
            auto* dst = reinterpret_cast<uchar*>(line.data());
            if (indexed) {
                std::copy_n(source.constScanLine(y), source.width(), dst);
            } else {
                const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                for (int x = 0; x < source.width(); ++x)
                    dst[x] = uchar(p == 0 ? qRed(row[x]) : p == 1 ? qGreen(row[x]) : qBlue(row[x]));
            }
            // Each plane's line is encoded on its own, so no run crosses into the next plane.
            EncodeLine(dst, bytesPerLine, out);
        }
    }
    if (indexed) {
        // A 12 marker and 256 entries, with unused entries black: the 769 bytes Decode looks for
        // at the end of the file.
        out.append(char(0x0C));
        const QList<QRgb> table = source.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    }
    return out;
}

} // namespace

// Recognised by 0x0A as the first byte and an encoding byte of 0 or 1.
Codec PcxCodec() {
    return {QStringLiteral("PCX"),
            {QStringLiteral(".pcx")},
            Decode,
            Encode,
            [](const QByteArray& d) { return d.size() > 3 && d[0] == 0x0A && quint8(d[2]) <= 1; },
            QT_TRANSLATE_NOOP("kvc::imaging", "PCX 格式"),
            1};
}

} // namespace kvc::imaging
