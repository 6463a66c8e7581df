#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel::codecs {

// SHA-256, for the block checks of XZ streams that carry one.
class Sha256
{
public:
    Sha256();
    void update(const uint8_t *data, size_t size);
    std::array<uint8_t, 32> digest() const;

private:
    void compress(const uint8_t *block);

    uint32_t m_state[8];
    uint8_t m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_total = 0;
};

} // namespace quorvel::codecs
