#include "app/files/codecs/xz/crc64.h"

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

uint64_t updateCrc64(const uint8_t *data, size_t size, uint64_t value)
{
    const Crc64Tables &t = tables();
    uint64_t v = ~value;
    while (size >= 8) {
        uint64_t word = 0;
        for (int i = 7; i >= 0; --i)
            word = (word << 8) | data[i];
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
    return ~v;
}

std::array<uint8_t, 8> Crc64Check::checkBytes() const
{
    std::array<uint8_t, 8> out{};
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(m_value >> (8 * i));
    return out;
}

} // namespace quorvel::codecs
