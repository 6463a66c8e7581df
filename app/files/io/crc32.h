#pragma once

#include "app/files/io/byte_list_sink.h"
#include "app/files/io/byte_types.h"

#include <cstdint>

namespace quorvel::archive {

// The standard CRC-32 of zip, gzip and XZ (reflected 0xEDB88320). The running value
// is the finished CRC of the bytes so far (0 for none), so a stream can be
// checksummed piece by piece: updateCrc32(b, updateCrc32(a)) == CRC of a then b.
std::uint32_t updateCrc32(ByteSpan bytes, std::uint32_t running = 0);
std::uint32_t updateCrc32(const Byte *data, std::int64_t size, std::uint32_t running = 0);
// The same by lookup tables alone, whatever instructions the processor offers
// (updateCrc32 folds long inputs with carry-less multiplication where it can).
std::uint32_t updateCrc32ByTables(const Byte *data, std::int64_t size, std::uint32_t running = 0);
// A list of integers: only the low 8 bits of each element count.
std::uint32_t updateCrc32(std::span<const int> values, std::uint32_t running = 0);

// The 256-entry base table (entry i: remainder for the byte i), for callers that
// step single bytes themselves, such as the traditional zip cipher.
const std::uint32_t *crc32Table();

// A byte-list sink that only keeps the running CRC-32 of what it was given.
class Crc32Sink final : public ByteListSink
{
public:
    std::uint32_t addBytes(ByteSpan bytes)
    {
        m_crc = updateCrc32(bytes, m_crc);
        return m_crc;
    }
    void add(ByteList bytes) override { addBytes(bytes); }
    void close() override {}
    std::uint32_t value() const { return m_crc; }

private:
    std::uint32_t m_crc = 0;
};

} // namespace quorvel::archive
