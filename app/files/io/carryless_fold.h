#pragma once

// The carry-less multiplication fold that the CRCs share: the input is folded 64 bytes
// at a time in four 128-bit lanes, then into one lane 16 bytes at a time. What is left
// (the last folded lane and fewer than 16 bytes) goes through the caller's tables, so no
// final reduction is needed. Only the constants differ between the CRCs.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUORVEL_CARRYLESS_FOLDING 1
#define QUORVEL_CARRYLESS_TARGET __attribute__((target("pclmul,sse4.1")))

namespace quorvel::archive {

// Whether this CPU has the instructions the fold needs.
inline bool carrylessFoldingAvailable()
{
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return available;
}

QUORVEL_CARRYLESS_TARGET inline __m128i loadLane(const std::uint8_t *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

QUORVEL_CARRYLESS_TARGET inline __m128i foldLane(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folds `size` bytes (at least 64) with `start` (the register, in the low bits) mixed into
// the first ones. `fold4` moves a lane on by 64 bytes, `fold1` by 16. Writes the last
// folded lane to `last` and moves `data` and `size` past what was folded.
QUORVEL_CARRYLESS_TARGET inline void foldCarryless(__m128i start, __m128i fold4, __m128i fold1,
                                                   const std::uint8_t *&data, std::size_t &size,
                                                   std::uint8_t (&last)[16])
{
    __m128i x0 = _mm_xor_si128(loadLane(data), start);
    __m128i x1 = loadLane(data + 16), x2 = loadLane(data + 32), x3 = loadLane(data + 48);
    data += 64;
    size -= 64;
    while (size >= 64) {
        x0 = foldLane(x0, fold4, loadLane(data));
        x1 = foldLane(x1, fold4, loadLane(data + 16));
        x2 = foldLane(x2, fold4, loadLane(data + 32));
        x3 = foldLane(x3, fold4, loadLane(data + 48));
        data += 64;
        size -= 64;
    }
    __m128i x = foldLane(x0, fold1, x1);
    x = foldLane(x, fold1, x2);
    x = foldLane(x, fold1, x3);
    while (size >= 16) {
        x = foldLane(x, fold1, loadLane(data));
        data += 16;
        size -= 16;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(last), x);
}

} // namespace quorvel::archive
#endif
