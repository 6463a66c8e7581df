#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel::codecs {

// Check type of the XZ streams this product writes: CRC-64 (check id 4).
enum class XZCheck { crc64 };

// "XZCheck." followed by the member name.
const char *xzCheckName(XZCheck check);

// The CRC-64 of the XZ format (ECMA-182 polynomial, reflected, all-ones start,
// final complement), continuing from a running value (0 for a fresh sum).
uint64_t updateCrc64(const uint8_t *data, size_t size, uint64_t value);
// The same by lookup tables alone, whatever instructions the processor offers
// (updateCrc64 folds long inputs with carry-less multiplication where it can).
uint64_t updateCrc64ByTables(const uint8_t *data, size_t size, uint64_t value);

// Running CRC-64 of one XZ block's uncompressed data.
class Crc64Check
{
public:
    void update(const uint8_t *data, size_t size) { m_value = updateCrc64(data, size, m_value); }
    uint64_t value() const { return m_value; }
    // The 8-byte check field: the value, low byte first.
    std::array<uint8_t, 8> checkBytes() const;

private:
    uint64_t m_value = 0;
};

} // namespace quorvel::codecs
