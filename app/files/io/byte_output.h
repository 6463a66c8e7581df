#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_types.h"
#include "app/files/io/codec_exception.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel::archive {

// The output decoders and encoders write to. Kinds: ByteOutput, BufferedByteSink,
// DecodedWindow, LimitedOutput and filter sinks of the codecs.
class ByteOutputBase
{
public:
    virtual ~ByteOutputBase() = default;

    virtual void writeByte(Byte value) = 0;
    virtual void writeBytes(const Byte *data, std::int64_t n) = 0;
    // Copies the input's bytes from its position to its end; the input's position
    // is the same afterwards, also when the copy fails.
    virtual void writeInput(ByteInputBase &input);
    // Bytes written so far.
    virtual std::int64_t length() const = 0;
    // The bytes written between two positions, where the output keeps them.
    virtual ByteSpan writtenView(std::int64_t from, std::int64_t to) const;
    virtual void clear();
    virtual void flush() {}
    // A copy of the bytes already produced from start up to end (none: all so
    // far; negative values count back from the end). Outputs that keep nothing
    // refuse with UnsupportedOperationError.
    virtual ByteList readBackRange(std::int64_t start, std::optional<std::int64_t> end = std::nullopt) const;

    void writeBytes(ByteSpan bytes) { writeBytes(bytes.data(), static_cast<std::int64_t>(bytes.size())); }
    // The first `length` bytes of the list; more than it holds is a range error.
    void writeBytes(ByteSpan bytes, std::int64_t length);
    void writeBytesRange(ByteSpan bytes, std::int64_t start, std::int64_t end);
    void writeUint16Le(std::uint32_t value);
    void writeUint32Le(std::uint32_t value);
    void writeUint64Le(std::uint64_t value);

protected:
    // Copies the input through a buffer of `pieceSize` bytes into writeBytes.
    void copyInputInPieces(ByteInputBase &input, std::int64_t pieceSize);
};

// The growable in-memory byte writer. Its buffer is shared with the views handed
// out by outputBytes(), so a view stays valid after later growth (on the old buffer).
class ByteOutput final : public ByteOutputBase
{
public:
    static constexpr std::int64_t defaultCapacity = 32768;

    explicit ByteOutput(std::int64_t capacity = defaultCapacity);

    void writeByte(Byte value) override
    {
        if (m_used == m_capacity)
            grow(1);
        m_data[m_used++] = value;
    }
    void writeBytes(const Byte *data, std::int64_t n) override;
    using ByteOutputBase::writeBytes;
    void writeInput(ByteInputBase &input) override;
    std::int64_t length() const override { return m_used; }
    ByteSpan writtenView(std::int64_t from, std::int64_t to) const override;
    ByteList readBackRange(std::int64_t start, std::optional<std::int64_t> end = std::nullopt) const override;
    void clear() override { m_used = 0; }

    void grow(std::int64_t needed = 1);
    void reserve(std::int64_t capacity);
    std::int64_t capacity() const { return m_capacity; }
    // The used bytes as a view on the current buffer (no copy).
    ByteBlock outputBytes() const;
    // A copy of the used bytes.
    ByteList toList() const { return ByteList(m_data, m_data + m_used); }

    // Direct access for filters that convert written bytes in place.
    Byte *data() { return m_data; }
    const Byte *data() const { return m_data; }
    // Sets the used length back (never beyond what was written).
    void setUsedLength(std::int64_t used);
    // Room for at least n bytes past the used ones, for a writer that fills the buffer
    // in place (one decoder call into the output); commit() then keeps what it wrote.
    Byte *spareRoom(std::int64_t n);
    void commit(std::int64_t n);

private:
    std::shared_ptr<Byte[]> m_buffer;
    Byte *m_data = nullptr;
    std::int64_t m_used = 0;
    std::int64_t m_capacity = 0;
};

// Counts every write against a limit; a write beyond it sets the exceeded flag,
// raises OutputLimitException and reaches nothing of the inner output.
class LimitedOutput final : public ByteOutputBase
{
public:
    LimitedOutput(ByteOutputBase &inner, std::int64_t limit) : m_inner(&inner), m_limit(limit) {}

    void writeByte(Byte value) override
    {
        count(1);
        m_inner->writeByte(value);
    }
    void writeBytes(const Byte *data, std::int64_t n) override
    {
        count(n);
        m_inner->writeBytes(data, n);
    }
    using ByteOutputBase::writeBytes;
    void writeInput(ByteInputBase &input) override
    {
        count(input.length());
        m_inner->writeInput(input);
    }
    std::int64_t length() const override { return m_inner->length(); }
    ByteSpan writtenView(std::int64_t from, std::int64_t to) const override { return m_inner->writtenView(from, to); }
    ByteList readBackRange(std::int64_t start, std::optional<std::int64_t> end = std::nullopt) const override
    {
        return m_inner->readBackRange(start, end);
    }
    void clear() override { m_inner->clear(); }
    void flush() override { m_inner->flush(); }

    ByteOutputBase &inner() const { return *m_inner; }
    std::int64_t limit() const { return m_limit; }
    std::int64_t count() const { return m_count; }
    bool exceeded() const { return m_exceeded; }

private:
    void count(std::int64_t n)
    {
        if (n <= 0)
            return;
        m_count += n;
        if (m_count > m_limit) {
            m_exceeded = true;
            throw OutputLimitException(outputLimitMessage(m_limit));
        }
    }

    ByteOutputBase *m_inner;
    std::int64_t m_limit;
    std::int64_t m_count = 0;
    bool m_exceeded = false;
};

// Runs step(output) with at most maxOutputSize bytes written (no limit: none). A
// negative limit is an argument error. Passing the limit raises
// OutputLimitException, also when the step caught the limit's own error.
template <typename Step>
auto limitOutputSize(ByteOutputBase &output, std::optional<std::int64_t> maxOutputSize, Step &&step)
    -> decltype(step(output))
{
    if (!maxOutputSize)
        return step(output);
    if (*maxOutputSize < 0)
        throw std::invalid_argument("maxOutputSize: is negative (" + std::to_string(*maxOutputSize) + ")");
    LimitedOutput limited(output, *maxOutputSize);
    using Result = decltype(step(output));
    if constexpr (std::is_void_v<Result>) {
        try {
            step(limited);
        } catch (...) {
            if (limited.exceeded())
                throw OutputLimitException(outputLimitMessage(*maxOutputSize));
            throw;
        }
        if (limited.exceeded())
            throw OutputLimitException(outputLimitMessage(*maxOutputSize));
    } else {
        std::optional<Result> result;
        try {
            result.emplace(step(limited));
        } catch (...) {
            if (limited.exceeded())
                throw OutputLimitException(outputLimitMessage(*maxOutputSize));
            throw;
        }
        if (limited.exceeded())
            throw OutputLimitException(outputLimitMessage(*maxOutputSize));
        return std::move(*result);
    }
}

} // namespace quorvel::archive
