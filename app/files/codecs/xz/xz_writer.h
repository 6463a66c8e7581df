#pragma once

#include "app/files/codecs/xz/crc64.h"

#include <cstdint>
#include <vector>

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

// The dictionary-size property byte of LZMA2 for a dictionary size (the
// writers use 8 MiB, byte 22).
uint8_t lzma2DictionarySizeByte(uint32_t dictionarySize = 8388608);

// The XZ variable-length integer: 7 bits a byte, lowest group first.
std::vector<uint8_t> xzMultibyteInteger(uint64_t value);

// Writes one .xz stream piece by piece: one LZMA2 block of uncompressed chunks
// with a CRC-64 check, written lazily at the first chunk. The stream is a
// container with checks, not a compression. This is the state behind the
// push-style XZ encoder stream; every chunk but the last holds chunkSize bytes
// when fed through process().
class XzStreamWriter
{
public:
    static constexpr int64_t chunkSize = 65536;

    // The stream header, unless written already.
    void writeStreamStart(archive::ByteOutputBase &output);
    // One chunk of 1 to 65536 bytes (stream and block headers first if needed).
    void writeChunk(const uint8_t *data, int64_t n, archive::ByteOutputBase &output);
    // Writes whole chunks while at least chunkSize bytes are given; returns
    // how many bytes it took.
    int64_t process(const uint8_t *data, int64_t n, archive::ByteOutputBase &output);
    // The rest as a last chunk, then the block end, the index and the footer.
    void finish(const uint8_t *rest, int64_t n, archive::ByteOutputBase &output);

    XZCheck checkType() const { return XZCheck::crc64; }
    int64_t uncompressedSize() const { return m_uncompressedSize; }
    int64_t compressedSize() const { return m_compressedSize; }

private:
    void startBlock(archive::ByteOutputBase &output);
    void endBlock(archive::ByteOutputBase &output);
    void writeIndexAndFooter(archive::ByteOutputBase &output);

    bool m_headerWritten = false;
    bool m_blockStarted = false;
    int64_t m_blockHeaderSize = 0;
    int64_t m_compressedSize = 0;
    int64_t m_uncompressedSize = 0;
    Crc64Check m_check;
    std::vector<std::pair<int64_t, int64_t>> m_records;
};

// Writes all remaining bytes of the input as one XZ stream of uncompressed
// LZMA2 chunks with a CRC-64 check. The input's position does not move.
void xzCompress(archive::ByteInputBase &input, archive::ByteOutputBase &output);

} // namespace quorvel::codecs
