/*
 * Wraps raw bytes in the .xz container without compressing them. The first writeChunk brings out
 * the stream and block headers; from then on the running sizes and the CRC-64 must stay in step
 * with the bytes written, since endBlock and writeIndexAndFooter store them. finish has to be the
 * last call on a writer, as nothing is reset. xzCompress drives one writer over a whole input.
 */
#include "app/files/codecs/xz/xz_writer.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/crc32.h"

#include <algorithm>

namespace quorvel::codecs {

namespace {

constexpr uint8_t kStreamFlags[2] = {0x00, 0x04};

void padToFourBytes(archive::ByteOutputBase &output, int64_t start)
{
    while ((output.length() - start) % 4 != 0)
        output.writeByte(0);
}

} // namespace

// Halves the size down to 2 or 3, and which of the two it is becomes the low bit of the result.
// 8388608 reaches 2 after 22 halvings, so the byte is (22 - 11) * 2 + 0 = 22; 12 MiB reaches 3 and
// gives 23. The size has to be 2 or 3 times a power of two, and at least 4096.
uint8_t lzma2DictionarySizeByte(uint32_t size)
{
    int halvings = 0;
    while (size > 3 && size % 2 == 0) {
        size /= 2;
        ++halvings;
    }
    return uint8_t((halvings - 11) * 2 + (int(size) - 2));
}

std::vector<uint8_t> xzMultibyteInteger(uint64_t value)
{
    std::vector<uint8_t> out;
    while (value >= 0x80) {
        // The high bit says that another group follows: 300 becomes 0xAC, 0x02. A value of 0 skips
        // the loop and still yields one byte.
        out.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    out.push_back(uint8_t(value));
    return out;
}

void XzStreamWriter::writeStreamStart(archive::ByteOutputBase &output)
{
    if (m_headerWritten)
        return;
    m_headerWritten = true;
    const uint8_t header[12] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, kStreamFlags[0], kStreamFlags[1]};
    output.writeBytes(header, 8);
    output.writeUint32Le(archive::updateCrc32(kStreamFlags, 2));
}

void XzStreamWriter::startBlock(archive::ByteOutputBase &output)
{
    if (m_blockStarted)
        return;
    m_blockStarted = true;
    // The 8 bytes below plus their CRC-32. The header's first byte stores the same length as 12 /
    // 4 - 1 = 2, so the two change together.
    m_blockHeaderSize = 12;
    const uint8_t header[8] = {0x02, 0x00, 0x21, 0x01, lzma2DictionarySizeByte(), 0x00, 0x00, 0x00};
    output.writeBytes(header, 8);
    output.writeUint32Le(archive::updateCrc32(header, 8));
}

void XzStreamWriter::writeChunk(const uint8_t *data, int64_t n, archive::ByteOutputBase &output)
{
    if (n <= 0)
        return;
    writeStreamStart(output);
    // Read before startBlock sets the flag: the first chunk needs control byte 0x01, which resets
    // the dictionary, later ones 0x02.
    const bool first = !m_blockStarted;
    startBlock(output);
    m_check.update(data, size_t(n));
    // The length is stored less one, high byte first, so 65536 just fits as 0xFF, 0xFF.
    const uint8_t chunkHeader[3] = {uint8_t(first ? 0x01 : 0x02), uint8_t((n - 1) >> 8), uint8_t(n - 1)};
    output.writeBytes(chunkHeader, 3);
    output.writeBytes(data, n);
    m_compressedSize += n + 3;
    m_uncompressedSize += n;
}

int64_t XzStreamWriter::process(const uint8_t *data, int64_t n, archive::ByteOutputBase &output)
{
    int64_t taken = 0;
    while (n - taken >= chunkSize) {
        writeChunk(data + taken, chunkSize, output);
        taken += chunkSize;
    }
    return taken;
}

void XzStreamWriter::endBlock(archive::ByteOutputBase &output)
{
    // Padding counted from the block header's first byte.
    int64_t length = m_blockHeaderSize + m_compressedSize;
    while (length % 4 != 0) {
        output.writeByte(0);
        ++length;
    }
    const auto check = m_check.checkBytes();
    output.writeBytes(check.data(), int64_t(check.size()));
    // The index wants the size without the padding but with the 8 check bytes, so the padded
    // length is not used here.
    m_records.emplace_back(m_blockHeaderSize + m_compressedSize + 8, m_uncompressedSize);
}

void XzStreamWriter::writeIndexAndFooter(archive::ByteOutputBase &output)
{
    archive::ByteOutput index(64);
    index.writeByte(0x00);
    index.writeBytes(xzMultibyteInteger(m_records.size()));
    for (const auto &[unpadded, uncompressed] : m_records) {
        index.writeBytes(xzMultibyteInteger(uint64_t(unpadded)));
        index.writeBytes(xzMultibyteInteger(uint64_t(uncompressed)));
    }
    padToFourBytes(index, 0);
    index.writeUint32Le(archive::updateCrc32(index.data(), index.length()));
    output.writeBytes(index.data(), index.length());

    archive::ByteOutput footer(12);
    // Counts the index, CRC included, in 4-byte units less one. An index without records has 8
    // bytes and stores 1.
    footer.writeUint32Le(uint32_t(index.length() / 4 - 1));
    footer.writeBytes(kStreamFlags, 2);
    output.writeUint32Le(archive::updateCrc32(footer.data(), footer.length()));
    output.writeBytes(footer.data(), footer.length());
    const uint8_t magic[2] = {0x59, 0x5A};
    output.writeBytes(magic, 2);
}

void XzStreamWriter::finish(const uint8_t *rest, int64_t n, archive::ByteOutputBase &output)
{
    if (n > 0)
        writeChunk(rest, n, output);
    // Empty input never reaches writeChunk, so the header is written here; with no block, the
    // index lists zero records.
    writeStreamStart(output);
    if (m_blockStarted) {
        output.writeByte(0x00);
        // The end marker is part of the compressed data and must be counted before endBlock works
        // out padding and record.
        m_compressedSize += 1;
        endBlock(output);
    }
    writeIndexAndFooter(output);
}

void xzCompress(archive::ByteInputBase &input, archive::ByteOutputBase &output)
{
    XzStreamWriter writer;
    const int64_t saved = input.position();
    try {
        if (input.kind() == archive::ByteInputBase::Kind::memory) {
            auto &memory = static_cast<archive::ByteInput &>(input);
            const uint8_t *data = memory.data() + memory.position();
            const int64_t n = memory.length();
            for (int64_t done = 0; done < n; done += XzStreamWriter::chunkSize)
                writer.writeChunk(data + done, std::min(XzStreamWriter::chunkSize, n - done), output);
        } else {
            std::vector<uint8_t> piece(static_cast<size_t>(XzStreamWriter::chunkSize));
            for (;;) {
                // A short read only makes a shorter chunk.
                const int64_t got = input.readInto(piece.data(), XzStreamWriter::chunkSize);
                if (got <= 0)
                    break;
                writer.writeChunk(piece.data(), got, output);
            }
        }
        writer.finish(nullptr, 0, output);
    } catch (...) {
        input.setPosition(saved);
        throw;
    }
    input.setPosition(saved);
}

} // namespace quorvel::codecs
