#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::codecs {

// Running XXH64 digest (seed 0) of the bytes fed so far; the content checksum of
// Zstandard frames written by the encoder stream.
struct Xxh64State
{
    uint64_t seed = 0;
    uint64_t lane1 = 0x60EA27EEADC0B5D6ULL;
    uint64_t lane2 = 0xC2B2AE3D27D4EB4FULL;
    uint64_t lane3 = 0;
    uint64_t lane4 = 0x61C8864E7A143579ULL;
    int64_t total = 0;
    int buffered = 0;
    uint8_t buffer[32] = {};
};

void updateXxHash64(Xxh64State &state, const uint8_t *bytes, int64_t start, int64_t count);
// Digest of everything fed so far; the state is left as it is.
uint64_t xxHash64Digest(const Xxh64State &state);

} // namespace quorvel::codecs
