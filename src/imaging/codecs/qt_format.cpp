/*
 * Reads and writes through Qt's image plugins over in-memory buffers. Reading checks the size the
 * header declares against the decoding cap before decoding, and also sets Qt's allocation limit.
 * Writing stamps the resolution in and lets the caller set writer options first.
 */
#include "qt_format.h"

#include <QBuffer>
#include <QImageReader>

namespace kvc::imaging {

QImage ReadWithQt(const QByteArray& data, const char* format) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true); // a photo stands as its camera meant it
    // The size comes from the header without decoding. It is invalid when the plugin cannot tell,
    // and then only the allocation limit bounds the decode.
    const QSize size = reader.size();
    if (size.isValid() && !DecodedSizeAllowed(size.width(), size.height()))
        return {};
    // A static, process-wide limit, in MiB.
    QImageReader::setAllocationLimit(int(kMaxDecodedBytes / (1024 * 1024)));
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QImage WithResolution(QImage image, int dotsPerInch) {
    if (dotsPerInch > 0) {
        // Worked: 300 DPI gives 300 / 0.0254 = 11,811.02, rounded to 11,811 dots per metre.
        const int perMetre = int(dotsPerInch / 0.0254 + 0.5);
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
    }
    return image;
}

QByteArray WriteWithQt(const QImage& image, const char* format, const SaveOptions& options,
                       const std::function<void(QImageWriter&)>& setUp) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (setUp)
        setUp(writer);
    if (!writer.write(WithResolution(image, options.dotsPerInch)))
        return {};
    return bytes;
}

} // namespace kvc::imaging
