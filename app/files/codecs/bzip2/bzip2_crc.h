#pragma once

#include <cstdint>

namespace quorvel::codecs {

// The CRC of bzip2 blocks: CRC-32 with the polynomial 0x04C11DB7 taken most
// significant bit first, started at all ones and complemented at the block end.
struct Bzip2CrcTable
{
    uint32_t entry[256];

    constexpr Bzip2CrcTable() : entry{}
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            entry[i] = c;
        }
    }
};

inline constexpr Bzip2CrcTable bzip2CrcTable{};

inline uint32_t updateBzip2Crc(uint32_t crc, uint8_t byte)
{
    return (crc << 8) ^ bzip2CrcTable.entry[(crc >> 24) ^ byte];
}

// The stream's combined CRC after one more block.
inline uint32_t combineBzip2Crc(uint32_t combined, uint32_t blockCrc)
{
    return ((combined << 1) | (combined >> 31)) ^ blockCrc;
}

} // namespace quorvel::codecs
