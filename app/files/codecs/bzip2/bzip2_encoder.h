#pragma once

#include "app/files/codecs/bzip2/bzip2_block_sort.h"

#include <cstdint>
#include <vector>

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

// Writes bytes as a bzip2 stream (level 9). Drive it in this order: start(),
// each input byte through addByte() (after each byte, endBlock() once
// blockFull() says so), then finish(). addBytes() does the
// middle part for a piece of input. A byte added to a full block ends that
// block first, so a caller that feeds more than its size hint still gets a
// valid stream.
class Bzip2Encoder
{
public:
    static constexpr int64_t blockLimit = 899981;

    // sizeHint: the exact input length when known (arrays are sized to it; no
    // more bytes may follow), else -1.
    explicit Bzip2Encoder(int64_t sizeHint = -1) : m_sizeHint(sizeHint) {}

    // Writes the stream header "BZh9" and sets up the arrays.
    void start(archive::ByteOutputBase &output);
    bool isStarted() const { return m_output != nullptr; }

    // The first run-length stage: equal bytes gather into runs of at most 255.
    void addByte(uint8_t byte);
    // Feeds bytes until the block reaches the limit; gives how many were taken.
    int64_t addBytesUntilBlockFull(const uint8_t *data, int64_t n);
    // Feeds every byte, ending blocks at the limit; throws CodecException
    // "bzip2: a block could not be coded".
    void addBytes(const uint8_t *data, int64_t n);
    int64_t blockLength() const { return m_blockLength; }
    // The block holds as much as it may: end it before the next byte. This is
    // the block limit, or less when a size hint made the arrays smaller.
    bool blockFull() const { return m_blockLength >= m_fullAt; }

    // Codes the current block; false when it could not be coded.
    bool endBlock();
    // The last block, the end-of-stream marker and the combined CRC; throws
    // CodecException "bzip2: a block could not be coded".
    void finish();

    int blocksCoded() const { return m_blockNumber; }
    uint32_t combinedCrc() const { return m_combinedCrc; }

private:
    void putRun();
    void initBlock();
    bool codeBlock();
    bool moveToFront();
    bool writeHuffmanStage();
    void writeBits(int n, uint32_t value);
    void flushBits();
    void drain();

    archive::ByteOutputBase *m_output = nullptr;
    int64_t m_sizeHint;
    int m_workFactor = 30;
    uint32_t m_combinedCrc = 0;
    int m_blockNumber = 0;

    Bzip2SortArrays m_sort;
    std::vector<uint16_t> m_mtf;
    int64_t m_mtfCount = 0;
    int32_t m_frequencies[258] = {};
    bool m_inUse[256] = {};
    int m_usedCount = 0;
    int64_t m_origin = 0;

    int64_t m_blockLength = 0;
    int64_t m_fullAt = blockLimit;
    uint32_t m_blockCrc = 0xFFFFFFFFu;
    int m_runByte = 256;
    int m_runLength = 0;

    uint64_t m_bitBuffer = 0;
    int m_bitCount = 0;
    std::vector<uint8_t> m_pending;
};

// Compresses all remaining bytes of the input as one bzip2 stream into the
// output; the input's position does not move. Throws CodecException
// "bzip2: a block could not be coded".
void bzip2CompressInput(archive::ByteInputBase &input, archive::ByteOutputBase &output);

} // namespace quorvel::codecs
