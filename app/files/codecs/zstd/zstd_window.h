#pragma once

#include <cstdint>
#include <memory>

#include "app/files/codecs/zstd/xxhash64.h"

namespace quorvel::archive {
class ByteOutput;
}

namespace quorvel::codecs {

// Receiver of a frame's decoded bytes, in order.
class ZstdSink
{
public:
    virtual ~ZstdSink() = default;
    virtual void write(const uint8_t *data, int64_t count) = 0;
    // A sink that enforces a size limit gets each block's bytes as soon as it is decoded.
    virtual bool wantsEveryBlock() const { return false; }
    // An in-memory output a frame that gives its size may be decoded straight into.
    virtual archive::ByteOutput *directOutput() const { return nullptr; }
};

// The output of one frame: history, the current fill and room for one block (its
// output and its staged literals) in a single buffer.
struct ZstdWindow
{
    uint64_t windowSize = 0;
    int64_t expectedLength = -1; // the frame's content size, where it gives one
    ZstdSink *sink = nullptr;
    std::unique_ptr<uint8_t[]> buffer; // the window's own memory, unless decoding straight into an output
    uint8_t *data = nullptr;
    archive::ByteOutput *direct = nullptr; // the output whose spare room is the window
    int64_t capacity = 0;
    int64_t position = 0;
    int64_t retired = 0;
    int64_t history = 0;
    int64_t reserve = 0;
    int64_t mark = 0;
    bool handOverPerBlock = false;
    Xxh64State *checksum = nullptr; // folds every handed-over byte when the frame carries a checksum

    int64_t length() const { return retired + position; }
    void ensureRoom(int64_t n);
    void grow(int64_t n);
    void writeRange(int64_t from, int64_t to);
    void flush();
    // Makes the window the spare room of the output, for a frame of a known length:
    // nothing is copied and the output takes the bytes at the flush.
    void decodeInto(archive::ByteOutput &output, int64_t frameLength, int64_t room);
};

} // namespace quorvel::codecs
