// JPEG 2000 (.jp2 boxes or a bare .j2k code stream) with OpenJPEG, through memory streams.

#include "codec.h"
#include <QCoreApplication>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kvc::imaging {
namespace {

// The in-memory device behind every OpenJPEG stream callback below. `bytes` is the buffer that is
// read from or grown into, and `position` is the next byte offset that all four callbacks share.
// `writing` lets a skip past the end grow the buffer instead of stopping at it.
struct MemoryStream {
    QByteArray* bytes;
    bool writing = false;
    qint64 position = 0;
};

// Copies at most `size` bytes from the current position and advances. Once nothing is left it
// returns (OPJ_SIZE_T)-1, which OpenJPEG takes as the end of the stream. With 10 bytes left and 64
// KiB asked for, it copies 10 and returns 10; the next call returns -1.
OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    const qint64 left = m->bytes->size() - m->position;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const qint64 n = std::min<qint64>(left, qint64(size));
    std::memcpy(buffer, m->bytes->constData() + m->position, size_t(n));
    m->position += n;
    return OPJ_SIZE_T(n);
}

OPJ_SIZE_T WriteBytes(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    // A write that runs past the current end grows the buffer to hold it. A write inside the
    // buffer, after a seek back, overwrites in place.
    if (m->position + qint64(size) > m->bytes->size())
        m->bytes->resize(m->position + qsizetype(size));
    std::memcpy(m->bytes->data() + m->position, buffer, size);
    m->position += qint64(size);
    return size;
}

// Moves by `count`, which may be negative. A target before the start fails with -1. While reading,
// a target past the end stops at the end, yet the full `count` is still reported as skipped.
OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    const qint64 to = m->position + count;
    if (to < 0)
        return -1;
    if (m->writing && to > m->bytes->size())
        m->bytes->resize(qsizetype(to)); // skipping ahead while writing leaves zeros
    m->position = std::min<qint64>(to, m->bytes->size());
    return count;
}

// Absolute seek, allowed only within 0..size. Past the end it fails even while writing.
OPJ_BOOL SeekTo(OPJ_OFF_T offset, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    if (offset < 0 || offset > m->bytes->size())
        return OPJ_FALSE;
    m->position = offset;
    return OPJ_TRUE;
}

using Stream = std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)>;
using CodecPtr = std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)>;
using Image = std::unique_ptr<opj_image_t, void (*)(opj_image_t*)>;

// Wraps `m` in an OpenJPEG stream with a 64 KiB buffer, reading or writing by `input`, with skip
// and seek for both. No free function is given for the user data, so `m` must outlive the stream.
// The declared data length is the buffer's current size.
Stream MakeStream(MemoryStream& m, bool input) {
    Stream s(opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE), opj_stream_destroy);
    if (!s)
        return s;
    opj_stream_set_user_data(s.get(), &m, nullptr);
    opj_stream_set_user_data_length(s.get(), OPJ_UINT64(m.bytes->size()));
    if (input)
        opj_stream_set_read_function(s.get(), ReadBytes);
    else
        opj_stream_set_write_function(s.get(), WriteBytes);
    opj_stream_set_skip_function(s.get(), SkipBytes);
    opj_stream_set_seek_function(s.get(), SeekTo);
    return s;
}

// Message handler that discards info, warnings and errors so the library prints nothing.
void Quiet(const char*, void*) {}

// The explicit length keeps the leading zero bytes in the 12-byte signature being compared.
bool IsJp2(const QByteArray& d) {
    return d.startsWith(QByteArray("\x00\x00\x00\x0CjP  \r\n\x87\n", 12));
}
bool IsJ2k(const QByteArray& d) {
    return d.startsWith("\xFF\x4F\xFF\x51");
}

// What the decoder holds at once for this file: every component of the whole picture in 32-bit
// samples, and a tile's components twice over (its samples and its code blocks). More than four
// components make no picture of ours. The header says all this; a hostile one lies big.
bool DecoderPeakAllowed(opj_codec_t& codec, const opj_image_t& image, qint64 width, qint64 height) {
    if (image.numcomps > 4)
        return false;
    // The code-stream info gives the nominal tile size from the main header. The library allocates
    // it, and it is freed as soon as the two values are read.
    opj_codestream_info_v2_t* info = opj_get_cstr_info(&codec);
    if (!info)
        return false;
    // A tile counts as no larger than the picture, so a single-tile file's huge nominal tile is
    // cut to width x height.
    const qint64 tileWidth = std::min<qint64>(info->tdx, width);
    const qint64 tileHeight = std::min<qint64>(info->tdy, height);
    opj_destroy_cstr_info(&info);
    if (tileWidth <= 0 || tileHeight <= 0)
        return false;
    const qint64 components = image.numcomps;
    // Worked: 3 components, a 1000x1000 picture and 256x256 tiles give 3 x 4 x (1,000,000 + 2 x
    // 65,536) = 13,572,864 bytes, which is then held against kMaxDecoderPeakBytes.
    const qint64 peak = components * 4 * (width * height + 2 * tileWidth * tileHeight);
    return peak <= kMaxDecoderPeakBytes;
}

// Picks the JP2 or the bare code-stream decoder by signature. It reads only the header and checks
// size and memory before the full decode allocates any samples. It then scales each component to 8
// bits into an RGB32 or ARGB32 picture.
QImage Decode(const QByteArray& data) {
    const bool jp2 = IsJp2(data);
    if (!jp2 && !IsJ2k(data))
        return {};
    // MemoryStream holds a non-const pointer, so the const input is given to it as a copy; the
    // read callbacks only read from it.
    QByteArray copy = data;
    MemoryStream m{&copy};
    Stream stream = MakeStream(m, true);
    CodecPtr codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K), opj_destroy_codec);
    if (!stream || !codec)
        return {};
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return {};
    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw))
        return {};
    Image image(raw, opj_image_destroy);
    // The extent runs from x0/y0 to x1/y1 because the picture's origin need not be zero. It is
    // counted in 64 bits so the difference cannot wrap.
    const qint64 width = qint64(image->x1) - image->x0, height = qint64(image->y1) - image->y0;
    if (!DecodedSizeAllowed(width, height) || image->numcomps == 0 ||
        !DecoderPeakAllowed(*codec, *image, width, height))
        return {};
    if (!opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get()))
        return {};
    const opj_image_comp_t* comps = image->comps;
    // Three or more components read as RGB from the first three, fewer as grey from the first.
    // Alpha is the last component when there are 2 or 4. For example, 4 components give RGBA with
    // alpha from component 3, 2 give grey with alpha from component 1, and 3 give opaque RGB.
    const int channels = image->numcomps >= 3 ? 3 : 1;
    const bool alpha = image->numcomps == 4 || image->numcomps == 2;
    // Every component read, the alpha one too, must cover the whole picture at full resolution
    // with a precision the conversion can shift: the file says so, and a hostile file lies.
    const int used = alpha ? int(image->numcomps) : channels;
    for (int c = 0; c < used; ++c)
        if (!comps[c].data || qint64(comps[c].w) < width || qint64(comps[c].h) < height ||
            comps[c].dx != 1 || comps[c].dy != 1 || comps[c].prec < 1 || comps[c].prec > 30)
            return {}; // subsampled or damaged components are not supported
    QImage out(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Scales one sample to 0..255. A signed sample is lifted by half its range, then shifted right
    // when deeper than 8 bits or multiplied when shallower. For example, 12-bit 4095 >> 4 = 255,
    // signed 8-bit -128 becomes 0, and a 1-bit 1 becomes 1 x 128 = 128.
    auto level = [&](int c, qint64 x, qint64 y) {
        // The row stride is the component's own width, which the check above allows to exceed the
        // picture's width.
        const qint64 i = y * comps[c].w + x;
        const int shift = int(comps[c].prec) - 8;
        qint64 v =
            qint64(comps[c].data[i]) + (comps[c].sgnd ? qint64(1) << (comps[c].prec - 1) : 0);
        v = shift > 0 ? v >> shift : v * (qint64(1) << -shift);
        return int(std::clamp<qint64>(v, 0, 255));
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int r = level(0, x, y);
            const int g = channels == 3 ? level(1, x, y) : r;
            const int b = channels == 3 ? level(2, x, y) : r;
            const int a = alpha ? level(int(image->numcomps) - 1, x, y) : 255;
            row[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}

// Drops any alpha by converting to RGB32, then copies the pixels into three full-size,
// unsubsampled, unsigned 8-bit sRGB components. It compresses them in a single quality layer into
// a buffer that grows as OpenJPEG writes.
QByteArray Encode(const QImage& source, bool jp2) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    opj_image_cmptparm_t parms[3];
    std::memset(parms, 0, sizeof parms);
    for (auto& p : parms) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.width());
        p.h = OPJ_UINT32(image.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    Image raw(opj_image_create(3, parms, OPJ_CLRSPC_SRGB), opj_image_destroy);
    if (!raw)
        return {};
    // The image area is the whole picture, starting at the origin, matching the component sizes.
    raw->x0 = raw->y0 = 0;
    raw->x1 = OPJ_UINT32(image.width());
    raw->y1 = OPJ_UINT32(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const size_t i = size_t(y) * size_t(image.width()) + size_t(x);
            raw->comps[0].data[i] = qRed(row[x]);
            raw->comps[1].data[i] = qGreen(row[x]);
            raw->comps[2].data[i] = qBlue(row[x]);
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // A rate of 0.1: the code stream takes a tenth of the raw picture's bytes.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 10;
    parameters.cp_disto_alloc = 1;
    // The multiple-component transform is turned on, so RGB is decorrelated into luminance and
    // chrominance before coding.
    parameters.tcp_mct = 1;
    CodecPtr codec(opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K), opj_destroy_codec);
    if (!codec)
        return {};
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    if (!opj_setup_encoder(codec.get(), &parameters, raw.get()))
        return {};
    QByteArray out;
    // `writing` is set so that skips forward while writing grow the buffer with zeros.
    MemoryStream m{&out, true};
    Stream stream = MakeStream(m, false);
    if (!stream || !opj_start_compress(codec.get(), raw.get(), stream.get()) ||
        !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
        return {};
    stream.reset();
    // The result is cut at the stream's final position.
    out.resize(qsizetype(m.position));
    return out;
}

} // namespace

// Both JPEG 2000 codecs share Decode, so either one reads both kinds of data. They differ in the
// signature checked and in whether Encode writes the boxed file or the bare code stream.
Codec Jpeg2000Codec() {
    return {QStringLiteral("JPEG 2000"),
            {QStringLiteral(".jp2")},
            Decode,
            [](const QImage& i, const SaveOptions&) { return Encode(i, true); },
            [](const QByteArray& d) { return IsJp2(d); },
            QT_TRANSLATE_NOOP("kvc::imaging", "JPEG2000"),
            1,
            "JPEG2000"};
}

Codec J2kCodec() {
    return {QStringLiteral("JPEG 2000 code stream"),
            {QStringLiteral(".j2k")},
            Decode,
            [](const QImage& i, const SaveOptions&) { return Encode(i, false); },
            [](const QByteArray& d) { return IsJ2k(d); },
            QT_TRANSLATE_NOOP("kvc::imaging", "JPEG2000 編碼流"),
            1,
            "JPEG2000"};
}

} // namespace kvc::imaging
