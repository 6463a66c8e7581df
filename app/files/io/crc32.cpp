#include "app/files/io/crc32.h"

#include "app/files/io/carryless_fold.h"

#include <array>
#include <bit>
#include <cstring>

namespace quorvel::archive {
namespace {

constexpr std::array<std::uint32_t, 256> makeBaseTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kBase = makeBaseTable();
static_assert(kBase[1] == 0x77073096u && kBase[255] == 0x2D02EF8Du);

using SliceTables = std::array<std::array<std::uint32_t, 256>, 32>;

// Built once on first use, read-only afterwards (thread-safe static init).
const SliceTables &sliceTables()
{
    static const SliceTables tables = [] {
        SliceTables t{};
        t[0] = kBase;
        for (int s = 1; s < 32; ++s)
            for (int i = 0; i < 256; ++i)
                t[s][i] = (t[s - 1][i] >> 8) ^ kBase[t[s - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

inline std::uint32_t load32(const Byte *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Register form (not inverted) byte by byte, eight bytes per pass.
inline std::uint32_t bytewise(std::uint32_t c, const Byte *p, std::int64_t n)
{
    while (n >= 8) {
        for (int k = 0; k < 8; ++k)
            c = (c >> 8) ^ kBase[(c ^ p[k]) & 0xFF];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        c = (c >> 8) ^ kBase[(c ^ *p++) & 0xFF];
    return c;
}

// Slicing by 32: the register is folded into the first word, then all 32 bytes
// are looked up at once.
inline std::uint32_t sliced(std::uint32_t c, const Byte *p, std::int64_t n)
{
    const SliceTables &t = sliceTables();
    while (n >= 32) {
        const std::uint32_t w = load32(p) ^ c;
        std::uint32_t r = t[31][w & 0xFF] ^ t[30][(w >> 8) & 0xFF] ^ t[29][(w >> 16) & 0xFF] ^ t[28][w >> 24];
        for (int k = 4; k < 32; ++k)
            r ^= t[31 - k][p[k]];
        c = r;
        p += 32;
        n -= 32;
    }
    return bytewise(c, p, n);
}

// Five interleaved lanes of 64-bit words for long inputs: each lane's register
// is folded 40 bytes forward through eight tables at once, so the lanes' look-ups
// overlap. Entry b of table k is the register after a word whose byte k is b (the
// others 0) and the 32 bytes of the other four lanes.
constexpr int kLanes = 5;
constexpr int kBlock = kLanes * 8;

using LaneTables = std::array<std::array<std::uint32_t, 256>, 8>;

const LaneTables &laneTables()
{
    static const LaneTables tables = [] {
        LaneTables t{};
        for (int k = 0; k < 8; ++k) {
            for (int b = 0; b < 256; ++b) {
                std::uint32_t c = 0;
                for (int i = 0; i < kBlock; ++i) {
                    const Byte in = i == k ? static_cast<Byte>(b) : 0;
                    c = (c >> 8) ^ kBase[(c ^ in) & 0xFF];
                }
                t[k][b] = c;
            }
        }
        return t;
    }();
    return tables;
}

inline std::uint64_t load64(const Byte *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

inline std::uint32_t foldWord(const LaneTables &t, std::uint64_t w)
{
    return t[0][w & 0xFF] ^ t[1][(w >> 8) & 0xFF] ^ t[2][(w >> 16) & 0xFF] ^ t[3][(w >> 24) & 0xFF] ^
        t[4][(w >> 32) & 0xFF] ^ t[5][(w >> 40) & 0xFF] ^ t[6][(w >> 48) & 0xFF] ^ t[7][w >> 56];
}

// For more than 80 bytes: blocks of 40 while more than 80 lie ahead; the last
// 41 to 80 bytes, with the lanes' registers folded into their first words,
// finish byte by byte from 0.
inline std::uint32_t braided(std::uint32_t c, const Byte *p, std::int64_t n)
{
    const LaneTables &t = laneTables();
    // Five named registers rather than an array, so they stay out of memory at any
    // optimisation level.
    std::uint32_t lane0 = c, lane1 = 0, lane2 = 0, lane3 = 0, lane4 = 0;
    while (n > 2 * kBlock) {
        const std::uint64_t w0 = load64(p) ^ lane0;
        const std::uint64_t w1 = load64(p + 8) ^ lane1;
        const std::uint64_t w2 = load64(p + 16) ^ lane2;
        const std::uint64_t w3 = load64(p + 24) ^ lane3;
        const std::uint64_t w4 = load64(p + 32) ^ lane4;
        lane0 = foldWord(t, w0);
        lane1 = foldWord(t, w1);
        lane2 = foldWord(t, w2);
        lane3 = foldWord(t, w3);
        lane4 = foldWord(t, w4);
        p += kBlock;
        n -= kBlock;
    }
    const std::uint32_t lane[kLanes] = {lane0, lane1, lane2, lane3, lane4};
    Byte scratch[2 * kBlock];
    std::memcpy(scratch, p, static_cast<std::size_t>(n));
    for (int j = 0; j < kLanes; ++j)
        for (int i = 0; i < 4; ++i)
            scratch[8 * j + i] ^= static_cast<Byte>(lane[j] >> (8 * i));
    return bytewise(0, scratch, n);
}

std::uint32_t tableRegister(std::uint32_t c, const Byte *p, std::int64_t n)
{
    if (n > 2 * kBlock)
        return braided(c, p, n);
    if (n >= 32)
        return sliced(c, p, n);
    return bytewise(c, p, n);
}

#ifdef QUORVEL_CARRYLESS_FOLDING
// The fold's constants are x^(512±32) and x^(128±32) mod the polynomial, bit-reflected,
// as the CRC's register is.
QUORVEL_CARRYLESS_TARGET std::uint32_t foldedRegister(std::uint32_t c, const Byte *p, std::int64_t n)
{
    const __m128i fold4 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i fold1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    std::size_t size = static_cast<std::size_t>(n);
    Byte last[16];
    foldCarryless(_mm_cvtsi32_si128(static_cast<int>(c)), fold4, fold1, p, size, last);
    return bytewise(bytewise(0, last, 16), p, static_cast<std::int64_t>(size));
}
#endif

} // namespace

const std::uint32_t *crc32Table()
{
    return kBase.data();
}

std::uint32_t updateCrc32(const Byte *data, std::int64_t size, std::uint32_t running)
{
    if (size <= 0)
        return running;
    const std::uint32_t c = running ^ 0xFFFFFFFFu;
#ifdef QUORVEL_CARRYLESS_FOLDING
    if (size >= 64 && carrylessFoldingAvailable())
        return foldedRegister(c, data, size) ^ 0xFFFFFFFFu;
#endif
    return tableRegister(c, data, size) ^ 0xFFFFFFFFu;
}

std::uint32_t updateCrc32ByTables(const Byte *data, std::int64_t size, std::uint32_t running)
{
    if (size <= 0)
        return running;
    return tableRegister(running ^ 0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

std::uint32_t updateCrc32(ByteSpan bytes, std::uint32_t running)
{
    return updateCrc32(bytes.data(), static_cast<std::int64_t>(bytes.size()), running);
}

std::uint32_t updateCrc32(std::span<const int> values, std::uint32_t running)
{
    std::uint32_t c = running ^ 0xFFFFFFFFu;
    for (int v : values)
        c = (c >> 8) ^ kBase[(c ^ static_cast<std::uint32_t>(v)) & 0xFF];
    return c ^ 0xFFFFFFFFu;
}

} // namespace quorvel::archive
