#pragma once

// The channel's standard binary codec. Each value is one type byte followed by its
// payload; sizes use a compact form (one byte below 254, then 254 + uint16 or
// 255 + uint32); numbers are little-endian; typed lists and doubles are aligned to
// their element size from the start of the message.

#include "platform/engine/encodable_value.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::engine {

// Raised for malformed or truncated bytes, and for values the codec cannot write.
class CodecError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class StandardMessageCodec
{
public:
    // Deeper nesting than this is refused instead of risking the stack.
    static constexpr int maxDepth = 256;

    static std::vector<uint8_t> encode(const EncodableValue &value);
    // The whole buffer must hold exactly one value.
    static EncodableValue decode(const uint8_t *data, size_t size);
    static EncodableValue decode(const std::vector<uint8_t> &bytes) { return decode(bytes.data(), bytes.size()); }
};

// Streams values one after another; used by the method codec for its envelopes.
class ByteStreamWriter
{
public:
    explicit ByteStreamWriter(std::vector<uint8_t> &out) : m_out(out) {}
    void writeByte(uint8_t byte) { m_out.push_back(byte); }
    void writeValue(const EncodableValue &value);

private:
    void writeSize(size_t size);
    void writeBytes(const void *data, size_t size);
    void align(size_t alignment);
    template <typename T>
    void writeTypedList(uint8_t type, const std::vector<T> &items);

    std::vector<uint8_t> &m_out;
};

class ByteStreamReader
{
public:
    ByteStreamReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t readByte();
    EncodableValue readValue() { return readValue(0); }
    bool atEnd() const { return m_position == m_size; }

private:
    EncodableValue readValue(int depth);
    size_t readSize();
    void readBytes(void *target, size_t size);
    void align(size_t alignment);
    void require(size_t size) const;
    template <typename T>
    std::vector<T> readTypedList();

    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

} // namespace quorvel::engine
