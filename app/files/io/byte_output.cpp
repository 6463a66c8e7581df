/*
 * Supplies the shared helpers of the output interface and the growable in-memory output. The range
 * and little-endian helpers check or split their arguments and end in the virtual writeByte and
 * writeBytes, so each output sees plain writes. The in-memory output appends at its used length
 * and gets room through grow and reserve, which swap in a larger shared buffer. A decoder filling
 * the buffer itself calls spareRoom first, then commit.
 */
#include "app/files/io/byte_output.h"

#include <algorithm>
#include <cstring>

namespace quorvel::archive {

// ---- ByteOutputBase

void ByteOutputBase::writeInput(ByteInputBase &input)
{
    // An empty input gives a piece size of 0, for which the copy returns at once.
    copyInputInPieces(input, std::min<std::int64_t>(input.length(), 65536));
}

void ByteOutputBase::copyInputInPieces(ByteInputBase &input, std::int64_t pieceSize)
{
    if (pieceSize <= 0)
        return;
    const std::int64_t saved = input.position();
    try {
        ByteList buffer(static_cast<std::size_t>(pieceSize));
        for (;;) {
            const std::int64_t got = input.readInto(buffer.data(), pieceSize);
            if (got <= 0)
                break;
            writeBytes(buffer.data(), got);
        }
    } catch (...) {
        // Reading moved the input, so the failure path restores its position too before the error
        // goes on.
        input.setPosition(saved);
        throw;
    }
    input.setPosition(saved);
}

ByteSpan ByteOutputBase::writtenView(std::int64_t, std::int64_t) const
{
    throw std::logic_error("This output does not keep the bytes written to it");
}

ByteList ByteOutputBase::readBackRange(std::int64_t, std::optional<std::int64_t>) const
{
    throw UnsupportedOperationError("this output cannot be read back");
}

void ByteOutputBase::clear()
{
    throw std::logic_error("This output cannot be cleared");
}

void ByteOutputBase::writeBytes(ByteSpan bytes, std::int64_t length)
{
    if (length < 0 || length > static_cast<std::int64_t>(bytes.size()))
        throw std::out_of_range("writeBytes: length " + std::to_string(length) + " exceeds the list's " +
                                std::to_string(bytes.size()) + " bytes");
    writeBytes(bytes.data(), length);
}

void ByteOutputBase::writeBytesRange(ByteSpan bytes, std::int64_t start, std::int64_t end)
{
    // Once these checks pass, end - start cannot be negative. The std::out_of_range counts as a
    // decoding failure in guardedDecode.
    if (start < 0 || end < start || end > static_cast<std::int64_t>(bytes.size()))
        throw std::out_of_range("writeBytesRange: range " + std::to_string(start) + ".." + std::to_string(end) +
                                " outside a list of " + std::to_string(bytes.size()) + " bytes");
    writeBytes(bytes.data() + start, end - start);
}

void ByteOutputBase::writeUint16Le(std::uint32_t value)
{
    // Low byte first; bits above the lowest 16 are dropped, so 0x12345 is written as 45 23.
    writeByte(static_cast<Byte>(value));
    writeByte(static_cast<Byte>(value >> 8));
}

void ByteOutputBase::writeUint32Le(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        writeByte(static_cast<Byte>(value >> (8 * i)));
}

void ByteOutputBase::writeUint64Le(std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        writeByte(static_cast<Byte>(value >> (8 * i)));
}

// ---- ByteOutput

ByteOutput::ByteOutput(std::int64_t capacity)
{
    capacity = std::max<std::int64_t>(capacity, 0);
    // At least one byte is allocated, so m_data is never null. m_capacity still records 0, which
    // makes the first write grow to defaultCapacity.
    m_buffer = std::shared_ptr<Byte[]>(new Byte[static_cast<std::size_t>(std::max<std::int64_t>(capacity, 1))]);
    m_data = m_buffer.get();
    m_capacity = capacity;
}

void ByteOutput::grow(std::int64_t needed)
{
    const std::int64_t doubled = m_capacity == 0 ? defaultCapacity : 2 * m_capacity;
    // Doubling keeps repeated small appends cheap, and a large request wins over it: from 32768,
    // needing 1 gives 65536, needing 40000 gives 72768.
    reserve(std::max(doubled, m_capacity + std::max<std::int64_t>(needed, 0)));
}

void ByteOutput::reserve(std::int64_t capacity)
{
    if (capacity <= m_capacity)
        return;
    std::shared_ptr<Byte[]> buffer(new Byte[static_cast<std::size_t>(capacity)]);
    if (m_used > 0)
        std::memcpy(buffer.get(), m_data, static_cast<std::size_t>(m_used));
    // The old buffer lives on only while a block from outputBytes shares it; raw pointers and
    // spans into it do not keep it alive.
    m_buffer = std::move(buffer);
    m_data = m_buffer.get();
    m_capacity = capacity;
}

void ByteOutput::writeBytes(const Byte *data, std::int64_t n)
{
    if (n <= 0)
        return;
    // grow takes the shortfall, not n: with 30000 of 32768 used, 5000 more bytes ask for 2232.
    if (m_used + n > m_capacity)
        grow(m_used + n - m_capacity);
    std::memcpy(m_data + m_used, data, static_cast<std::size_t>(n));
    m_used += n;
}

void ByteOutput::writeInput(ByteInputBase &input)
{
    const std::int64_t saved = input.position();
    try {
        // Memory and window inputs hand over their rest as one block, so the buffer grows at most
        // once.
        ByteBlock rest = input.kind() == ByteInputBase::Kind::memory || input.kind() == ByteInputBase::Kind::window
            ? input.restAsBytes()
            : ByteBlock();
        if (input.kind() == ByteInputBase::Kind::checksum) {
            copyInputInPieces(input, std::min<std::int64_t>(input.length(), 65536));
        } else {
            writeBytes(rest.span());
        }
    } catch (...) {
        input.setPosition(saved);
        throw;
    }
    input.setPosition(saved);
}

ByteSpan ByteOutput::writtenView(std::int64_t from, std::int64_t to) const
{
    if (from < 0 || to < from || to > m_used)
        throw std::out_of_range("writtenView: range " + std::to_string(from) + ".." + std::to_string(to) +
                                " outside the " + std::to_string(m_used) + " bytes written");
    // The span owns nothing, so use it before a write that may grow the buffer.
    return ByteSpan(m_data + from, static_cast<std::size_t>(to - from));
}

ByteList ByteOutput::readBackRange(std::int64_t start, std::optional<std::int64_t> end) const
{
    if (start < 0)
        start += m_used;
    std::int64_t stop = end ? *end : m_used;
    if (stop < 0)
        stop += m_used;
    // Out-of-range positions are clamped, not refused. With 10 bytes written, start -4 and no end
    // copies bytes 6 to 9; start 8 with end 3 gives an empty list.
    start = std::clamp<std::int64_t>(start, 0, m_used);
    stop = std::clamp<std::int64_t>(stop, start, m_used);
    return ByteList(m_data + start, m_data + stop);
}

ByteBlock ByteOutput::outputBytes() const
{
    // The block shares the live buffer: later appends lie outside it, but writing after clear or
    // setUsedLength can change the bytes it shows.
    return ByteBlock::shared(ByteSpan(m_data, static_cast<std::size_t>(m_used)), m_buffer, m_capacity);
}

void ByteOutput::setUsedLength(std::int64_t used)
{
    if (used < 0 || used > m_used)
        throw std::out_of_range("setUsedLength: " + std::to_string(used) + " outside 0.." + std::to_string(m_used));
    m_used = used;
}

Byte *ByteOutput::spareRoom(std::int64_t n)
{
    if (m_used + n > m_capacity)
        grow(m_used + n - m_capacity);
    return m_data + m_used;
}

void ByteOutput::commit(std::int64_t n)
{
    // Checked against the spare room, since the used length moves only here, not in spareRoom.
    if (n < 0 || n > m_capacity - m_used)
        throw std::out_of_range("commit: " + std::to_string(n) + " outside 0.." + std::to_string(m_capacity - m_used));
    m_used += n;
}

// ---- trimToSize

ByteBlock trimToSize(ByteBlock block)
{
    // A block of 100 bytes in a 32768-byte buffer is copied; one of exactly half, 16384, is kept.
    // Views without an owner pin nothing and pass through.
    if (block.owner() && block.size() * 2 < block.bufferSize())
        return ByteBlock::owned(block.toList());
    return block;
}

} // namespace quorvel::archive
