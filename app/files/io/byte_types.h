#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvel::archive {

using Byte = std::uint8_t;
using ByteList = std::vector<Byte>;
using ByteSpan = std::span<const Byte>;

// Bytes that are either a view on someone else's buffer (no owner) or share the
// ownership of the buffer they lie in. Copies are cheap: the bytes are never copied.
class ByteBlock
{
public:
    ByteBlock() = default;
    // A view; the caller keeps the buffer alive.
    static ByteBlock view(ByteSpan bytes) { return ByteBlock(bytes, nullptr, 0); }
    // Takes the list over.
    static ByteBlock owned(ByteList bytes)
    {
        auto list = std::make_shared<ByteList>(std::move(bytes));
        const ByteSpan span(list->data(), list->size());
        const auto capacity = static_cast<std::int64_t>(list->capacity());
        return ByteBlock(span, std::move(list), capacity);
    }
    // A part of a buffer that `owner` keeps alive; `capacity` is the buffer's size.
    static ByteBlock shared(ByteSpan bytes, std::shared_ptr<const void> owner, std::int64_t capacity)
    {
        return ByteBlock(bytes, std::move(owner), capacity);
    }

    const Byte *data() const { return m_bytes.data(); }
    std::int64_t size() const { return static_cast<std::int64_t>(m_bytes.size()); }
    bool empty() const { return m_bytes.empty(); }
    ByteSpan span() const { return m_bytes; }
    const Byte &operator[](std::size_t i) const { return m_bytes[i]; }
    ByteList toList() const { return ByteList(m_bytes.begin(), m_bytes.end()); }
    const std::shared_ptr<const void> &owner() const { return m_owner; }
    // Size of the buffer the bytes lie in (0 for a plain view).
    std::int64_t bufferSize() const { return m_capacity; }
    // A part of these bytes, sharing their owner.
    ByteBlock sub(std::int64_t start, std::int64_t count) const
    {
        return ByteBlock(m_bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(count)), m_owner,
                         m_capacity);
    }

private:
    ByteBlock(ByteSpan bytes, std::shared_ptr<const void> owner, std::int64_t capacity)
        : m_bytes(bytes)
        , m_owner(std::move(owner))
        , m_capacity(capacity)
    {}

    ByteSpan m_bytes;
    std::shared_ptr<const void> m_owner;
    std::int64_t m_capacity = 0;
};

// A block that uses less than half of its buffer comes back as a copy in a buffer
// of its own, so a small result does not pin a large buffer; else the block itself.
ByteBlock trimToSize(ByteBlock block);

} // namespace quorvel::archive
