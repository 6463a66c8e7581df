/*
 * Computes a running XXH64 digest over bytes that arrive in pieces of any size. Updates mix whole
 * 32-byte stripes into the four lanes of the state and keep a remainder of up to 31 bytes in its
 * buffer, so how the input is cut does not change the result. The digest folds lanes, total length
 * and remainder into a local accumulator, which lets a caller go on feeding bytes afterwards.
 */
#include "app/files/codecs/zstd/xxhash64.h"

#include <algorithm>
#include <cstring>

namespace quorvel::codecs {
namespace {

constexpr uint64_t prime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t prime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t prime5 = 0x27D4EB2F165667C5ULL;

inline uint64_t rotl(uint64_t v, int r)
{
    // r has to stay within 1..63: with 0 the right shift would be by 64, which C++ leaves
    // undefined.
    return (v << r) | (v >> (64 - r));
}

inline uint64_t read64(const uint8_t *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // little-endian hosts only, as the rest of the Zstandard code
}

inline uint32_t read32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t round(uint64_t lane, uint64_t word)
{
    lane += word * prime2;
    lane = rotl(lane, 31);
    return lane * prime1;
}

inline uint64_t mergeRound(uint64_t acc, uint64_t lane)
{
    acc ^= round(0, lane);
    return acc * prime1 + prime4;
}

inline void stripe(Xxh64State &s, const uint8_t *p)
{
    s.lane1 = round(s.lane1, read64(p));
    s.lane2 = round(s.lane2, read64(p + 8));
    s.lane3 = round(s.lane3, read64(p + 16));
    s.lane4 = round(s.lane4, read64(p + 24));
}

} // namespace

void updateXxHash64(Xxh64State &state, const uint8_t *bytes, int64_t start, int64_t count)
{
    if (count <= 0)
        return;
    state.total += count;
    const uint8_t *p = bytes + start;
    const uint8_t *end = p + count;
    // A remainder from an earlier call is filled up first, because stripes have to follow the
    // order of the bytes. After 20 bytes, a call with 50 uses 12 to complete the stripe, runs one
    // more stripe in the loop and buffers the last 6.
    if (state.buffered > 0) {
        const int64_t take = std::min<int64_t>(32 - state.buffered, count);
        std::memcpy(state.buffer + state.buffered, p, size_t(take));
        state.buffered += int(take);
        p += take;
        if (state.buffered < 32)
            return;
        stripe(state, state.buffer);
        state.buffered = 0;
    }
    // The lanes in locals: the state could alias the bytes, which would keep every
    // lane in memory through the loop.
    uint64_t lane1 = state.lane1, lane2 = state.lane2, lane3 = state.lane3, lane4 = state.lane4;
    while (end - p >= 32) {
        lane1 = round(lane1, read64(p));
        lane2 = round(lane2, read64(p + 8));
        lane3 = round(lane3, read64(p + 16));
        lane4 = round(lane4, read64(p + 24));
        p += 32;
    }
    state.lane1 = lane1;
    state.lane2 = lane2;
    state.lane3 = lane3;
    state.lane4 = lane4;
    if (p < end) {
        std::memcpy(state.buffer, p, size_t(end - p));
        state.buffered = int(end - p);
    }
}

uint64_t xxHash64Digest(const Xxh64State &state)
{
    uint64_t acc;
    // Below 32 bytes in total no stripe has run, so the lanes hold just their starting values and
    // the seed takes their place.
    if (state.total >= 32) {
        acc = rotl(state.lane1, 1) + rotl(state.lane2, 7) + rotl(state.lane3, 12) + rotl(state.lane4, 18);
        acc = mergeRound(acc, state.lane1);
        acc = mergeRound(acc, state.lane2);
        acc = mergeRound(acc, state.lane3);
        acc = mergeRound(acc, state.lane4);
    } else {
        acc = state.seed + prime5;
    }
    acc += uint64_t(state.total);
    const uint8_t *p = state.buffer;
    const uint8_t *end = p + state.buffered;
    // The remainder is taken in steps of 8, then 4, then 1: 15 buffered bytes make one 8-byte, one
    // 4-byte and three 1-byte steps.
    while (end - p >= 8) {
        acc ^= round(0, read64(p));
        acc = rotl(acc, 27) * prime1 + prime4;
        p += 8;
    }
    if (end - p >= 4) {
        acc ^= uint64_t(read32(p)) * prime1;
        acc = rotl(acc, 23) * prime2 + prime3;
        p += 4;
    }
    while (p < end) {
        acc ^= uint64_t(*p) * prime5;
        acc = rotl(acc, 11) * prime1;
        ++p;
    }
    acc ^= acc >> 33;
    acc *= prime2;
    acc ^= acc >> 29;
    acc *= prime3;
    acc ^= acc >> 32;
    return acc;
}

} // namespace quorvel::codecs
