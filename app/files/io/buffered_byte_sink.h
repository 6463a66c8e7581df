#pragma once

#include "app/files/io/byte_list_sink.h"
#include "app/files/io/byte_output.h"

namespace quorvel::archive {

// A byte writer over a ByteListSink: single bytes and small writes gather in a
// 65536-byte buffer, and the sink receives new lists of 65536 bytes (the last one
// at flush shorter). Writes of 65536 bytes or more bypass the buffer. The sink is
// not owned and not closed here.
class BufferedByteSink final : public ByteOutputBase
{
public:
    static constexpr std::int64_t bufferSize = 65536;

    explicit BufferedByteSink(ByteListSink &sink);

    void writeByte(Byte value) override
    {
        ++m_written;
        m_buffer[static_cast<std::size_t>(m_used++)] = value;
        if (m_used == bufferSize)
            flushPendingOutput();
    }
    void writeBytes(const Byte *data, std::int64_t n) override;
    using ByteOutputBase::writeBytes;
    // Reads the input in pieces of 65536 bytes; its position is restored.
    void writeInput(ByteInputBase &input) override;
    // Every byte ever written, also those still in the buffer.
    std::int64_t length() const override { return m_written; }
    void flush() override { flushPendingOutput(); }
    // The pieces went on to the sink; none is kept here.
    ByteList readBackRange(std::int64_t, std::optional<std::int64_t> = std::nullopt) const override
    {
        throw UnsupportedOperationError("a streamed result cannot be read back");
    }

    void writeSinkUint32Le(std::uint32_t value) { writeUint32Le(value); }
    void flushPendingOutput();

    ByteListSink &sink() const { return *m_sink; }
    std::int64_t pending() const { return m_used; }

private:
    ByteListSink *m_sink;
    std::int64_t m_written = 0;
    ByteList m_buffer;
    std::int64_t m_used = 0;
};

} // namespace quorvel::archive
