/*
 * Writes an EncodableValue as tagged bytes and reads it back. The writer visits the variant and
 * appends to the caller's vector; the reader moves one position through a buffer it does not own
 * and switches on the type byte. Lists and maps recurse on both sides. Padding is counted from the
 * start of the buffer, so a value has to be read at the same offset, modulo eight, at which it was
 * written. Reads check the remaining bytes first, and malformed input ends in a CodecError.
 */
#include "platform/engine/standard_message_codec.h"

#include <cstring>

namespace quorvel::engine {

namespace {

// These numbers are the wire format, so changing one breaks the exchange with a peer that keeps
// the old value. The writer does not produce typeLargeInt; the reader knows it only to refuse it
// with its own message.
enum TypeByte : uint8_t {
    typeNull = 0,
    typeTrue = 1,
    typeFalse = 2,
    typeInt32 = 3,
    typeInt64 = 4,
    typeLargeInt = 5,
    typeFloat64 = 6,
    typeString = 7,
    typeUInt8List = 8,
    typeInt32List = 9,
    typeInt64List = 10,
    typeFloat64List = 11,
    typeList = 12,
    typeMap = 13,
    typeFloat32List = 14,
};

// Floating-point numbers are copied as raw memory, in fixed widths of 8 and 4 bytes.
static_assert(sizeof(double) == 8 && sizeof(float) == 4);

} // namespace

std::vector<uint8_t> StandardMessageCodec::encode(const EncodableValue &value)
{
    std::vector<uint8_t> out;
    ByteStreamWriter(out).writeValue(value);
    return out;
}

EncodableValue StandardMessageCodec::decode(const uint8_t *data, size_t size)
{
    ByteStreamReader reader(data, size);
    EncodableValue value = reader.readValue();
    // readValue stops after one value, so leftover bytes show up only here.
    if (!reader.atEnd())
        throw CodecError("message has bytes after its value");
    return value;
}

void ByteStreamWriter::writeBytes(const void *data, size_t size)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    m_out.insert(m_out.end(), bytes, bytes + size);
}

void ByteStreamWriter::writeSize(size_t size)
{
    // 254 and 255 are markers, so the one-byte form ends at 253. On a little-endian machine 253 is
    // written as 253, 254 as 254 254 0, and 300 as 254 44 1.
    if (size < 254) {
        writeByte(static_cast<uint8_t>(size));
    } else if (size <= 0xFFFF) {
        writeByte(254);
        const uint16_t value = static_cast<uint16_t>(size);
        writeBytes(&value, 2);
    } else if (size <= 0xFFFFFFFFu) {
        writeByte(255);
        const uint32_t value = static_cast<uint32_t>(size);
        writeBytes(&value, 4);
    } else {
        // The type byte is already in the output by now, so after this throw the buffer holds an
        // incomplete message.
        throw CodecError("value too large for the channel");
    }
}

void ByteStreamWriter::align(size_t alignment)
{
    // Counts from the start of the whole output, which therefore has to begin with the message. At
    // size 9 an alignment of 8 adds seven zeros, at size 16 none.
    while (m_out.size() % alignment != 0)
        writeByte(0);
}

template <typename T>
void ByteStreamWriter::writeTypedList(uint8_t type, const std::vector<T> &items)
{
    writeByte(type);
    writeSize(items.size());
    // The padding follows the size and is written for an empty list too, because the reader skips
    // it whatever the count. A message of one int64_t list with one item is type, size, six zeros
    // and eight bytes, 16 in all.
    if constexpr (sizeof(T) > 1)
        align(sizeof(T));
    writeBytes(items.data(), items.size() * sizeof(T));
}

void ByteStreamWriter::writeValue(const EncodableValue &value)
{
    std::visit(
        [this](const auto &item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                writeByte(typeNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                writeByte(item ? typeTrue : typeFalse);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                writeByte(typeInt32);
                writeBytes(&item, 4);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                // Single integers get no padding, unlike the double below, and the reader relies
                // on that difference.
                writeByte(typeInt64);
                writeBytes(&item, 8);
            } else if constexpr (std::is_same_v<T, double>) {
                writeByte(typeFloat64);
                // With the type byte at offset 0, seven zeros follow and the number fills bytes 8
                // to 15. Behind an envelope's kind byte only six zeros are needed, and the number
                // lands in the same place.
                align(8);
                writeBytes(&item, 8);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeByte(typeString);
                // The size counts bytes, not characters, and no terminator follows the text.
                writeSize(item.size());
                writeBytes(item.data(), item.size());
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                writeTypedList(typeUInt8List, item);
            } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                writeTypedList(typeInt32List, item);
            } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
                writeTypedList(typeInt64List, item);
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                writeTypedList(typeFloat64List, item);
            } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                writeTypedList(typeFloat32List, item);
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                writeByte(typeList);
                writeSize(item.size());
                for (const auto &element : item)
                    writeValue(element);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                writeByte(typeMap);
                // The size counts pairs, so twice as many values follow, each key directly before
                // its value.
                writeSize(item.size());
                for (const auto &[key, element] : item) {
                    writeValue(key);
                    writeValue(element);
                }
            }
        },
        value.variant());
}

void ByteStreamReader::require(size_t size) const
{
    // The subtraction cannot wrap, because m_position never passes m_size. Adding size to
    // m_position instead could overflow for a huge size.
    if (size > m_size - m_position)
        throw CodecError("message is truncated");
}

uint8_t ByteStreamReader::readByte()
{
    require(1);
    return m_data[m_position++];
}

void ByteStreamReader::readBytes(void *target, size_t size)
{
    require(size);
    // An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
    if (size > 0)
        std::memcpy(target, m_data + m_position, size);
    m_position += size;
}

void ByteStreamReader::align(size_t alignment)
{
    // The outer modulo turns a full step into none: with alignment 8, position 10 gives 6 and
    // position 16 gives (8 - 0) % 8 = 0. The skipped bytes are not checked for being zero.
    const size_t padding = (alignment - m_position % alignment) % alignment;
    require(padding);
    m_position += padding;
}

size_t ByteStreamReader::readSize()
{
    const uint8_t first = readByte();
    if (first < 254)
        return first;
    if (first == 254) {
        uint16_t value = 0;
        readBytes(&value, 2);
        return value;
    }
    uint32_t value = 0;
    readBytes(&value, 4);
    return value;
}

template <typename T>
std::vector<T> ByteStreamReader::readTypedList()
{
    const size_t count = readSize();
    if constexpr (sizeof(T) > 1)
        align(sizeof(T));
    // Checked before allocating, so a forged count cannot ask for gigabytes.
    if (count > (m_size - m_position) / sizeof(T))
        throw CodecError("message is truncated");
    std::vector<T> items(count);
    readBytes(items.data(), count * sizeof(T));
    return items;
}

EncodableValue ByteStreamReader::readValue(int depth)
{
    // The outermost value has depth 0, so a value inside 256 containers is still read and one
    // inside 257 is refused.
    if (depth > StandardMessageCodec::maxDepth)
        throw CodecError("message nests too deeply");
    const uint8_t type = readByte();
    switch (type) {
    case typeNull:
        return EncodableValue();
    case typeTrue:
        return EncodableValue(true);
    case typeFalse:
        return EncodableValue(false);
    case typeInt32: {
        int32_t value = 0;
        readBytes(&value, 4);
        return EncodableValue(value);
    }
    case typeInt64: {
        int64_t value = 0;
        readBytes(&value, 8);
        return EncodableValue(value);
    }
    case typeFloat64: {
        align(8);
        double value = 0;
        readBytes(&value, 8);
        return EncodableValue(value);
    }
    case typeString: {
        const size_t size = readSize();
        // Checked here because the string is built straight from the buffer, without going through
        // readBytes.
        require(size);
        std::string text(reinterpret_cast<const char *>(m_data + m_position), size);
        m_position += size;
        return EncodableValue(std::move(text));
    }
    case typeUInt8List:
        return EncodableValue(readTypedList<uint8_t>());
    case typeInt32List:
        return EncodableValue(readTypedList<int32_t>());
    case typeInt64List:
        return EncodableValue(readTypedList<int64_t>());
    case typeFloat64List:
        return EncodableValue(readTypedList<double>());
    case typeFloat32List:
        return EncodableValue(readTypedList<float>());
    case typeList: {
        const size_t count = readSize();
        // Every element takes at least one byte.
        require(count);
        EncodableList items;
        items.reserve(count);
        for (size_t i = 0; i < count; ++i)
            items.push_back(readValue(depth + 1));
        return EncodableValue(std::move(items));
    }
    case typeMap: {
        const size_t count = readSize();
        // A key and a value take at least one byte each, so five remaining bytes can hold two
        // pairs at most.
        if (count > (m_size - m_position) / 2)
            throw CodecError("message is truncated");
        EncodableMap items;
        for (size_t i = 0; i < count; ++i) {
            // Two statements fix the order of the reads, which the arguments of a single call
            // would leave open.
            EncodableValue key = readValue(depth + 1);
            EncodableValue value = readValue(depth + 1);
            // When a key comes twice, the later value wins.
            items.insert_or_assign(std::move(key), std::move(value));
        }
        return EncodableValue(std::move(items));
    }
    case typeLargeInt:
        throw CodecError("large integers are not supported");
    default:
        throw CodecError("unknown value type " + std::to_string(type));
    }
}

} // namespace quorvel::engine
