/*
 * Computes the reflected CRC-32 used by ZIP, over byte ranges or lists of ints. Public calls take
 * and return the finished, inverted value; the helpers work on the plain register in between. Long
 * input goes 32 bytes at a time through derived tables, and the rest goes byte by byte through the
 * base table.
 */
#include "app/files/archive/crc32.h"

#include <array>
#include <cstring>

namespace quorvel::archive {
namespace {

constexpr std::array<std::uint32_t, 256> makeBaseTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // One step for each bit of the byte, lowest bit first, as the reflected polynomial
        // requires.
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
        // t[s][i] is the effect of byte i followed by s zero bytes, so each table comes from the
        // one before it.
        for (int s = 1; s < 32; ++s)
            for (int i = 0; i < 256; ++i)
                t[s][i] = (t[s - 1][i] >> 8) ^ kBase[t[s - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

inline std::uint32_t load32(const Byte *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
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
        // The first byte has 31 more after it in the pass and so uses t[31]; byte k uses t[31 -
        // k], down to t[0] for the last.
        const std::uint32_t w = load32(p) ^ c;
        std::uint32_t r = t[31][w & 0xFF] ^ t[30][(w >> 8) & 0xFF] ^ t[29][(w >> 16) & 0xFF]
            ^ t[28][w >> 24];
        for (int k = 4; k < 32; ++k)
            r ^= t[31 - k][p[k]];
        c = r;
        p += 32;
        n -= 32;
    }
    return bytewise(c, p, n);
}

} // namespace

const std::uint32_t *crc32Table()
{
    return kBase.data();
}

std::uint32_t updateCrc32(const Byte *data, std::int64_t size, std::uint32_t running)
{
    // Undoing the final inversion lets calls be chained: start with 0 and pass each result on as
    // the next running value.
    std::uint32_t c = running ^ 0xFFFFFFFFu;
    if (size <= 0)
        return running;
    c = size >= 32 ? sliced(c, data, size) : bytewise(c, data, size);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t updateCrc32(ByteSpan bytes, std::uint32_t running)
{
    return updateCrc32(bytes.data(), static_cast<std::int64_t>(bytes.size()), running);
}

std::uint32_t updateCrc32(std::span<const int> values, std::uint32_t running)
{
    std::uint32_t c = running ^ 0xFFFFFFFFu;
    // The mask keeps the low eight bits of each int, so -1 counts as 0xFF.
    for (int v : values)
        c = (c >> 8) ^ kBase[(c ^ static_cast<std::uint32_t>(v)) & 0xFF];
    return c ^ 0xFFFFFFFFu;
}

} // namespace quorvel::archive
