#pragma once
// A deflate compressor (raw RFC 1951 stream) built for filtered screen rows: runs of one
// value taken without hashing, repeated glyphs found through a small four-way hash of three
// bytes and extended eight bytes at a time, coded in blocks that each take the cheapest of
// dynamic Huffman, fixed Huffman or stored. On screen pictures about twice as fast as zlib's
// fast levels, with files as small.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvc::imaging {

class ScreenDeflater {
public:
    enum class Flush {
        None,  // more input follows; the stream may end inside a byte
        Sync,  // more may follow in another stream part: end on a byte boundary, not final
        Finish // the stream's end: the last block is final, padded to a byte
    };

    // `maxChunk`: the most bytes one call to Deflate is given.
    explicit ScreenDeflater(size_t maxChunk);

    // Where the caller writes the next chunk of input (room for `maxChunk` bytes). Matches may
    // reach back into the previous 32 KiB, which the deflater keeps in front of it.
    uint8_t* InputSpace() { return buffer_.get() + history_; }

    // Compresses the `n` bytes just written into InputSpace() and appends them to Output().
    void Deflate(size_t n, Flush flush);

    // The stream written so far; the deflater is left without output.
    std::vector<uint8_t> TakeOutput();

    // Starts a new stream that refers to nothing before it, in the memory of the last one: the
    // same input then gives the same output as from a new deflater.
    void Restart();

private:
    void FindMatches(size_t begin, size_t end);
    void WriteBlocks(size_t begin, bool final);
    // Writes symbols [first, last) as one block; returns how many input bytes they stand for.
    size_t WriteBlock(size_t rawBegin, size_t firstSymbol, size_t lastSymbol, bool final);
    void WriteStored(size_t rawBegin, size_t rawEnd, bool final);
    void PutBits(uint64_t bits, int count);
    void AlignToByte();
    void Reserve(size_t bytes);
    void SlideWindow();

    size_t maxChunk_;
    // [history | chunk | slack for wide reads]; left uninitialised, only what was written is read
    std::unique_ptr<uint8_t[]> buffer_;
    size_t history_ = 0;          // bytes of earlier input in front of the chunk
    uint64_t streamBase_ = 0;     // position in the stream of buffer_[0]
    std::vector<uint16_t> table_; // hash of three bytes -> its four last positions
    // The parsed chunk: a literal byte, or a match (bit 31, length - 3 in bits 16..23,
    // distance - 1 in bits 0..14).
    std::unique_ptr<uint32_t[]> symbols_;
    size_t symbolCount_ = 0;
    std::vector<uint8_t> out_;
    size_t outSize_ = 0;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    bool finished_ = false;
};

} // namespace kvc::imaging
