/*
 * Compresses data into a raw deflate bit stream, one chunk per Deflate call. Each chunk sits in
 * buffer_ right after up to 32 KiB of earlier data, and FindMatches turns it into packed literal
 * and match symbols. It uses a four-way hash table of 16-bit stream positions plus a shortcut for
 * byte runs. WriteBlocks cuts the symbols into blocks, and WriteBlock costs each block as stored,
 * fixed or dynamic Huffman and writes the cheapest through PutBits into out_. SlideWindow then
 * keeps the last 32 KiB as history, Sync and Finish end a call on a byte boundary, and TakeOutput
 * hands over the bytes written so far.
 */
#include "screen_deflate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kvc::imaging {
namespace {

// The largest distance deflate allows; buffer_ keeps this much history ahead of each chunk.
constexpr size_t kWindow = 32768;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
// 2^14 buckets of kWays 16-bit positions each, 128 KiB in all.
constexpr int kHashBits = 14;
constexpr int kWays = 4;
// Symbols per block: enough to pay for a dynamic header, few enough to follow the picture's
// changes from toolbar to text to photograph.
constexpr size_t kBlockSymbols = 1 << 15;
constexpr size_t kSlack = 16;    // wide reads past the chunk's end
constexpr size_t kInsertAll = 2; // a match indexes its inside at up to this many positions

constexpr int kLiteralCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;

// Deflate's length codes 257..285: the smallest length of each code and its count of extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Deflate's distance codes 0..29, given the same way.
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code-length code's lengths are written.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// Code of each match length (minus 3) and of each distance (minus 1): distances up to 256
// directly, longer ones by their value divided by 128.
struct CodeTables {
    std::array<uint8_t, 256> length{};
    std::array<uint8_t, 256> nearDistance{};
    std::array<uint8_t, 256> farDistance{};
    // Above distance 256, every code starts where distance - 1 is a multiple of 128, so (d - 1) >>
    // 7, which ranges over 2..255, names exactly one code. For example, distance 1000 gives 999 >>
    // 7 = 7, which lies in code 19 (769..1024). Length 258 alone fills code 28.
    CodeTables() {
        for (int code = 0; code < 29; ++code)
            for (int l = kLengthBase[code]; l < (code + 1 < 29 ? kLengthBase[code + 1] : 259); ++l)
                length[size_t(l - 3)] = uint8_t(code);
        for (int code = 0; code < 30; ++code) {
            const int end = code + 1 < 30 ? kDistanceBase[code + 1] : 32769;
            for (int d = kDistanceBase[code]; d < end; ++d) {
                if (d <= 256)
                    nearDistance[size_t(d - 1)] = uint8_t(code);
                else
                    farDistance[size_t((d - 1) >> 7)] = uint8_t(code);
            }
        }
    }
    int DistanceCode(uint32_t distanceMinusOne) const {
        return distanceMinusOne < 256 ? nearDistance[distanceMinusOne]
                                      : farDistance[distanceMinusOne >> 7];
    }
};

// Built once, on first use; the constructor calls it early.
const CodeTables& Tables() {
    static const CodeTables tables;
    return tables;
}

// A parsed symbol: the literal/length symbol (0..285) in bits 0..8; for a match also the
// distance code in bits 9..13, the distance's extra bits in 14..26, the length's in 27..31.
uint32_t MatchSymbol(const CodeTables& tables, size_t length, uint32_t distance) {
    // For length 20 at distance 1: length code 12 (base 19) gives symbol 269 with length extra 1,
    // and distance code 0 has extra 0, so the result is 269 | 1 << 27. Thirteen bits hold the
    // largest distance extra, and five bits hold the largest length extra.
    const int lc = tables.length[length - 3];
    const int dc = tables.DistanceCode(distance - 1);
    return uint32_t(257 + lc) | uint32_t(dc) << 9 | (distance - kDistanceBase[size_t(dc)]) << 14 |
           uint32_t(length - kLengthBase[size_t(lc)]) << 27;
}

// memcpy allows unaligned reads without breaking aliasing rules.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

uint32_t HashOf(uint32_t fourBytes) {
    // Only the low three bytes of the load take part, matching the minimum match length. The
    // multiply spreads them, and the top kHashBits bits pick the bucket.
    return ((fourBytes & 0xFFFFFF) * 2654435761u) >> (32 - kHashBits);
}

// How many bytes from `a` and `b` agree, up to `limit`, eight at a time.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    // A whole word is compared only when eight bytes remain, so no read goes past `limit`.
    while (n + 8 <= limit) {
        const uint64_t diff = Load64(a + n) ^ Load64(b + n);
        // On a little-endian load, the lowest set bit of the XOR divided by eight is the index of
        // the first differing byte.
        if (diff != 0)
            return n + size_t(__builtin_ctzll(diff) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// Lengths of an optimal prefix code for `freq`, none longer than `maxBits`. At least two
// symbols get a code, so the code is always complete.
void BuildLengths(const uint32_t* freq, int n, int maxBits, uint8_t* lengths) {
    std::vector<uint32_t> weights(freq, freq + n);
    // A complete code needs two symbols. Unused symbols from the lowest index get weight 1 until
    // two are used, so a block without matches still gets distance codes 0 and 1, one bit each.
    int used = int(std::count_if(weights.begin(), weights.end(), [](uint32_t f) { return f; }));
    for (int s = 0; used < 2 && s < n; ++s)
        if (weights[size_t(s)] == 0) {
            weights[size_t(s)] = 1;
            ++used;
        }
    std::vector<int> leaves;
    for (int s = 0; s < n; ++s)
        if (weights[size_t(s)] != 0)
            leaves.push_back(s);
    const size_t m = leaves.size();
    std::vector<uint64_t> weight(2 * m - 1);
    std::vector<int> parent(2 * m - 1);
    std::vector<int> depth(2 * m - 1);
    for (;;) {
        std::sort(leaves.begin(), leaves.end(), [&](int a, int b) {
            return weights[size_t(a)] != weights[size_t(b)]
                       ? weights[size_t(a)] < weights[size_t(b)]
                       : a < b;
        });
        for (size_t i = 0; i < m; ++i)
            weight[i] = weights[size_t(leaves[i])];
        // Two queues: the sorted leaves and the merged nodes, which come out sorted too.
        size_t nextLeaf = 0, nextNode = m, made = m;
        auto takeSmallest = [&]() {
            if (nextLeaf < m && (nextNode >= made || weight[nextLeaf] <= weight[nextNode]))
                return nextLeaf++;
            return nextNode++;
        };
        while (made < 2 * m - 1) {
            const size_t a = takeSmallest(), b = takeSmallest();
            weight[made] = weight[a] + weight[b];
            // Each merged node gets an index above both of its children.
            parent[a] = parent[b] = int(made);
            ++made;
        }
        int longest = 0;
        depth[2 * m - 2] = 0;
        // Walking down from the root's index therefore sets each parent's depth before its
        // children's. With weights 1, 1, 2, the two 1s merge into node 3 of weight 2. The leaf 2
        // wins the tie against node 3, both join at the root, and the depths are 2, 2 and 1.
        for (size_t k = 2 * m - 1; k-- > 0;)
            if (k != 2 * m - 2)
                longest = std::max(longest, depth[k] = depth[size_t(parent[k])] + 1);
        // Otherwise the weights are halved, rounding up so that no used symbol drops to zero, and
        // the tree is built again until it fits.
        if (longest <= maxBits) {
            std::fill(lengths, lengths + n, uint8_t(0));
            for (size_t i = 0; i < m; ++i)
                lengths[leaves[i]] = uint8_t(depth[i]);
            return;
        }
        // Too deep: flatten the weights and build again.
        for (int s : leaves)
            weights[size_t(s)] = (weights[size_t(s)] + 1) / 2;
    }
}

// Canonical codes for `lengths`, bit-reversed as deflate writes them from the low bit.
void CanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    int count[16] = {};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    // Unused symbols must not shift the codes of the others.
    count[0] = 0;
    int next[16] = {};
    int code = 0;
    // The first code of each length follows the codes of the previous length, doubled. Lengths 2,
    // 1, 3, 3 give first codes 0, 2 and 6 for lengths 1, 2 and 3. The symbols then get 10, 0, 110
    // and 111, written reversed as 01, 0, 011 and 111.
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (len == 0)
            continue;
        int c = next[len]++, reversed = 0;
        for (int i = 0; i < len; ++i, c >>= 1)
            reversed = (reversed << 1) | (c & 1);
        codes[s] = uint16_t(reversed);
    }
}

// One Huffman code for a block: code lengths, plus canonical codes already bit-reversed for
// PutBits.
struct Code {
    std::array<uint8_t, kLiteralCodes> literalLengths{};
    std::array<uint8_t, kDistanceCodes> distanceLengths{};
    std::array<uint16_t, kLiteralCodes> literalCodes{};
    std::array<uint16_t, kDistanceCodes> distanceCodes{};
};

const Code& FixedCode() {
    static const Code fixed = [] {
        Code c;
        // The fixed code is defined over 288 symbols; the two never used still take their
        // place among the 8-bit codes.
        std::array<uint8_t, 288> lengths{};
        std::array<uint16_t, 288> codes{};
        for (int s = 0; s < 288; ++s)
            lengths[size_t(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        CanonicalCodes(lengths.data(), 288, codes.data());
        // Only the first 286 entries are kept; codes computed over all 288 are unchanged for
        // these.
        std::copy_n(lengths.begin(), kLiteralCodes, c.literalLengths.begin());
        std::copy_n(codes.begin(), kLiteralCodes, c.literalCodes.begin());
        c.distanceLengths.fill(5);
        CanonicalCodes(c.distanceLengths.data(), kDistanceCodes, c.distanceCodes.data());
        return c;
    }();
    return fixed;
}

// The run-length coded code lengths of a dynamic block's header: symbols 0..15 are lengths,
// 16 repeats the previous 3..6 times, 17 and 18 stand for 3..10 and 11..138 zeros.
struct LengthRun {
    uint8_t symbol;
    uint8_t extra;
};

// Zero runs of 11 or more use symbol 18 in pieces of up to 138, and a remaining 3..10 zeros use
// 17. Other values are written once, then repeated by 16 in pieces of up to 6, and leftovers
// shorter than three are written one by one. Twenty zeros give 18 with extra 9; five 7s give 7,
// then 16 with extra 1; three 7s give three plain 7s.
std::vector<LengthRun> RunLengthCode(const uint8_t* lengths, size_t total) {
    std::vector<LengthRun> runs;
    // Runs may cross from the literal lengths into the distance lengths, since the caller passes
    // both in one array.
    for (size_t i = 0; i < total;) {
        const uint8_t v = lengths[i];
        size_t run = 1;
        while (i + run < total && lengths[i + run] == v)
            ++run;
        i += run;
        if (v == 0) {
            while (run >= 11) {
                const size_t r = std::min<size_t>(run, 138);
                runs.push_back({18, uint8_t(r - 11)});
                run -= r;
            }
            if (run >= 3) {
                runs.push_back({17, uint8_t(run - 3)});
                run = 0;
            }
        } else {
            runs.push_back({v, 0});
            --run;
            while (run >= 3) {
                const size_t r = std::min<size_t>(run, 6);
                runs.push_back({16, uint8_t(r - 3)});
                run -= r;
            }
        }
        for (; run > 0; --run)
            runs.push_back({v, 0});
    }
    return runs;
}

constexpr int RunExtraBits(int symbol) {
    return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

} // namespace

// symbols_ has room for one symbol per input byte, the most a chunk can yield, plus one. Both
// tables are built here so the first Deflate does not pay for them.
ScreenDeflater::ScreenDeflater(size_t maxChunk)
    : maxChunk_(maxChunk), buffer_(new uint8_t[kWindow + maxChunk + kSlack]),
      table_(size_t(kWays) << kHashBits, 0), symbols_(new uint32_t[maxChunk + 1]) {
    Tables();
    FixedCode();
}

// Compresses the n bytes already at offset history_ of buffer_, capped at maxChunk_, and appends
// the result to out_. After Finish, calls do nothing until Restart.
void ScreenDeflater::Deflate(size_t n, Flush flush) {
    if (finished_)
        return;
    n = std::min(n, maxChunk_);
    // begin..end is the new chunk, with history_ bytes of earlier data before it.
    const size_t begin = history_, end = history_ + n;
    // Reads that load a few bytes past `end` see zeros rather than leftovers from earlier chunks.
    memset(buffer_.get() + end, 0, kSlack);
    FindMatches(begin, end);
    // PutBits, WriteStored and the Sync marker write into out_ without checking its size, so room
    // is made here first.
    Reserve(n + n / 64 + 1024);
    const bool final = flush == Flush::Finish;
    if (symbolCount_ > 0)
        WriteBlocks(begin, final);
    else if (final)
        PutBits(1 | (1 << 1) | (0 << 3), 10); // an empty fixed block: header, end code 0000000
    if (flush == Flush::Sync) {
        // An empty stored block ends the part on a byte boundary.
        PutBits(0, 3);
        AlignToByte();
        // A stored length of zero followed by its ones' complement, both little-endian.
        const uint8_t marker[4] = {0x00, 0x00, 0xFF, 0xFF};
        memcpy(out_.data() + outSize_, marker, 4);
        outSize_ += 4;
    } else if (final) {
        AlignToByte();
        // Later Deflate calls return at once.
        finished_ = true;
    }
    // The chunk becomes history that the next call's matches can refer to.
    history_ = end;
    SlideWindow();
}

// Bits not yet flushed to a byte stay in bits_ and come out with the next output; after Sync or
// Finish there are none.
std::vector<uint8_t> ScreenDeflater::TakeOutput() {
    out_.resize(outSize_);
    outSize_ = 0;
    return std::move(out_);
}

// Starts a new stream. With history_ at 0, no earlier bytes can be matched, and the hash table is
// cleared; out_ itself is not cleared, only outSize_ is reset.
void ScreenDeflater::Restart() {
    history_ = 0;
    streamBase_ = 0;
    std::fill(table_.begin(), table_.end(), uint16_t(0));
    symbolCount_ = 0;
    outSize_ = 0;
    bits_ = 0;
    bitCount_ = 0;
    finished_ = false;
}

void ScreenDeflater::FindMatches(size_t begin, size_t end) {
    const uint8_t* data = buffer_.get();
    const CodeTables& tables = Tables();
    uint16_t* table = table_.data();
    // The table keeps the low sixteen bits of each position counted from the stream's start:
    // half the cache of full positions, and nothing to adjust when the window slides. A stale
    // entry can only propose a wrong distance, which the byte comparison then refuses.
    const uint32_t streamBase = uint32_t(streamBase_);
    uint32_t* symbols = symbols_.get();
    size_t count = 0;
    size_t p = begin;
    // A bucket's four positions are one 64-bit word, the newest in the low bits: a new
    // position shifts the others up and drops the oldest.
    static_assert(kWays == 4);
    auto push = [&](uint16_t* bucket, uint64_t entries, size_t q) {
        entries = entries << 16 | uint16_t(streamBase + q);
        memcpy(bucket, &entries, 8);
    };
    auto insert = [&](size_t q) {
        uint16_t* bucket = table + kWays * HashOf(Load32(data + q));
        push(bucket, Load64(reinterpret_cast<const uint8_t*>(bucket)), q);
    };
    // Stops while fewer than three bytes remain; that tail is emitted as literals below.
    while (p + kMinMatch <= end) {
        // Runs of one byte value, most of a filtered screen: a match one byte back, without
        // asking the hash.
        if (p > 0 && p + 8 <= end && Load64(data + p) == Load64(data + p - 1)) {
            const size_t limit = std::min(kMaxMatch, end - p);
            const size_t length = 8 + CommonLength(data + p + 8, data + p + 7, limit - 8);
            symbols[count++] = MatchSymbol(tables, length, 1);
            p += length;
            continue;
        }
        const uint32_t four = Load32(data + p);
        uint16_t* bucket = table + kWays * HashOf(four);
        const uint64_t entries = Load64(reinterpret_cast<const uint8_t*>(bucket));
        const size_t limit = std::min(kMaxMatch, end - p);
        size_t best = 0;
        uint32_t bestDistance = 0;
        for (int k = 0; k < kWays; ++k) {
            // Positions are subtracted in 16 bits: an entry for stream position 100 seen from
            // position 300 gives distance 200. A distance of 0 wraps to a huge value and fails the
            // first test; the second test rejects distances that reach before the buffer's start.
            const uint32_t distance = uint16_t(streamBase + p - uint16_t(entries >> (16 * k)));
            if (distance - 1 >= kWindow || distance > p)
                continue;
            const uint8_t* candidate = data + p - distance;
            // Only the three bytes of the minimum match are checked before extending. The longest
            // candidate wins, and on ties slot 0, the newest, wins.
            if (((Load32(candidate) ^ four) & 0xFFFFFF) == 0) {
                const size_t length =
                    kMinMatch +
                    CommonLength(data + p + kMinMatch, candidate + kMinMatch, limit - kMinMatch);
                if (length > best) {
                    best = length;
                    bestDistance = distance;
                }
            }
        }
        // The current position enters the bucket whether or not a match was found.
        push(bucket, entries, p);
        if (best > 0) {
            const size_t length = best;
            symbols[count++] = MatchSymbol(tables, length, bestDistance);
            // Index the match's inside too, so that what follows can refer to it.
            const size_t stop = std::min(p + length, end - kMinMatch + 1);
            const size_t step = (length + kInsertAll - 1) / kInsertAll;
            for (size_t q = p + 1; q < stop; q += step)
                insert(q);
            p += length;
        } else {
            symbols[count++] = data[p++];
        }
    }
    while (p < end)
        symbols[count++] = data[p++];
    // symbols_ holds this chunk's symbols only; WriteBlocks reads the first symbolCount_ of them.
    symbolCount_ = count;
}

void ScreenDeflater::WriteBlocks(size_t begin, bool final) {
    size_t raw = begin;
    // `raw` tracks the buffer offset of each block's bytes, which a stored block copies. Only the
    // last block of a final chunk carries the final bit.
    for (size_t first = 0; first < symbolCount_; first += kBlockSymbols) {
        const size_t last = std::min(symbolCount_, first + kBlockSymbols);
        raw += WriteBlock(raw, first, last, final && last == symbolCount_);
    }
}

// All eight bytes of bits_ are stored but only four are counted, and the next store overwrites the
// rest. bitCount_ is below 32 on entry, so any count up to 32 fits the 64-bit accumulator; the
// longest call here is 28 bits, a distance code with its extra bits.
inline void ScreenDeflater::PutBits(uint64_t bits, int count) {
    bits_ |= bits << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
        memcpy(out_.data() + outSize_, &bits_, 8);
        outSize_ += 4;
        bits_ >>= 32;
        bitCount_ -= 32;
    }
}

size_t ScreenDeflater::WriteBlock(size_t rawBegin, size_t firstSymbol, size_t lastSymbol,
                                  bool final) {
    // Counts each symbol's frequency and the raw bytes the block covers: one per literal, and base
    // plus extra value per match.
    std::array<uint32_t, kLiteralCodes> literalFreq{};
    std::array<uint32_t, kDistanceCodes> distanceFreq{};
    size_t rawSize = 0;
    for (size_t i = firstSymbol; i < lastSymbol; ++i) {
        const uint32_t s = symbols_[i];
        const uint32_t symbol = s & 511;
        ++literalFreq[symbol];
        if (symbol < 256) {
            ++rawSize;
        } else {
            ++distanceFreq[(s >> 9) & 31];
            rawSize += kLengthBase[symbol - 257] + (s >> 27);
        }
    }
    // The end-of-block symbol occurs exactly once per block.
    literalFreq[kEndOfBlock] = 1;
    // Extra bits cost the same under fixed and dynamic codes.
    uint64_t extraBits = 0;
    for (int c = 0; c < 29; ++c)
        extraBits += uint64_t(literalFreq[size_t(257 + c)]) * kLengthExtra[size_t(c)];
    for (int c = 0; c < kDistanceCodes; ++c)
        extraBits += uint64_t(distanceFreq[size_t(c)]) * kDistanceExtra[size_t(c)];

    Code dynamic;
    BuildLengths(literalFreq.data(), kLiteralCodes, 15, dynamic.literalLengths.data());
    BuildLengths(distanceFreq.data(), kDistanceCodes, 15, dynamic.distanceLengths.data());
    int literalCount = kLiteralCodes, distanceCount = kDistanceCodes;
    // Trailing unused codes are cut, down to the 257 literal codes and 1 distance code the header
    // can state.
    while (literalCount > 257 && dynamic.literalLengths[size_t(literalCount - 1)] == 0)
        --literalCount;
    while (distanceCount > 1 && dynamic.distanceLengths[size_t(distanceCount - 1)] == 0)
        --distanceCount;
    // Literal and distance lengths are run-length coded as one sequence.
    uint8_t allLengths[kLiteralCodes + kDistanceCodes];
    memcpy(allLengths, dynamic.literalLengths.data(), size_t(literalCount));
    memcpy(allLengths + literalCount, dynamic.distanceLengths.data(), size_t(distanceCount));
    const std::vector<LengthRun> runs =
        RunLengthCode(allLengths, size_t(literalCount + distanceCount));
    std::array<uint32_t, 19> runFreq{};
    for (const LengthRun& r : runs)
        ++runFreq[r.symbol];
    std::array<uint8_t, 19> runLengths{};
    std::array<uint16_t, 19> runCodes{};
    // Code-length codes are limited to 7 bits, the most their 3-bit header fields can hold.
    BuildLengths(runFreq.data(), 19, 7, runLengths.data());
    CanonicalCodes(runLengths.data(), 19, runCodes.data());
    int orderCount = 19;
    // Trailing zero entries in the header's order are dropped, down to the minimum of four.
    while (orderCount > 4 && runLengths[kCodeLengthOrder[size_t(orderCount - 1)]] == 0)
        --orderCount;

    const Code& fixed = FixedCode();
    // Header cost: 3 bits of block type, 5 for the literal count, 5 for the distance count, 4 for
    // the code-length count, three per code-length code, then the run codes with their extra bits.
    uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * uint64_t(orderCount) + extraBits;
    for (const LengthRun& r : runs)
        dynamicBits += runLengths[r.symbol] + RunExtraBits(r.symbol);
    uint64_t fixedBits = 3 + extraBits;
    for (int s = 0; s < kLiteralCodes; ++s) {
        dynamicBits += uint64_t(literalFreq[size_t(s)]) * dynamic.literalLengths[size_t(s)];
        fixedBits += uint64_t(literalFreq[size_t(s)]) * fixed.literalLengths[size_t(s)];
    }
    for (int s = 0; s < kDistanceCodes; ++s) {
        dynamicBits += uint64_t(distanceFreq[size_t(s)]) * dynamic.distanceLengths[size_t(s)];
        fixedBits += uint64_t(distanceFreq[size_t(s)]) * 5;
    }
    // Each stored piece of up to 65535 bytes costs 3 header bits, up to 7 padding bits and 32 bits
    // of length and complement. So 70000 raw bytes make two pieces, costing 84 + 560000 bits. A
    // stored block is chosen only when it is strictly cheaper than both codes.
    const uint64_t storedBits = (rawSize / 65535 + 1) * (3 + 7 + 32) + 8 * uint64_t(rawSize);
    if (storedBits < dynamicBits && storedBits < fixedBits) {
        WriteStored(rawBegin, rawBegin + rawSize, final);
        return rawSize;
    }

    const Code* code = &fixed;
    // Ties go to the fixed code; dynamic canonical codes are computed only when they are used.
    if (dynamicBits < fixedBits) {
        CanonicalCodes(dynamic.literalLengths.data(), kLiteralCodes, dynamic.literalCodes.data());
        CanonicalCodes(dynamic.distanceLengths.data(), kDistanceCodes,
                       dynamic.distanceCodes.data());
        // The final flag, then type 2 for a dynamic code.
        PutBits(uint64_t(final) | 2 << 1, 3);
        // Literal count minus 257, distance count minus 1 and order count minus 4, in 5, 5 and 4
        // bits.
        PutBits(uint64_t(literalCount - 257) | uint64_t(distanceCount - 1) << 5 |
                    uint64_t(orderCount - 4) << 10,
                14);
        for (int i = 0; i < orderCount; ++i)
            PutBits(runLengths[kCodeLengthOrder[size_t(i)]], 3);
        for (const LengthRun& r : runs)
            PutBits(runCodes[r.symbol] | uint64_t(r.extra) << runLengths[r.symbol],
                    runLengths[r.symbol] + RunExtraBits(r.symbol));
        code = &dynamic;
    } else {
        PutBits(uint64_t(final) | 1 << 1, 3);
    }

    const uint8_t* literalLengths = code->literalLengths.data();
    const uint16_t* literalCodes = code->literalCodes.data();
    const uint8_t* distanceLengths = code->distanceLengths.data();
    const uint16_t* distanceCodes = code->distanceCodes.data();
    for (size_t i = firstSymbol; i < lastSymbol; ++i) {
        const uint32_t s = symbols_[i];
        const uint32_t symbol = s & 511;
        if (symbol < 256) {
            PutBits(literalCodes[symbol], literalLengths[symbol]);
            continue;
        }
        // A length code and its extra bits go out in one call, with the extra bits above the code;
        // the distance follows the same way.
        PutBits(literalCodes[symbol] | uint64_t(s >> 27) << literalLengths[symbol],
                literalLengths[symbol] + kLengthExtra[symbol - 257]);
        const uint32_t dc = (s >> 9) & 31;
        PutBits(distanceCodes[dc] | uint64_t((s >> 14) & 0x1FFF) << distanceLengths[dc],
                distanceLengths[dc] + kDistanceExtra[dc]);
    }
    PutBits(code->literalCodes[kEndOfBlock], code->literalLengths[kEndOfBlock]);
    // WriteBlocks advances its raw offset by this count.
    return rawSize;
}

// Each piece gets three header bits, with the final flag only on the last piece, then padding to a
// byte. After that come LEN and its ones' complement, little-endian, and the bytes copied straight
// from buffer_.
void ScreenDeflater::WriteStored(size_t rawBegin, size_t rawEnd, bool final) {
    size_t at = rawBegin;
    do {
        const size_t piece = std::min<size_t>(65535, rawEnd - at);
        const bool last = at + piece == rawEnd;
        PutBits(uint64_t(final && last), 3);
        AlignToByte();
        const uint8_t header[4] = {uint8_t(piece), uint8_t(piece >> 8), uint8_t(~piece),
                                   uint8_t(~piece >> 8)};
        memcpy(out_.data() + outSize_, header, 4);
        memcpy(out_.data() + outSize_ + 4, buffer_.get() + at, piece);
        outSize_ += 4 + piece;
        at += piece;
    } while (at < rawEnd);
}

// Writes the pending bits as whole bytes, rounding up the last one, and leaves nothing pending.
void ScreenDeflater::AlignToByte() {
    while (bitCount_ > 0) {
        out_[outSize_++] = uint8_t(bits_);
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    bits_ = 0;
    bitCount_ = 0;
}

// Grows at least twofold so repeated calls stay amortised; kSlack leaves room for the eight-byte
// stores of PutBits.
void ScreenDeflater::Reserve(size_t bytes) {
    const size_t needed = outSize_ + bytes + kSlack;
    if (out_.size() < needed)
        out_.resize(std::max(needed, out_.size() * 2));
}

// Only the last 32 KiB can be referred to, so older bytes are dropped by moving the window to the
// buffer's start. streamBase_ grows by the same shift, so each byte keeps its stream position
// (streamBase_ plus its offset), and with it the hash table's entries stay valid.
void ScreenDeflater::SlideWindow() {
    if (history_ <= kWindow)
        return;
    const size_t shift = history_ - kWindow;
    memmove(buffer_.get(), buffer_.get() + shift, kWindow);
    history_ = kWindow;
    streamBase_ += shift;
}

} // namespace kvc::imaging
