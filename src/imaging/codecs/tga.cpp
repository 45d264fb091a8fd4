// TGA: read in its colour-mapped, true-colour and grey kinds, plain or run-length encoded,
// 8 to 32 bits; written run-length encoded, 24-bit (32-bit with alpha), top row first.

#include "byte_reader.h"
#include "codec.h"
#include <QCoreApplication>

#include <QList>

namespace kvc::imaging {
namespace {

// Fifteen- and sixteen-bit values hold five bits each of red, green and blue from bit 10 down, and
// bit 15 is ignored. Each is widened to eight bits by repeating its top bits, so 31 gives 248 | 7
// = 255 and 16 gives 128 | 4 = 132. Thirty-two bits take alpha from the top byte, and any other
// width gives black.
QRgb FromBits(quint32 v, int bits) {
    switch (bits) {
    case 15:
    case 16: {
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return qRgb(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
    }
    case 24:
        return qRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    case 32:
        return qRgba(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24));
    default:
        return qRgb(0, 0, 0);
    }
}

// Little-endian: byte i lands at bits 8i, so the bytes 0x34 then 0x12 give 0x1234.
quint32 ReadValue(ByteReader& r, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(r.u8()) << (8 * i);
    return v;
}

QImage Decode(const QByteArray& data) {
    ByteReader r(data);
    const int idLength = r.u8();
    const int mapType = r.u8();
    const int type = r.u8();
    const int mapFirst = r.u16();
    const int mapLength = r.u16();
    const int mapBits = r.u8();
    r.skip(4); // origin
    const int width = r.u16();
    const int height = r.u16();
    const int depth = r.u8();
    const int descriptor = r.u8();
    // The header is read field by field and checked once, before any field is trusted.
    if (!r.ok())
        return {};
    // Type 10 gives kind 2 with run-length encoding. Kinds 1 to 3, with or without bit 8, are the
    // only types at or below 11 that pass.
    const int kind = type & 7; // 1 mapped, 2 true colour, 3 grey; +8: run-length encoded
    const bool rle = type & 8;
    if ((kind < 1 || kind > 3) || type > 11 || mapType > 1 || !DecodedSizeAllowed(width, height))
        return {};
    // Mapped pixels must be 8-bit indexes into a map that is present, grey must be 8-bit, and true
    // colour must be 15 to 32 bits.
    if ((kind == 1 && (depth != 8 || mapType != 1)) || (kind == 3 && depth != 8) ||
        (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return {};
    r.skip(idLength);
    QList<QRgb> map;
    // A map is read whenever one is declared, even for true colour, so its bytes are passed over
    // before the pixels. Each entry takes (mapBits + 7) / 8 bytes, so 15 bits take two.
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return {};
        for (int i = 0; i < mapLength; ++i)
            map << FromBits(ReadValue(r, (mapBits + 7) / 8), mapBits);
    }
    if (!r.ok())
        return {};

    const int bytes = (depth + 7) / 8;
    auto toColour = [&](quint32 v) -> QRgb {
        if (kind == 3)
            return qRgb(int(v & 0xFF), int(v & 0xFF), int(v & 0xFF));
        if (kind == 1) {
            // Indexes count from the map's first entry, and any index outside the map gives black.
            const qsizetype i = qsizetype(v) - mapFirst;
            return i >= 0 && i < map.size() ? map[i] : qRgb(0, 0, 0);
        }
        return FromBits(v, depth);
    };
    // What the file can hold at most: a packet of one header and one pixel gives 128 pixels;
    // nothing is allocated for a picture the data cannot fill.
    const qint64 available = r.left();
    const qint64 pixelCount = qint64(width) * height;
    // With run-length encoding, 3-byte pixels and 400 bytes left, at most 400 / 4 * 128 + 128 =
    // 12928 pixels can be described. The extra 128 covers a last packet that is cut short.
    if (pixelCount > (rle ? available / (1 + bytes) * 128 + 128 : available / bytes))
        return {};
    // Alpha is kept only for 32-bit pixels whose descriptor declares alpha bits. Otherwise put
    // forces every pixel opaque.
    const bool alpha = depth == 32 && (descriptor & 0x0F) != 0;
    QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const qint64 count = qint64(width) * height;
    qint64 done = 0;
    // Pixels come in file order. Descriptor bit 0x20 puts the first row at the top instead of the
    // bottom, and bit 0x10 fills each row right to left.
    auto put = [&](QRgb c) {
        const int row = int(done / width), column = int(done % width);
        const int y = (descriptor & 0x20) ? row : height - 1 - row;
        const int x = (descriptor & 0x10) ? width - 1 - column : column;
        reinterpret_cast<QRgb*>(out.scanLine(y))[x] = alpha ? c : (c | 0xFF000000u);
        ++done;
    };
    while (done < count) {
        if (!rle) {
            put(toColour(ReadValue(r, bytes)));
        } else {
            const int header = r.u8();
            // The low seven bits give one less than the packet's length, so 1 to 128 pixels. The
            // top bit repeats one value, and otherwise that many values follow.
            const int n = (header & 0x7F) + 1;
            if (header & 0x80) {
                const QRgb c = toColour(ReadValue(r, bytes));
                // A packet reaching past the picture's end is cut at count.
                for (int i = 0; i < n && done < count; ++i)
                    put(c);
            } else {
                for (int i = 0; i < n && done < count; ++i)
                    put(toColour(ReadValue(r, bytes)));
            }
        }
        if (!r.ok())
            return {}; // the file ends before the picture does
    }
    return out;
}

QByteArray Encode(const QImage& image, const SaveOptions&) {
    // The header stores width and height in 16 bits.
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage source =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int bytes = alpha ? 4 : 3;
    QByteArray out;
    out.append(char(0));  // no identification field
    out.append(char(0));  // no colour map
    out.append(char(10)); // true colour, run-length encoded
    // Five zero bytes of colour-map specification, then the origin.
    out.append(QByteArray(5, '\0'));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, source.width());
    PutU16(out, source.height());
    out.append(char(bytes * 8));
    out.append(char(0x20 | (alpha ? 8 : 0))); // top row first; 8 alpha bits
    // Pixels are stored blue, green, red, then alpha.
    auto pixel = [&](QRgb c) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        if (alpha)
            out.append(char(qAlpha(c)));
    };
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const int w = source.width();
        for (int x = 0; x < w;) {
            int run = 1;
            // Runs of equal pixels stop at 128, the most a header's seven bits can count, and
            // never cross a row.
            while (x + run < w && run < 128 && row[x + run] == row[x])
                ++run;
            if (run > 1) {
                out.append(char(0x80 | (run - 1)));
                pixel(row[x]);
                x += run;
                continue;
            }
            // Raw pixels up to the next run of two or more.
            int raw = 1;
            // A raw packet stops before two equal pixels so that they can start a run. The row A B
            // C C gives raw A B, then a run of two C.
            while (x + raw < w && raw < 128 &&
                   !(x + raw + 1 < w && row[x + raw] == row[x + raw + 1]))
                ++raw;
            out.append(char(raw - 1));
            for (int i = 0; i < raw; ++i)
                pixel(row[x + i]);
            x += raw;
        }
    }
    return out;
}

} // namespace

Codec TgaCodec() {
    Codec codec{QStringLiteral("TGA"),
                {QStringLiteral(".tga")},
                Decode,
                Encode,
                nullptr,
                QT_TRANSLATE_NOOP("kvc::imaging", "TGA 格式"),
                1};
    codec.keepsTransparency = true;
    return codec;
}

} // namespace kvc::imaging
