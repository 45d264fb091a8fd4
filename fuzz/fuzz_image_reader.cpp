// Feeds arbitrary bytes to one of our own readers (KVC_FUZZ_EXTENSION names its format). It must
// never crash nor read outside the data, and a picture it reads must come back unchanged through
// our own writer and reader.
#include "imaging/codecs/codec.h"

#include <cstdint>
#include <cstdlib>

namespace {
const kvc::imaging::Codec& Format() {
    static const kvc::imaging::Codec* codec = kvc::imaging::CodecForExtension(KVC_FUZZ_EXTENSION);
    return *codec;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage image = Format().read(input);
    if (image.isNull() || qint64(image.width()) * image.height() > 1 << 20)
        return 0;
    const QImage again = Format().read(Format().write(image, {}));
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    const QImage b = again.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        std::abort();
    // Colours always survive; alpha where the writer keeps it.
    const QRgb mask = image.hasAlphaChannel() && again.hasAlphaChannel() ? 0xFFFFFFFFu : 0xFFFFFFu;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & mask) != (b.pixel(x, y) & mask))
                std::abort();
    return 0;
}
