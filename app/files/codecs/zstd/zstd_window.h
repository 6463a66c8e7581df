#pragma once

#include <cstdint>
#include <memory>

#include "app/files/codecs/zstd/xxhash64.h"

namespace quorvel::zstd {

// Receiver of a frame's decoded bytes, in order.
class ZstdSink
{
public:
    virtual ~ZstdSink() = default;
    virtual void write(const uint8_t *data, int64_t count) = 0;
    // A sink that enforces a size limit gets each block's bytes as soon as it is decoded.
    virtual bool wantsEveryBlock() const { return false; }
};

// The output of one frame: history, the current fill and room for one block (its
// output and its staged literals) in a single buffer.
struct ZstdWindow
{
    uint64_t windowSize = 0;
    int64_t expectedLength = -1; // the frame's content size, where it gives one
    ZstdSink *sink = nullptr;
    std::unique_ptr<uint8_t[]> buffer;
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
};

} // namespace quorvel::zstd
