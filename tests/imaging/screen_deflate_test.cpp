#include "imaging/screen_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using kvc::imaging::ScreenDeflater;

namespace {

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& deflated, size_t expected, bool* ended) {
    std::vector<uint8_t> out(expected + 64);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(deflated.data());
    z.avail_in = uInt(deflated.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    *ended = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0;
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

// Feeds `input` in chunks of `chunk` bytes, flushing with Sync every `syncEvery` chunks (0:
// never), and finishes the stream.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& input, size_t chunk, int syncEvery) {
    ScreenDeflater deflater(chunk);
    size_t at = 0;
    int chunks = 0;
    do {
        const size_t n = std::min(chunk, input.size() - at);
        if (n > 0)
            memcpy(deflater.InputSpace(), input.data() + at, n);
        at += n;
        ++chunks;
        const bool last = at == input.size();
        deflater.Deflate(n, last                                   ? ScreenDeflater::Flush::Finish
                            : syncEvery && chunks % syncEvery == 0 ? ScreenDeflater::Flush::Sync
                                                                   : ScreenDeflater::Flush::None);
    } while (at < input.size());
    return deflater.TakeOutput();
}

std::vector<uint8_t> Bytes(size_t n, const std::function<uint8_t(size_t)>& at) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = at(i);
    return v;
}

uint8_t Noise(size_t i) {
    uint32_t x = uint32_t(i) * 2654435761u;
    x ^= x >> 15;
    return uint8_t(x * 2246822519u >> 24);
}

} // namespace

TEST(ScreenDeflate, InflatesToTheInputWhateverTheChunksAndFlushes) {
    struct Case {
        std::string name;
        std::vector<uint8_t> input;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", {42}},
        {"noise", Bytes(300000, Noise)},
        {"zeros", std::vector<uint8_t>(200000, 0)},
        {"short pattern", Bytes(150000, [](size_t i) { return uint8_t("abcabcabd"[i % 9]); })},
        {"sparse dots", Bytes(150000, [](size_t i) { return uint8_t(i % 7 ? 0 : Noise(i) & 3); })},
        {"slow ramp", Bytes(150000, [](size_t i) { return uint8_t(i / 1000); })},
        // Matches reaching back across the 32 KiB window's edge.
        {"far repeat", Bytes(200000, [](size_t i) { return Noise(i % 32768); })},
        {"beyond the window", Bytes(200000, [](size_t i) { return Noise(i % 32769); })},
        {"every length",
         Bytes(120000, [](size_t i) { return uint8_t(i % 263 < 200 ? 7 : Noise(i)); })},
    };
    const size_t chunks[] = {1, 5, 1000, 65536, 400000};
    for (const Case& c : cases)
        for (size_t chunk : chunks)
            for (int syncEvery : {0, 1, 3}) {
                if (chunk < 1000 && c.input.size() > 20000)
                    continue; // byte-sized chunks of big inputs only make the run slow
                bool ended = false;
                const std::vector<uint8_t> back =
                    Inflate(Deflate(c.input, chunk, syncEvery), c.input.size(), &ended);
                EXPECT_TRUE(ended && back == c.input)
                    << c.name << ", chunks of " << chunk << ", sync every " << syncEvery;
            }
}

TEST(ScreenDeflate, StoresWhatDoesNotCompressAndShrinksRuns) {
    const std::vector<uint8_t> noise = Bytes(500000, Noise);
    EXPECT_LE(Deflate(noise, 200000, 0).size(), noise.size() + noise.size() / 1000 + 64);
    const std::vector<uint8_t> zeros(500000, 0);
    EXPECT_LT(Deflate(zeros, 200000, 0).size(), 5000u);
}

TEST(ScreenDeflate, JoinedPartsMakeOneStream) {
    // What the PNG writer does with its strips: parts that end with Sync, the last with Finish,
    // each a new stream of one deflater restarted, which writes what a new deflater would.
    const std::vector<uint8_t> first = Bytes(70000, [](size_t i) { return uint8_t(i % 251); });
    const std::vector<uint8_t> second = Bytes(50000, Noise);
    // Text-like: short words from a small vocabulary, so that a table left over from the part
    // before would offer matches of its own.
    const std::vector<uint8_t> third = Bytes(60000, [](size_t i) {
        const size_t word = size_t(Noise(i / 6) % 40);
        return uint8_t(i % 6 == 5 ? ' ' : 'a' + (word * 7 + i % 6) % 26);
    });
    // A table left over from `before` would offer the run's inside at 15, which the run
    // itself never indexes: a longer match for "aaaaaQ" than the run's start gives.
    std::vector<uint8_t> before = Bytes(40, Noise);
    std::fill(before.begin() + 15, before.begin() + 18, uint8_t('a'));
    std::vector<uint8_t> after(20, uint8_t('a'));
    for (const char c : std::string("QaaaaaQbcd"))
        after.push_back(uint8_t(c));
    const std::vector<const std::vector<uint8_t>*> parts = {&first, &third,  &second,
                                                            &third, &before, &after};
    const auto deflatePart = [&](ScreenDeflater& deflater, size_t k) {
        const std::vector<uint8_t>& part = *parts[k];
        memcpy(deflater.InputSpace(), part.data(), part.size());
        deflater.Deflate(part.size(), k + 1 == parts.size() ? ScreenDeflater::Flush::Finish
                                                            : ScreenDeflater::Flush::Sync);
        return deflater.TakeOutput();
    };
    const size_t largest = first.size();
    ScreenDeflater reused(largest);
    std::vector<uint8_t> joined, whole;
    for (size_t k = 0; k < parts.size(); ++k) {
        reused.Restart();
        const std::vector<uint8_t> out = deflatePart(reused, k);
        ScreenDeflater fresh(largest);
        EXPECT_EQ(out, deflatePart(fresh, k)) << "part " << k;
        joined.insert(joined.end(), out.begin(), out.end());
        whole.insert(whole.end(), parts[k]->begin(), parts[k]->end());
    }
    bool ended = false;
    EXPECT_EQ(Inflate(joined, whole.size(), &ended), whole);
    EXPECT_TRUE(ended);
}
