/*
 * Gathers small writes in one fixed buffer and passes larger ones straight to the sink, keeping
 * the byte order; the collector below keeps the received lists until they are joined.
 */
#include "app/files/io/buffered_byte_sink.h"

#include <algorithm>
#include <cstring>

namespace quorvel::archive {

BufferedByteSink::BufferedByteSink(ByteListSink &sink) : m_sink(&sink), m_buffer(static_cast<std::size_t>(bufferSize))
{}

void BufferedByteSink::flushPendingOutput()
{
    if (m_used == 0)
        return;
    ByteList out(m_buffer.begin(), m_buffer.begin() + m_used);
    m_used = 0;
    m_sink->add(std::move(out));
}

void BufferedByteSink::writeBytes(const Byte *data, std::int64_t n)
{
    if (n <= 0)
        return;
    m_written += n;
    if (n < bufferSize) {
        // The buffer is never full between calls, so each pass copies at least one byte. With
        // 65530 bytes used, a write of 10 copies 6, flushes, then buffers 4.
        while (n > 0) {
            const std::int64_t piece = std::min(n, bufferSize - m_used);
            std::memcpy(m_buffer.data() + m_used, data, static_cast<std::size_t>(piece));
            m_used += piece;
            data += piece;
            n -= piece;
            if (m_used == bufferSize)
                flushPendingOutput();
        }
        return;
    }
    // Buffered bytes are older and must reach the sink first. A write of 150000 then goes out as
    // 65536, 65536 and 18928.
    flushPendingOutput();
    while (n > 0) {
        const std::int64_t piece = std::min(n, bufferSize);
        m_sink->add(ByteList(data, data + piece));
        data += piece;
        n -= piece;
    }
}

void BufferedByteSink::writeInput(ByteInputBase &input)
{
    copyInputInPieces(input, bufferSize);
}

// ---- ByteListCollector

void ByteListCollector::add(ByteList bytes)
{
    m_total += static_cast<std::int64_t>(bytes.size());
    m_lists.push_back(std::move(bytes));
}

ByteList ByteListCollector::joined() const
{
    ByteList all;
    all.reserve(static_cast<std::size_t>(m_total));
    for (const ByteList &list : m_lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace quorvel::archive
