#pragma once

#include "app/files/io/byte_types.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel::archive {

// The input every decoder and the zip code read from. Every read is little-endian.
// Three kinds: ByteInput (bytes in memory), WindowInput (a decoded stream, see
// decoded_window.h) and ChecksumInput (folds what it reads into a CRC-32).
class ByteInputBase
{
public:
    enum class Kind { memory, window, checksum };

    virtual ~ByteInputBase() = default;
    virtual Kind kind() const = 0;

    virtual std::int64_t position() const = 0;
    virtual void setPosition(std::int64_t position) = 0;
    // Bytes left from the position.
    virtual std::int64_t length() = 0;
    virtual bool isAtEnd() = 0;
    virtual Byte readByte() = 0;
    // Copies up to n of the next bytes to dest, advances, gives the count copied.
    virtual std::int64_t readInto(Byte *dest, std::int64_t n) = 0;
    virtual void skipBytes(std::int64_t n) = 0;
    // The bytes from the position to the end; the position does not move.
    virtual ByteBlock restAsBytes() = 0;

    // readInto a list from an offset; n is cut to the room the list has there.
    std::int64_t readInto(ByteList &list, std::int64_t offset, std::int64_t n);

    std::uint32_t readUint16Le();
    std::uint32_t readUint32Le();
    // A 64-bit value as signed: 2^63 or more reads as negative.
    std::int64_t readUint64Le();
};

// A view on bytes in memory. It never copies its buffer; a buffer without owner
// belongs to the caller and must outlive every input over it.
class ByteInput final : public ByteInputBase
{
public:
    ByteInput() = default;
    // A view on the caller's bytes.
    explicit ByteInput(ByteSpan bytes)
        : m_data(bytes.data())
        , m_end(static_cast<std::int64_t>(bytes.size()))
        , m_hasData(bytes.data() != nullptr)
    {}
    // A view that shares ownership of the bytes.
    explicit ByteInput(const ByteBlock &block)
        : m_data(block.data())
        , m_end(block.size())
        , m_owner(block.owner())
        , m_capacity(block.bufferSize())
        , m_hasData(block.data() != nullptr || block.owner() != nullptr)
    {}
    // Takes the list over.
    static ByteInput fromOwned(ByteList bytes) { return ByteInput(ByteBlock::owned(std::move(bytes))); }

    Kind kind() const override { return Kind::memory; }
    std::int64_t position() const override { return m_position; }
    void setPosition(std::int64_t position) override { m_position = position; }
    void rewind() { m_position = 0; }
    std::int64_t length() override { return m_end - m_position; }
    bool isAtEnd() override { return m_position >= m_end; }
    Byte readByte() override;
    std::int64_t readInto(Byte *dest, std::int64_t n) override;
    using ByteInputBase::readInto;
    // Kept within 0..end.
    void skipBytes(std::int64_t n) override;
    ByteBlock restAsBytes() override;

    // The byte at position + i; the position does not move.
    Byte peekByte(std::int64_t i = 0) const;
    // An input over the next n bytes (fewer at the end), sharing the buffer; the
    // position moves past them.
    ByteInput readBytes(std::int64_t n);
    // The next n bytes (fewer at the end) without moving the position.
    ByteInput peekBytes(std::int64_t n) const;
    // A new input from `start` (from the start of this view, not the position) for
    // `length` bytes, both cut to what there is; the position does not move.
    ByteInput slice(std::int64_t start, std::optional<std::int64_t> length = std::nullopt) const;

    bool hasData() const { return m_hasData; }
    std::int64_t end() const { return m_end; }
    // The whole view and the part from the position (unchecked raw access for
    // decoders that take direct paths).
    const Byte *data() const { return m_data; }
    ByteSpan bytes() const { return ByteSpan(m_data, static_cast<std::size_t>(m_end)); }
    ByteBlock block() const;

private:
    const Byte *m_data = nullptr;
    std::int64_t m_position = 0;
    std::int64_t m_end = 0;
    std::shared_ptr<const void> m_owner;
    std::int64_t m_capacity = 0;
    bool m_hasData = false;
};

// Makes a ByteInput over `bytes` from `offset` for `length` bytes (none, negative
// or too large: all after offset). A negative offset is a range error; an offset
// beyond the bytes is cut to their length. No copy.
ByteInput byteInputAt(ByteSpan bytes, std::int64_t offset = 0, std::optional<std::int64_t> length = std::nullopt);
ByteInput byteInputAt(const ByteBlock &bytes, std::int64_t offset = 0,
                      std::optional<std::int64_t> length = std::nullopt);
// A list of numbers that is not a byte list: copied first (low 8 bits of each).
ByteInput byteInputAt(std::span<const int> values, std::int64_t offset = 0,
                      std::optional<std::int64_t> length = std::nullopt);

ByteInput byteInputSlice(const ByteInput &input, std::int64_t start, std::optional<std::int64_t> length = std::nullopt);
void rewindByteInput(ByteInput &input);

// Reads through another input (not owned; it must outlive this one) and keeps the
// CRC-32 and the count of the bytes read through it. Skipped bytes are neither
// folded nor counted.
class ChecksumInput final : public ByteInputBase
{
public:
    explicit ChecksumInput(ByteInputBase &inner, std::uint32_t crc = 0) : m_inner(&inner), m_crc(crc) {}
    // Deleted so that wrapping one checksum input in another is never a silent
    // copy: write ChecksumInput(static_cast<ByteInputBase &>(other)).
    ChecksumInput(const ChecksumInput &) = delete;
    ChecksumInput &operator=(const ChecksumInput &) = delete;

    Kind kind() const override { return Kind::checksum; }
    std::int64_t position() const override { return m_inner->position(); }
    void setPosition(std::int64_t position) override { m_inner->setPosition(position); }
    std::int64_t length() override { return m_inner->length(); }
    bool isAtEnd() override { return m_inner->isAtEnd(); }
    Byte readByte() override;
    std::int64_t readInto(Byte *dest, std::int64_t n) override;
    using ByteInputBase::readInto;
    void skipBytes(std::int64_t n) override { m_inner->skipBytes(n); }
    ByteBlock restAsBytes() override;

    ByteInputBase &inner() const { return *m_inner; }
    std::uint32_t crc() const { return m_crc; }
    std::int64_t count() const { return m_count; }

private:
    ByteInputBase *m_inner;
    std::uint32_t m_crc;
    std::int64_t m_count = 0;
};

} // namespace quorvel::archive
