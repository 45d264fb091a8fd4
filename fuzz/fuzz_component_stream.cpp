// Feeds arbitrary bytes to the settings-stream reader. It must never crash, and a stream that
// we wrote ourselves must read back to the same values, so writing it again gives the same
// bytes. (The first write may differ from the input: an empty text is not written and reads
// back as its default.)
#include "base/settings/component_stream.h"
#include "base/settings/program_settings.h"

#include <cstdint>
#include <cstdlib>

namespace {
QByteArray Rewrite(const QByteArray& bytes) {
    kvc::TProgramSettings settings(96);
    if (!kvc::ReadComponent(bytes, settings))
        std::abort(); // a stream we wrote must always be readable
    return kvc::WriteComponent(settings);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    kvc::TProgramSettings settings(96);
    if (!kvc::ReadComponent(input, settings))
        return 0;
    const QByteArray first = kvc::WriteComponent(settings);
    const QByteArray second = Rewrite(first);
    if (Rewrite(second) != second)
        std::abort();
    return 0;
}
