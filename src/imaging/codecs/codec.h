#pragma once
// One table of the picture formats the program reads and writes. Open and save filters, the
// writable extensions and the automatic-save formats are all derived from it.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace kvc::imaging {

// How a picture is encoded. Each format reads the options that concern it.
struct SaveOptions {
    int jpegQuality = 90;    // JPEG and the JPEG inside PDF, 1..100
    int dotsPerInch = 0;     // stamped into the file when > 0
    bool pngPalette = false; // PNG: a palette of at most 256 colours instead of 24-bit colour
    int gifBitsPerPixel = 8; // GIF: 2..8, so 4..256 colours
};

// Largest picture a reader decodes, in bytes of 32-bit pixels: a hostile header cannot make
// the program allocate more.
constexpr qint64 kMaxDecodedBytes = qint64(1024) * 1024 * 1024;
bool DecodedSizeAllowed(qint64 width, qint64 height);
// The most a decoder may hold at once on its way to the picture (its own buffers, tiles and
// components besides the picture itself): a small file must not take more than a large one may.
constexpr qint64 kMaxDecoderPeakBytes = 2 * kMaxDecodedBytes;

struct Codec {
    QString name;           // "PNG"
    QStringList extensions; // lower case with the dot; the first is the usual one
    // The picture in `data`, or a null image when it is not one of this format (or damaged).
    QImage (*read)(const QByteArray& data) = nullptr;
    // The file's bytes, or empty when the picture cannot be encoded. Null: not writable.
    QByteArray (*write)(const QImage& image, const SaveOptions& options) = nullptr;
    // True when `data` starts like a file of this format. Null: recognised by extension only.
    bool (*sniff)(const QByteArray& data) = nullptr;
    // The file dialogs' label (a translatable source text: "PNG 格式") and how many of the
    // extensions the save dialog offers (the open dialog offers them all).
    const char* label = nullptr;
    int savedExtensions = 1;
    // The open dialog lists formats by name, in alphabetical order: `openName` when the format
    // is listed under another name than `name` (formats sharing it share one entry), or one
    // entry per extension, named after it, for a codec that reads several formats.
    const char* openName = nullptr;
    bool openEntryPerExtension = false;
    // Whether the format stores transparency; a picture with transparency written to one that
    // does not is laid on white first.
    bool keepsTransparency = false;
    // Its place among the formats a capture is saved or mailed in without a file dialog (the
    // automatic save, the e-mail attachment, the settings window's list), which the settings
    // store as a number; -1: not one of them.
    int outputFormat = -1;
};

// Every format, in the order the dialogs list them.
const std::vector<Codec>& Codecs();
// The formats a capture is saved or mailed in without a file dialog, in their places.
const std::vector<const Codec*>& OutputFormats();
// Their names as the lists show them ("BMP", "GIF", "JPG", ...: the usual extension).
QStringList OutputFormatNames();
// The usual extension (".png") of the format in `place`; PNG's for a place that holds none.
QString OutputFormatExtension(int place);
// The codec of an extension (".png", any letter case), or null.
const Codec* CodecForExtension(const QString& extension);

// The file dialogs' filters: every readable format's patterns, one entry per readable format,
// and one entry per writable format ("PNG 格式 (*.png)").
QString OpenFileFilter();
QStringList OpenFileFilters();
// The filters of a dialog that opens a picture: first `allLabel` ("所有格式", "所有圖形") with
// every readable format, so that the dialog opens on all of them, then one entry a format.
QStringList PictureOpenFilters(const QString& allLabel);
QStringList SaveFileFilters();
// The save filter of the extension's format (the first filter when it has none), and the
// first extension a save filter names.
QString SaveFileFilterFor(const QString& extension);
QString ExtensionOfSaveFilter(const QString& filter);

// The formats, one file each.
Codec BmpCodec();
Codec GifCodec();
Codec JpegCodec();
Codec Jpeg2000Codec();
Codec J2kCodec();
Codec PcxCodec();
Codec PngCodec();
Codec PnmCodec();
Codec TgaCodec();
Codec TiffCodec();
Codec PdfCodec();
Codec IconCodec();

} // namespace kvc::imaging
