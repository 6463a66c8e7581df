#pragma once

#include "app/files/codecs/zstd/zstd_literal_encoder.h"
#include "app/files/codecs/zstd/zstd_match_finder.h"
#include "app/files/codecs/zstd/zstd_params.h"
#include "app/files/codecs/zstd/zstd_sequence_encoder.h"

#include <cstdint>
#include <vector>

namespace quorvel::archive {
class ByteOutputBase;
}

namespace quorvel::codecs {

// Everything one frame's blocks are coded with; tables persist from block to block.
struct ZstdBlockCompressor
{
    ZstdLiteralEncoder literalEncoder;
    ZstdMatchState matchState;
    ZstdSequenceStore store;
    ZstdSequenceCoder sequenceCoder;
    std::vector<uint8_t> scratch;
    int minimumGainShift = 6;
    bool firstBlock = true;
    bool postSplit = false;
    std::vector<uint32_t> partitions; // split points of the post-splitter, then the sequence count
    std::vector<int64_t> literalStarts; // literal offset of each sequence, for the post-splitter
};

void initZstdBlockCompressor(ZstdBlockCompressor &compressor, int64_t blockLimit, const ZstdParams &params);

// Pre-splitting state of one frame.
struct BlockSplitWorkspace
{
    uint32_t past[1024] = {};
    uint32_t fresh[1024] = {};
    uint32_t middle[1024] = {};
};

int64_t nextZstdBlockSize(BlockSplitWorkspace &workspace, const uint8_t *buffer, int64_t start, int64_t remaining,
                          int64_t blockLimit, const ZstdParams &params, int64_t savings);

// Writes the blocks (header and body) for buffer[start, end) to the output.
void compressZstdBlock(ZstdBlockCompressor &compressor, const uint8_t *buffer, int64_t bufferSize, int64_t start,
                       int64_t end, int64_t lowLimit, archive::ByteOutputBase &output, bool last,
                       uint32_t *repeatOffsets);

void writeZstdBlockHeader(archive::ByteOutputBase &output, bool last, int type, int64_t size);

// Appends a frame header: magic, descriptor, window descriptor, content size.
void writeZstdFrameHeader(archive::ByteOutputBase &output, int64_t contentSize, bool singleSegment, bool checksum,
                          int windowLog);

} // namespace quorvel::codecs
