#pragma once

#include <cstdint>
#include <cstring>

namespace quorvel::codecs {

inline uint64_t loadLe64(const uint8_t *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // little-endian hosts only, as everywhere in this code
}

inline uint32_t loadLe32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline int floorLog2(uint32_t v)
{
    return 31 - __builtin_clz(v);
}

// The next n bits (0..56) of a container whose consumed top bits are used up; bits
// beyond the container read as 0.
inline uint64_t peekBits(uint64_t container, int consumed, int n)
{
    const uint64_t v = ((container << (consumed & 63)) >> 1) >> (63 - n);
    return consumed < 64 ? v : 0;
}

// The same when consumed is known to be below 64. For n in 0..63, 63 - n is ~n in the
// six bits a shift by a variable count looks at: one instruction instead of two.
inline uint64_t peekBitsFast(uint64_t container, int consumed, int n)
{
    return ((container << consumed) >> 1) >> (~n & 63);
}

// Reader of a backward bitstream: read from its last byte towards its first, the
// highest set bit of the last byte marking where the bits begin.
struct BackwardBitReader
{
    uint64_t container = 0;
    int consumed = 0;
    int64_t loadPosition = 0;
    const uint8_t *input = nullptr;
    int64_t streamStart = 0;
    int64_t streamEnd = 0;
    bool overflow = false;
    int bitLimit = 64;

    bool init(const uint8_t *in, int64_t start, int64_t size, int64_t inputSize)
    {
        if (size <= 0 || start < 0 || start + size > inputSize)
            return false;
        const uint8_t last = in[start + size - 1];
        if (last == 0)
            return false;
        input = in;
        streamStart = start;
        streamEnd = start + size;
        overflow = false;
        if (size >= 8) {
            loadPosition = streamEnd - 8;
            container = loadLe64(in + loadPosition);
            bitLimit = 64;
        } else {
            uint64_t v = 0;
            for (int64_t i = size - 1; i >= 0; --i)
                v = (v << 8) | in[start + i];
            container = v << (8 * (8 - size));
            loadPosition = start;
            bitLimit = int(8 * size);
        }
        consumed = 8 - floorLog2(last);
        return true;
    }
    inline uint64_t read(int n)
    {
        const uint64_t v = peekBits(container, consumed, n);
        consumed += n;
        return v;
    }
    inline void refill()
    {
        if (consumed > bitLimit) {
            overflow = true;
            consumed = bitLimit;
            return;
        }
        if (loadPosition == streamStart)
            return;
        int64_t move = consumed >> 3;
        if (loadPosition - move < streamStart) {
            move = loadPosition - streamStart;
            consumed -= int(8 * move);
            loadPosition = streamStart;
        } else {
            consumed &= 7;
            loadPosition -= move;
        }
        container = loadLe64(input + loadPosition);
    }
    bool atExactEnd() const { return !overflow && loadPosition == streamStart && consumed == bitLimit; }
};

} // namespace quorvel::codecs
