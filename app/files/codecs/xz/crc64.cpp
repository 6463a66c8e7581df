#include "app/files/codecs/xz/crc64.h"

#include "app/files/io/carryless_fold.h"

#include <cstring>

namespace quorvel::codecs {

namespace {

struct Crc64Tables
{
    uint64_t row[8][256];

    Crc64Tables()
    {
        constexpr uint64_t poly = 0xC96C5795D7870F42ULL;
        for (uint32_t i = 0; i < 256; ++i) {
            uint64_t v = i;
            for (int k = 0; k < 8; ++k)
                v = (v & 1) ? (v >> 1) ^ poly : v >> 1;
            row[0][i] = v;
        }
        for (int k = 1; k < 8; ++k) {
            for (int i = 0; i < 256; ++i) {
                const uint64_t prev = row[k - 1][i];
                row[k][i] = (prev >> 8) ^ row[0][prev & 0xFF];
            }
        }
    }
};

// Built once for the process on first use; read-only afterwards.
const Crc64Tables &tables()
{
    static const Crc64Tables t;
    return t;
}

} // namespace

const char *xzCheckName(XZCheck check)
{
    switch (check) {
    case XZCheck::crc64:
        return "XZCheck.crc64";
    }
    return "XZCheck.crc64";
}

namespace {

// Register form (not inverted), eight bytes per step through the eight tables.
uint64_t tableRegister(uint64_t v, const uint8_t *data, size_t size)
{
    const Crc64Tables &t = tables();
    while (size >= 8) {
        uint64_t word;
        std::memcpy(&word, data, 8); // little-endian hosts, as the rest of the XZ code
        v ^= word;
        v = t.row[7][v & 0xFF] ^ t.row[6][(v >> 8) & 0xFF] ^ t.row[5][(v >> 16) & 0xFF] ^ t.row[4][(v >> 24) & 0xFF] ^
            t.row[3][(v >> 32) & 0xFF] ^ t.row[2][(v >> 40) & 0xFF] ^ t.row[1][(v >> 48) & 0xFF] ^ t.row[0][v >> 56];
        data += 8;
        size -= 8;
    }
    while (size > 0) {
        v = t.row[0][(v ^ *data) & 0xFF] ^ (v >> 8);
        ++data;
        --size;
    }
    return v;
}

#ifdef QUORVEL_CARRYLESS_FOLDING
// x^n mod the polynomial, bit-reflected as the register is.
uint64_t reflectedPowerOfX(int n)
{
    constexpr uint64_t normal = 0x42F0E1EBA9EA3693ULL; // the polynomial unreflected, x^64 implied
    uint64_t r = 1;
    for (int i = 0; i < n; ++i)
        r = (r << 1) ^ ((r >> 63) ? normal : 0);
    uint64_t reflected = 0;
    for (int i = 0; i < 64; ++i)
        reflected |= ((r >> i) & 1) << (63 - i);
    return reflected;
}

// A lane's first word moves 128 + 64 bits on for each 128 of input, its second word 128;
// one bit less each for the bit the reflected product lies off.
QUORVEL_CARRYLESS_TARGET uint64_t foldedRegister(uint64_t v, const uint8_t *data, size_t size)
{
    static const uint64_t k511 = reflectedPowerOfX(511), k575 = reflectedPowerOfX(575);
    static const uint64_t k127 = reflectedPowerOfX(127), k191 = reflectedPowerOfX(191);
    const __m128i fold4 = _mm_set_epi64x(static_cast<long long>(k511), static_cast<long long>(k575));
    const __m128i fold1 = _mm_set_epi64x(static_cast<long long>(k127), static_cast<long long>(k191));
    uint8_t last[16];
    archive::foldCarryless(_mm_cvtsi64_si128(static_cast<long long>(v)), fold4, fold1, data, size, last);
    return tableRegister(tableRegister(0, last, 16), data, size);
}
#endif

} // namespace

uint64_t updateCrc64(const uint8_t *data, size_t size, uint64_t value)
{
#ifdef QUORVEL_CARRYLESS_FOLDING
    if (size >= 64 && archive::carrylessFoldingAvailable())
        return ~foldedRegister(~value, data, size);
#endif
    return ~tableRegister(~value, data, size);
}

uint64_t updateCrc64ByTables(const uint8_t *data, size_t size, uint64_t value)
{
    return ~tableRegister(~value, data, size);
}

std::array<uint8_t, 8> Crc64Check::checkBytes() const
{
    std::array<uint8_t, 8> out{};
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(m_value >> (8 * i));
    return out;
}

} // namespace quorvel::codecs
