// Feeds arbitrary bytes to the reduced-scale JPEG decoder. It must never crash, and a picture
// it decodes has exactly the reduced size of the size its header gave.
#include "imaging/codecs/jpeg.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize full = kvc::imaging::ReducibleJpegSize(input);
    if (!full.isValid() || qint64(full.width()) * full.height() > 1 << 22)
        return 0;
    for (int e : {8, 4, 3, 1}) {
        const QImage picture = kvc::imaging::DecodeReducedJpeg(input, e);
        if (!picture.isNull() &&
            picture.size() != QSize((full.width() * e + 7) / 8, (full.height() * e + 7) / 8))
            std::abort();
    }
    return 0;
}
