// Compresses arbitrary bytes with the screen deflater in chunks of varied size and flush, and
// inflates the stream with zlib: it must give back exactly the bytes that went in.
#include "imaging/screen_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // The first byte picks the chunk size, the second how the chunks are flushed.
    const size_t chunk = 1 + size_t(data[0]) * 97;
    const uint8_t flushes = data[1];
    data += 2;
    size -= 2;

    kvc::imaging::ScreenDeflater deflater(chunk);
    std::vector<uint8_t> stream;
    size_t done = 0, part = 0;
    do {
        const size_t n = std::min(chunk, size - done);
        std::memcpy(deflater.InputSpace(), data + done, n);
        done += n;
        const bool last = done == size;
        const bool sync = (flushes >> (part++ % 8)) & 1;
        deflater.Deflate(n, last   ? kvc::imaging::ScreenDeflater::Flush::Finish
                            : sync ? kvc::imaging::ScreenDeflater::Flush::Sync
                                   : kvc::imaging::ScreenDeflater::Flush::None);
        const std::vector<uint8_t> out = deflater.TakeOutput();
        stream.insert(stream.end(), out.begin(), out.end());
    } while (done < size);

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        std::abort();
    std::vector<uint8_t> back(size + 1);
    z.next_in = stream.data();
    z.avail_in = uInt(stream.size());
    z.next_out = back.data();
    z.avail_out = uInt(back.size());
    const int result = inflate(&z, Z_FINISH);
    const size_t produced = back.size() - z.avail_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced != size ||
        (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
