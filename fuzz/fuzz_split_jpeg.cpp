// Feeds arbitrary bytes to the reduced decoder that splits its entropy decoding between two
// threads. It must never crash; whenever one thread and two both decode the data, their
// pictures are the same; and a file it decodes is one libjpeg decodes too, to a picture whose
// reduced size is the one ours has.
#include "imaging/codecs/split_jpeg.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int eighths = 1 + data[0] % 4;
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QImage one = kvc::imaging::DecodeSplitJpeg(input, eighths, 1);
    const QImage two = kvc::imaging::DecodeSplitJpeg(input, eighths, 2);
    if (one.isNull() != two.isNull() || (!one.isNull() && one != two))
        std::abort();
    if (!one.isNull()) {
        QImage whole;
        if (!whole.loadFromData(input, "JPG"))
            std::abort();
        const QSize reduced((whole.width() * eighths + 7) / 8, (whole.height() * eighths + 7) / 8);
        if (one.size() != reduced)
            std::abort();
    }
    return 0;
}
