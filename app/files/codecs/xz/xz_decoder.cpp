/*
 * Decodes a sequence of .xz streams from an input to an output and checks their structure on the
 * way. Each stream goes through header, blocks, index and footer in that order; sizes noted per
 * block are later compared with the index, and the header flags with the footer. The decoding
 * methods report trouble by recording a message and returning false or an empty optional, and
 * decodeXz turns that into an exception at the end. A block's bytes reach the output before its
 * check is compared, so a caller should not rely on them until decodeXz has returned.
 */
#include "app/files/codecs/xz/xz_decoder.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/codecs/lzma/lzma2_decoder.h"
#include "app/files/codecs/lzma/lzma_decoder.h"
#include "app/files/codecs/xz/crc64.h"
#include "app/files/codecs/xz/sha256.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace quorvel::codecs {

namespace {

using archive::ByteInputBase;
using archive::ByteOutputBase;

constexpr uint8_t kHeaderMagic[6] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};
// Indexed by the check id from the stream flags. Reserved ids have a size too, so their check
// fields can be stepped over.
constexpr int kCheckSizes[16] = {0, 4, 4, 4, 8, 8, 8, 16, 16, 16, 32, 32, 32, 64, 64, 64};

constexpr uint64_t kFilterDelta = 0x03;
constexpr uint64_t kFilterX86 = 0x04;
constexpr uint64_t kFilterLzma2 = 0x21;

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads bytes of a block header body kept in memory.
struct BodyReader
{
    const std::vector<uint8_t> &bytes;
    size_t position = 0;

    bool atEnd() const { return position >= bytes.size(); }
    // Has no bounds test of its own; callers look at atEnd() or left() first, or know that the
    // byte exists.
    uint8_t next() { return bytes[position++]; }
    size_t left() const { return bytes.size() - position; }
};

// Reads from the stream input itself.
struct InputReader
{
    ByteInputBase &input;

    bool atEnd() const { return input.isAtEnd(); }
    uint8_t next() { return input.readByte(); }
};

// The .xz variable-length integer: 7 bits a byte, lowest group first.
template <typename Reader>
std::optional<uint64_t> readMultibyteInteger(Reader &reader)
{
    // For example, the bytes E8 07 give 0x68 + (7 << 7) = 104 + 896 = 1000. Nine groups of seven
    // bits keep a result below 2^63, so it fits an int64_t.
    uint64_t value = 0;
    for (int i = 0; i < 9; ++i) {
        if (reader.atEnd())
            return std::nullopt;
        const uint8_t b = reader.next();
        // A zero byte after the first adds nothing to the value, so an encoding longer than needed
        // is refused.
        if (i > 0 && b == 0)
            return std::nullopt;
        value |= uint64_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return value;
    }
    return std::nullopt;
}

// Leaves the position unchanged. An input that is not in memory is read and then set back, so it
// must support setPosition.
uint8_t peekByte(ByteInputBase &input)
{
    if (input.kind() == ByteInputBase::Kind::memory)
        return static_cast<archive::ByteInput &>(input).peekByte();
    const int64_t saved = input.position();
    const uint8_t b = input.readByte();
    input.setPosition(saved);
    return b;
}

// May return fewer than n bytes when the input runs short, so callers compare the size before
// indexing. A zero or negative n gives an empty vector.
std::vector<uint8_t> readExactly(ByteInputBase &input, int64_t n)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(n, 0)));
    const int64_t got = n > 0 ? input.readInto(bytes.data(), n) : 0;
    bytes.resize(size_t(std::max<int64_t>(got, 0)));
    return bytes;
}

// The integrity check of one block over its decoded bytes: CRC-32, CRC-64 or
// SHA-256; the reserved check types are skipped unverified.
class BlockCheck
{
public:
    explicit BlockCheck(int id) : m_id(id) {}

    bool verifiable() const { return m_id == 1 || m_id == 4 || m_id == 10; }
    void update(const uint8_t *data, int64_t n)
    {
        if (n <= 0)
            return;
        if (m_id == 1)
            m_crc32 = archive::updateCrc32(data, n, m_crc32);
        else if (m_id == 4)
            m_crc64.update(data, size_t(n));
        else if (m_id == 10)
            m_sha256.update(data, size_t(n));
    }
    // Compares the stored field with the computed one, its length included, so a shortened field
    // fails. An id that cannot be verified, 0 among them, accepts whatever was stored.
    bool matches(const std::vector<uint8_t> &stored) const
    {
        if (m_id == 1)
            return stored.size() == 4 && le32(stored.data()) == m_crc32;
        if (m_id == 4) {
            const auto bytes = m_crc64.checkBytes();
            return stored.size() == 8 && std::equal(bytes.begin(), bytes.end(), stored.begin());
        }
        if (m_id == 10) {
            const auto bytes = m_sha256.digest();
            return stored.size() == 32 && std::equal(bytes.begin(), bytes.end(), stored.begin());
        }
        return true;
    }

private:
    int m_id;
    uint32_t m_crc32 = 0;
    Crc64Check m_crc64;
    Sha256 m_sha256;
};

// Passes the block's bytes on to the real output and folds them into the check.
class CheckingOutput final : public ByteOutputBase
{
public:
    CheckingOutput(ByteOutputBase &inner, BlockCheck &check) : m_inner(&inner), m_check(&check) {}

    void writeByte(archive::Byte value) override
    {
        // The inner output goes first, so bytes whose write throws are not counted in the check.
        m_inner->writeByte(value);
        m_check->update(&value, 1);
    }
    void writeBytes(const archive::Byte *data, int64_t n) override
    {
        m_inner->writeBytes(data, n);
        m_check->update(data, n);
    }
    using ByteOutputBase::writeBytes;
    // Forwarded so that the length and the written view include what the output held before this
    // block, just as without the wrapper.
    int64_t length() const override { return m_inner->length(); }
    archive::ByteSpan writtenView(int64_t from, int64_t to) const override { return m_inner->writtenView(from, to); }
    void flush() override { m_inner->flush(); }

private:
    ByteOutputBase *m_inner;
    BlockCheck *m_check;
};

// Sizes of one decoded block as the index must repeat them. The unpadded size covers header,
// compressed data and check field, but not the padding between data and check.
struct XzBlockRecord
{
    int64_t unpaddedSize = 0;
    int64_t uncompressedSize = 0;
};

// Holds the state that passes between the parts of a stream. readStreamHeader sets the flags,
// readBlockHeader fills the m_block fields that decodeBlock uses, and decodeBlock adds the records
// that readIndex compares.
class XzDecoder
{
public:
    explicit XzDecoder(const XzDecoderOptions &options) : m_maxDictionarySize(options.maxDictionarySize()) {}

    bool decodeStreams(ByteInputBase &input, ByteOutputBase &output);
    const std::optional<std::string> &error() const { return m_chunks.error; }

private:
    // Returns false so that callers can write "return fail(...)". Methods that return an optional
    // call it and then return nullopt themselves.
    bool fail(std::string message)
    {
        m_chunks.record(std::move(message));
        return false;
    }
    bool decodeStream(ByteInputBase &input, ByteOutputBase &output);
    bool readStreamHeader(ByteInputBase &input);
    bool readBlockHeader(ByteInputBase &input, int64_t headerSize);
    bool decodeBlock(ByteInputBase &input, ByteOutputBase &output, int64_t headerSize);
    std::optional<int64_t> readIndex(ByteInputBase &input);
    bool readStreamFooter(ByteInputBase &input, int64_t indexSize);
    std::optional<int64_t> skipPadding(ByteInputBase &input, int64_t start);

    LzmaDecoder m_lzma;
    Lzma2State m_chunks; // also holds the first recorded failure
    uint8_t m_streamFlags = 0;
    std::vector<XzBlockRecord> m_records;
    // Padding is aligned relative to this position, not to the start of the input, since a stream
    // may begin at any offset.
    int64_t m_streamStart = 0;
    std::optional<int64_t> m_blockCompressedSize;
    std::optional<int64_t> m_blockUncompressedSize;
    int64_t m_blockDictionarySize = 0;
    bool m_blockHasX86 = false;
    int64_t m_blockX86Start = 0;
    int64_t m_maxDictionarySize;
};

bool XzDecoder::decodeStreams(ByteInputBase &input, ByteOutputBase &output)
{
    m_chunks.error.reset();
    for (;;) {
        if (!decodeStream(input, output))
            return false;
        int64_t padding = 0;
        // Zero bytes between or after streams are padding and must come in groups of four: 8 pass,
        // 6 fail. Whatever non-zero byte follows must begin another complete stream.
        while (!input.isAtEnd() && peekByte(input) == 0) {
            input.readByte();
            ++padding;
        }
        if (padding % 4 != 0)
            return fail("Stream padding is not a multiple of four bytes");
        if (input.isAtEnd())
            return true;
    }
}

bool XzDecoder::decodeStream(ByteInputBase &input, ByteOutputBase &output)
{
    m_streamStart = input.position();
    m_streamFlags = 0;
    // The index of a stream lists just its own blocks, so records of an earlier stream must not
    // remain.
    m_records.clear();
    m_lzma.setDictionarySize(0);
    m_lzma.setWindowLimit(0);
    m_lzma.reset(std::nullopt, std::nullopt, std::nullopt, true);
    if (!readStreamHeader(input))
        return false;
    for (;;) {
        if (input.isAtEnd())
            return fail("Stream ended without a footer");
        // The byte is only peeked at, because the CRC of the block header or index also covers it.
        const uint8_t b = peekByte(input);
        // Zero marks the index. Another value gives the header size: 2 means (2 + 1) * 4 = 12
        // bytes, and the range is 8 to 1024.
        if (b == 0) {
            const std::optional<int64_t> indexSize = readIndex(input);
            if (!indexSize)
                return false;
            return readStreamFooter(input, *indexSize);
        }
        if (!decodeBlock(input, output, (int64_t(b) + 1) * 4))
            return false;
    }
}

bool XzDecoder::readStreamHeader(ByteInputBase &input)
{
    if (input.length() < 12)
        return fail("Truncated stream header");
    const std::vector<uint8_t> h = readExactly(input, 12);
    if (h.size() < 12)
        return fail("Truncated stream header");
    if (!std::equal(h.begin(), h.begin() + 6, kHeaderMagic))
        return fail("Invalid XZ stream header signature");
    // The first flag byte and the high half of the second are reserved and must be zero; the low
    // half is the check id, which keeps it within kCheckSizes.
    if (h[6] != 0 || (h[7] & 0xF0) != 0)
        return fail("Invalid stream flags");
    m_streamFlags = h[7];
    if (archive::updateCrc32(h.data() + 6, 2) != le32(h.data() + 8))
        return fail("Invalid stream header CRC checksum");
    return true;
}

bool XzDecoder::readBlockHeader(ByteInputBase &input, int64_t n)
{
    if (input.length() < n)
        return fail("Truncated block header");
    const std::vector<uint8_t> body = readExactly(input, n - 4);
    if (int64_t(body.size()) < n - 4)
        return fail("Truncated block header");
    // Starts behind the size byte, which stays in the body because the CRC includes it and because
    // positions are then counted from the start of the header.
    BodyReader reader{body, 1};

    const uint8_t flags = reader.next();
    if (flags & 0x3C)
        return fail("Reserved bit is set in the block flags");
    std::optional<int64_t> compressedSize;
    std::optional<int64_t> uncompressedSize;
    if (flags & 0x40) {
        const auto v = readMultibyteInteger(reader);
        if (!v || *v > uint64_t(INT64_MAX))
            return fail("Invalid compressed length in block header");
        compressedSize = int64_t(*v);
    }
    if (flags & 0x80) {
        const auto v = readMultibyteInteger(reader);
        if (!v || *v > uint64_t(INT64_MAX))
            return fail("Invalid uncompressed length in block header");
        uncompressedSize = int64_t(*v);
    }

    std::vector<std::pair<uint64_t, int64_t>> filters;
    // The low two bits hold the filter count minus one. Flags of 0xC1, for instance, announce both
    // sizes and two filters.
    const int filterCount = (flags & 3) + 1;
    int64_t dictionarySize = 0;
    for (int f = 0; f < filterCount; ++f) {
        const auto id = readMultibyteInteger(reader);
        if (!id)
            return fail("Invalid filter in block header");
        const auto propertySize = readMultibyteInteger(reader);
        if (!propertySize)
            return fail("Invalid filter in block header");
        // Tested before any property is read, since BodyReader::next does not check the end.
        if (reader.left() < *propertySize)
            return fail("Invalid filter in block header");
        int64_t value = 0;
        if (*id == kFilterDelta) {
            if (*propertySize != 1)
                return fail("Invalid delta filter distance");
            value = int64_t(reader.next()) + 1;
        } else if (*id == kFilterX86) {
            if (*propertySize != 0 && *propertySize != 4)
                return fail("Invalid x86 filter start offset");
            // Without properties the start offset stays 0.
            if (*propertySize == 4) {
                uint8_t b[4];
                for (auto &x : b)
                    x = reader.next();
                value = le32(b);
            }
        } else if (*id == kFilterLzma2) {
            if (*propertySize != 1)
                return fail("Invalid LZMA dictionary size");
            const uint32_t d = reader.next();
            if (d > 40)
                return fail("Invalid LZMA dictionary size");
            // Odd codes give three halves of the even code before them: 22 gives 2 << 22 = 8 MiB
            // and 23 gives 3 << 22 = 12 MiB. Code 40 would give 4 GiB by the formula but stands
            // for one byte less.
            const int64_t size = d == 40 ? int64_t(4294967295LL) : int64_t(2 + (d & 1)) << (d / 2 + 11);
            // Refused while parsing, before the decoder is given the size. throwFailure recognises
            // this message by its opening words, so the two must change together.
            if (size > m_maxDictionarySize)
                return fail("LZMA dictionary size " + std::to_string(size) + " exceeds maxDictionarySize " +
                            std::to_string(m_maxDictionarySize));
            value = size;
            dictionarySize = size;
        }
        // Other filters are taken with their properties unread; the chain test
        // below refuses them.
        filters.emplace_back(*id, value);
    }

    m_lzma.setDictionarySize(dictionarySize);
    // For a dictionary of 8 MiB the limit is 8388608 + 2097152 + 2097168 = 12582928 bytes.
    if (dictionarySize >= 1 && dictionarySize < (int64_t(1) << 30))
        m_lzma.setWindowLimit(dictionarySize + dictionarySize / 4 + 2097168);

    while (reader.position % 4 != 0) {
        if (reader.atEnd() || reader.next() != 0)
            return fail("Invalid block header padding");
    }
    const std::vector<uint8_t> crc = readExactly(input, 4);
    if (crc.size() < 4 || archive::updateCrc32(body.data(), int64_t(body.size())) != le32(crc.data()))
        return fail("Invalid block header CRC checksum");

    const bool lzma2Only = filters.size() == 1 && filters[0].first == kFilterLzma2;
    // Filters are listed in encoding order, so LZMA2 stands last and x86 conversion follows it
    // when decoding. A delta filter is parsed above but refused here.
    const bool x86Lzma2 = filters.size() == 2 && filters[0].first == kFilterX86 && filters[1].first == kFilterLzma2;
    if (!lzma2Only && !x86Lzma2)
        return fail("Unsupported filter chain; only LZMA2, optionally behind the x86 BCJ filter, is supported");

    // Stored only after the entire header has passed, so these fields describe an accepted block.
    m_blockCompressedSize = compressedSize;
    m_blockUncompressedSize = uncompressedSize;
    m_blockDictionarySize = dictionarySize;
    m_blockHasX86 = x86Lzma2;
    m_blockX86Start = x86Lzma2 ? filters[0].second : 0;
    return true;
}

bool XzDecoder::decodeBlock(ByteInputBase &input, ByteOutputBase &output, int64_t headerSize)
{
    const int64_t blockStart = input.position();
    if (!readBlockHeader(input, headerSize))
        return false;
    const int64_t dataStart = input.position();
    // The output may already hold earlier blocks or streams, so sizes and the in-memory check are
    // taken from this offset on.
    const int64_t outputBefore = output.length();
    const int checkId = m_streamFlags & 0x0F;
    BlockCheck check(checkId);
    // An in-memory output is checked over its bytes afterwards (so the x86
    // filter can still convert them in place); others on the way through.
    auto *memory = dynamic_cast<archive::ByteOutput *>(&output);
    if (memory || !check.verifiable()) {
        if (!decodeLzma2Block(m_lzma, input, output, m_blockDictionarySize, m_blockHasX86, m_blockX86Start, m_chunks))
            return false;
        if (memory && check.verifiable())
            check.update(memory->data() + outputBefore, memory->length() - outputBefore);
    } else {
        CheckingOutput checking(output, check);
        if (!decodeLzma2Block(m_lzma, input, checking, m_blockDictionarySize, m_blockHasX86, m_blockX86Start, m_chunks))
            return false;
    }
    // Compared before the padding is skipped, because the declared length covers the compressed
    // data alone.
    if (m_blockCompressedSize && *m_blockCompressedSize != input.position() - dataStart)
        return fail("Compressed data doesn't match the length in the block header");
    const int64_t received = output.length() - outputBefore;
    const int64_t uncompressed = m_blockUncompressedSize ? *m_blockUncompressedSize : received;
    if (received != uncompressed)
        return fail("Uncompressed data doesn't match the length in the block header");
    // Tests whether the optional is set, not the count: zero padding bytes is a normal result.
    const std::optional<int64_t> padding = skipPadding(input, m_streamStart);
    if (!padding)
        return fail("Invalid block padding");
    const int checkSize = kCheckSizes[checkId];
    if (input.length() < checkSize)
        return fail("Block check is truncated");
    const std::vector<uint8_t> stored = readExactly(input, checkSize);
    if (!check.matches(stored))
        return fail("Block check does not match the decoded data");
    // A 12-byte header, 61 bytes of data, 3 of padding and an 8-byte check advance the input by
    // 84, and the recorded unpadded size is 81.
    m_records.push_back({input.position() - blockStart - *padding, uncompressed});
    return true;
}

// Compares the index with the blocks just decoded, then checks its CRC. Returns the full index
// size, CRC included, for the comparison with the footer.
std::optional<int64_t> XzDecoder::readIndex(ByteInputBase &input)
{
    const int64_t start = input.position();
    input.readByte();
    InputReader reader{input};
    const auto count = readMultibyteInteger(reader);
    // Checked before the loop, which takes exactly one pair of sizes for each recorded block.
    if (!count || *count != m_records.size()) {
        fail("Stream index block count mismatch");
        return std::nullopt;
    }
    for (const XzBlockRecord &record : m_records) {
        const auto unpadded = readMultibyteInteger(reader);
        const auto uncompressed = unpadded ? readMultibyteInteger(reader) : std::nullopt;
        if (!unpadded || *unpadded != uint64_t(record.unpaddedSize)) {
            fail("Stream index compressed length mismatch");
            return std::nullopt;
        }
        if (!uncompressed || *uncompressed != uint64_t(record.uncompressedSize)) {
            fail("Stream index uncompressed length mismatch");
            return std::nullopt;
        }
    }
    if (!skipPadding(input, m_streamStart)) {
        fail("Invalid stream index padding");
        return std::nullopt;
    }
    const int64_t size = input.position() - start;
    // The fields were read one by one, so the input goes back and the index is read again in one
    // piece for its CRC. That also leaves the position right at the stored CRC.
    input.setPosition(start);
    const std::vector<uint8_t> piece = readExactly(input, size);
    if (input.length() < 4) {
        fail("Truncated stream index");
        return std::nullopt;
    }
    const std::vector<uint8_t> crc = readExactly(input, 4);
    if (crc.size() < 4 || archive::updateCrc32(piece.data(), int64_t(piece.size())) != le32(crc.data())) {
        fail("Invalid stream index CRC checksum");
        return std::nullopt;
    }
    return size + 4;
}

bool XzDecoder::readStreamFooter(ByteInputBase &input, int64_t indexSize)
{
    if (input.length() < 12)
        return fail("Truncated stream footer");
    const std::vector<uint8_t> f = readExactly(input, 12);
    if (f.size() < 12)
        return fail("Truncated stream footer");
    const uint32_t storedCrc = le32(f.data());
    const int64_t backwardSize = le32(f.data() + 4);
    // The footer stores the index size in four-byte units minus one: a stored 1 matches an index
    // of 8 bytes. The 64-bit type keeps the largest stored value from wrapping.
    if ((backwardSize + 1) * 4 != indexSize)
        return fail("Stream footer has invalid index size");
    if (f[8] != 0)
        return fail("Invalid stream footer flags");
    if (f[9] != m_streamFlags)
        return fail("Stream footer flags don't match the header flags");
    // Covers the size field and the two flag bytes, not the CRC itself or the closing signature.
    if (archive::updateCrc32(f.data() + 4, 6) != storedCrc)
        return fail("Invalid stream footer CRC checksum");
    if (f[10] != 0x59 || f[11] != 0x5A)
        return fail("Invalid XZ stream footer signature");
    return true;
}

// Moves to the next multiple of four counted from start and returns how many bytes that took, 0 to
// 3. A non-zero byte or the end of the input gives nullopt.
std::optional<int64_t> XzDecoder::skipPadding(ByteInputBase &input, int64_t start)
{
    int64_t count = 0;
    while ((input.position() - start) % 4 != 0) {
        if (input.isAtEnd())
            return std::nullopt;
        ++count;
        if (input.readByte() != 0)
            return std::nullopt;
    }
    return count;
}

[[noreturn]] void throwFailure(const std::optional<std::string> &message)
{
    if (!message)
        throw archive::CodecException("Invalid XZ archive");
    // An oversized dictionary is a limit set by the caller's options rather than damaged data, so
    // it gets its own exception type. "Invalid LZMA dictionary size" begins differently and stays
    // a CodecException.
    if (message->rfind("LZMA dictionary size ", 0) == 0)
        throw archive::OutputLimitException("Invalid XZ archive: " + *message);
    throw archive::CodecException("Invalid XZ archive: " + *message);
}

} // namespace

void XzDecoderOptions::setMaxPreallocateSize(int64_t size)
{
    // Zero is accepted; a negative size throws and leaves the stored value as it was.
    if (size < 0)
        throw std::invalid_argument("maxPreallocateSize: Must not be negative");
    m_maxPreallocateSize = size;
}

void decodeXz(const XzDecoderOptions &options, ByteInputBase &input, ByteOutputBase &output)
{
    // A new decoder for each call, so no window, record or error carries over from an earlier
    // archive.
    XzDecoder decoder(options);
    archive::guardedDecode("XZ", true, [&]() -> bool {
        bool ok = false;
        const auto invalid = [](const char *text) {
            return archive::CodecException(std::string("Invalid XZ archive: ") + text);
        };
        // Exceptions of these types raised while reading or decoding are turned into
        // CodecException, so they look the same to the caller as a recorded failure.
        try {
            ok = decoder.decodeStreams(input, output);
        } catch (const archive::FormatError &error) {
            throw invalid(error.what());
        } catch (const std::out_of_range &error) {
            throw invalid(error.what());
        } catch (const std::length_error &error) {
            throw invalid(error.what());
        } catch (const std::range_error &error) {
            throw invalid(error.what());
        } catch (const std::bad_cast &error) {
            throw invalid(error.what());
        }
        // Placed after the try block so that the exception from throwFailure is not caught and
        // given the prefix a second time.
        if (!ok)
            throwFailure(decoder.error());
        return true;
    });
}

} // namespace quorvel::codecs
