/*
 * Implements the little-endian reads shared by all inputs, the in-memory view and the input that
 * keeps a running CRC-32. The multi-byte reads are built on the virtual readByte, so they also
 * feed the checksum when called on a ChecksumInput. Views cut from a ByteInput share its buffer
 * and owner but have their own position, which starts at 0.
 */
#include "app/files/io/byte_input.h"

#include "app/files/io/crc32.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quorvel::archive {

std::int64_t ByteInputBase::readInto(ByteList &list, std::int64_t offset, std::int64_t n)
{
    if (n <= 0)
        return 0;
    // An offset equal to the list's size is allowed and reads nothing, as no room is left there.
    if (offset < 0 || offset > static_cast<std::int64_t>(list.size()))
        throw std::out_of_range("readInto: offset " + std::to_string(offset) + " lies outside a list of " +
                                std::to_string(list.size()) + " bytes");
    n = std::min<std::int64_t>(n, static_cast<std::int64_t>(list.size()) - offset);
    return n > 0 ? readInto(list.data() + offset, n) : 0;
}

std::uint32_t ByteInputBase::readUint16Le()
{
    // The low byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated. Bytes 34 12 (hex) give 0x1234.
    const std::uint32_t lo = readByte();
    return lo | (std::uint32_t(readByte()) << 8);
}

std::uint32_t ByteInputBase::readUint32Le()
{
    std::uint32_t value = 0;
    // Each byte is widened before the shift; as a promoted int, a high byte of 0x80 or more would
    // not fit after shifting by 24.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(readByte()) << (8 * i);
    return value;
}

std::int64_t ByteInputBase::readUint64Le()
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t(readByte()) << (8 * i);
    return static_cast<std::int64_t>(value);
}

// ---- ByteInput

Byte ByteInput::readByte()
{
    if (m_position < 0 || m_position >= m_end)
        throw std::out_of_range("Read at position " + std::to_string(m_position) + " past the end (" +
                                std::to_string(m_end) + " bytes)");
    return m_data[m_position++];
}

std::int64_t ByteInput::readInto(Byte *dest, std::int64_t n)
{
    // setPosition checks nothing, so a position may be negative or past the end. Both give 0 here,
    // while readByte throws for them.
    if (m_data == nullptr || m_position < 0)
        return 0;
    const std::int64_t count = std::min(n, m_end - m_position);
    if (count <= 0)
        return 0;
    std::memcpy(dest, m_data + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

void ByteInput::skipBytes(std::int64_t n)
{
    // A negative n moves back, and the result stops at either end: from position 8 of 10, skipping
    // 5 gives 10.
    m_position = std::clamp<std::int64_t>(m_position + n, 0, m_end);
}

ByteBlock ByteInput::restAsBytes()
{
    if (m_position < 0)
        throw std::out_of_range("position is negative: " + std::to_string(m_position));
    // Even an empty rest carries the owner and the capacity of the buffer.
    if (m_data == nullptr || m_position >= m_end)
        return ByteBlock::shared(ByteSpan(), m_owner, m_capacity);
    return ByteBlock::shared(ByteSpan(m_data + m_position, static_cast<std::size_t>(m_end - m_position)), m_owner,
                             m_capacity);
}

ByteBlock ByteInput::block() const
{
    return ByteBlock::shared(bytes(), m_owner, m_capacity);
}

Byte ByteInput::peekByte(std::int64_t i) const
{
    const std::int64_t at = m_position + i;
    if (at < 0 || at >= m_end)
        throw std::out_of_range("Byte at position " + std::to_string(at) + " lies outside the " +
                                std::to_string(m_end) + " bytes");
    return m_data[at];
}

ByteInput ByteInput::peekBytes(std::int64_t n) const
{
    return slice(std::max<std::int64_t>(m_position, 0), std::max<std::int64_t>(n, 0));
}

ByteInput ByteInput::readBytes(std::int64_t n)
{
    ByteInput part = peekBytes(n);
    // Advances by the length of the part, not by n, since the part may be shorter: at position 8
    // of 10, asking for 5 yields 2 bytes and ends at 10.
    m_position = std::clamp<std::int64_t>(m_position + part.m_end, 0, std::max<std::int64_t>(m_end, 0));
    return part;
}

ByteInput ByteInput::slice(std::int64_t start, std::optional<std::int64_t> length) const
{
    if (!m_hasData)
        return ByteInput(ByteBlock::owned({}));
    const std::int64_t from = std::clamp<std::int64_t>(start, 0, m_end);
    std::int64_t count = m_end - from;
    // A missing, negative or too large length keeps everything after the start. In a view of 10
    // bytes, slice(4, 3) gives 3 bytes and slice(4, 20) gives 6.
    if (length && *length >= 0 && *length < count)
        count = *length;
    ByteInput result;
    result.m_data = m_data + from;
    result.m_end = count;
    result.m_owner = m_owner;
    result.m_capacity = m_capacity;
    result.m_hasData = true;
    return result;
}

ByteInput byteInputAt(ByteSpan bytes, std::int64_t offset, std::optional<std::int64_t> length)
{
    if (offset < 0)
        throw std::out_of_range("offset is negative: " + std::to_string(offset));
    return ByteInput(bytes).slice(offset, length);
}

ByteInput byteInputAt(const ByteBlock &bytes, std::int64_t offset, std::optional<std::int64_t> length)
{
    if (offset < 0)
        throw std::out_of_range("offset is negative: " + std::to_string(offset));
    // The temporary input may go away: the slice keeps its own share of the owner.
    return ByteInput(bytes).slice(offset, length);
}

ByteInput byteInputAt(std::span<const int> values, std::int64_t offset, std::optional<std::int64_t> length)
{
    ByteList copy(values.size());
    // Keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255.
    for (std::size_t i = 0; i < values.size(); ++i)
        copy[i] = static_cast<Byte>(values[i] & 0xFF);
    return byteInputAt(ByteBlock::owned(std::move(copy)), offset, length);
}

ByteInput byteInputSlice(const ByteInput &input, std::int64_t start, std::optional<std::int64_t> length)
{
    return input.slice(start, length);
}

void rewindByteInput(ByteInput &input)
{
    input.rewind();
}

// ---- ChecksumInput

Byte ChecksumInput::readByte()
{
    Byte b = 0;
    // Goes through this class's readInto, so the byte is folded and counted exactly once.
    if (readInto(&b, 1) != 1)
        throw std::out_of_range("Read past the end of the input");
    return b;
}

std::int64_t ChecksumInput::readInto(Byte *dest, std::int64_t n)
{
    const std::int64_t got = m_inner->readInto(dest, n);
    // Only the bytes actually delivered count, so a short read leaves the rest of dest out of the
    // checksum.
    if (got > 0) {
        m_crc = updateCrc32(dest, got, m_crc);
        m_count += got;
    }
    return got;
}

ByteBlock ChecksumInput::restAsBytes()
{
    ByteBlock rest = m_inner->restAsBytes();
    // Folds the whole rest although the position stays put; reading those bytes afterwards, or
    // calling this again, would fold and count them a second time.
    m_crc = updateCrc32(rest.span(), m_crc);
    m_count += rest.size();
    return rest;
}

} // namespace quorvel::archive
