// Feeds arbitrary bytes to the JPEG 2000 reader (OpenJPEG under our wrapper), both as a .jp2 file
// and as a bare code stream. It must never crash nor read outside what the decoder gave back;
// the writer is lossy, so nothing is compared.
#include "imaging/codecs/codec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* extension : {".jp2", ".j2k"}) {
        const QImage image = kvc::imaging::CodecForExtension(extension)->read(input);
        if (!image.isNull() && (image.width() <= 0 || image.height() <= 0))
            __builtin_trap();
    }
    return 0;
}
