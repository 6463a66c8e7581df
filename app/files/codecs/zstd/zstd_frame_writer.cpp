/*
 * Turns the rest of an input into one Zstandard frame. Memory input is compressed where it lies,
 * while other input passes through a sliding buffer that keeps the last window of bytes before the
 * current block. Each round fills the buffer, picks a block size and compresses that block. The
 * compressor, the repeat offsets and the savings carry over between blocks, so blocks must be
 * handled in order.
 */
#include "app/files/codecs/zstd/zstd_frame_writer.h"

#include "app/files/codecs/zstd/zstd_block_compressor.h"
#include "app/files/codecs/zstd/zstd_errors.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::codecs {
namespace {

// A null whole means the content is read from input. Empty content returns before either is
// touched, so both may then be null.
void writeZstdFrame(archive::ByteInputBase *input, const uint8_t *whole, int64_t contentSize,
                    archive::ByteOutput &output, int level)
{
    const ZstdParams params = zstdParamsForLevel(level, contentSize);
    const int64_t W = int64_t(1) << params.windowLog;
    const bool singleSegment = contentSize <= W;
    const int64_t blockArea = singleSegment ? contentSize : W;
    const int64_t blockLimit = std::min<int64_t>(std::max<int64_t>(blockArea, 1), 131072);
    const int64_t frameStart = output.length();
    writeZstdFrameHeader(output, contentSize, singleSegment, false, params.windowLog);
    auto compressor = std::make_unique<ZstdBlockCompressor>();
    initZstdBlockCompressor(*compressor, blockLimit, params);
    auto splitter = std::make_unique<BlockSplitWorkspace>();
    uint32_t repeatOffsets[3] = {1, 4, 8};
    if (contentSize == 0) {
        // Empty content still needs one block marked as last to end the frame.
        compressZstdBlock(*compressor, nullptr, 0, 0, 0, 0, output, true, repeatOffsets);
        return;
    }
    std::vector<uint8_t> own;
    const uint8_t *buffer = whole;
    int64_t bufferSize = contentSize;
    if (whole == nullptr) {
        const int64_t unit = compressor->matchState.slideUnit();
        // Room for the window, a stretch to advance through between slides, one block and the
        // rounding of the cut. When contentSize is smaller, everything fits and the buffer never
        // slides.
        bufferSize =
            std::min(contentSize, W + std::max(compressor->matchState.tablesTotalSize(), W) + blockLimit + unit);
        own.assign(size_t(bufferSize), 0);
        buffer = own.data();
    }
    int64_t blockStart = 0, fillEnd = whole ? contentSize : 0, readSoFar = whole ? contentSize : 0;
    int64_t compressed = 0, savings = 0;
    bool first = true;
    while (compressed < contentSize) {
        if (whole == nullptr) {
            while (readSoFar < contentSize && fillEnd - blockStart < blockLimit) {
                if (fillEnd == bufferSize) {
                    const int64_t unit = compressor->matchState.slideUnit();
                    // Matches may reach W bytes back, so only older bytes are dropped. The match
                    // state receives the same cut because every buffer position shifts by it.
                    int64_t cut = std::max<int64_t>(0, blockStart - W);
                    cut -= cut % unit;
                    std::memmove(own.data(), own.data() + cut, size_t(fillEnd - cut));
                    compressor->matchState.reduce(cut);
                    blockStart -= cut;
                    fillEnd -= cut;
                }
                const int64_t ask = std::min(contentSize - readSoFar, bufferSize - fillEnd);
                int64_t got = 0;
                while (got < ask) {
                    const int64_t n = input->readInto(own.data() + fillEnd + got, ask - got);
                    if (n <= 0)
                        throw CodecException("zstd: the input ended " + std::to_string(ask) + " bytes early");
                    got += n;
                }
                fillEnd += got;
                readSoFar += got;
            }
        }
        const int64_t remaining = fillEnd - blockStart;
        const int64_t size = nextZstdBlockSize(*splitter, buffer, blockStart, remaining, blockLimit, params, savings);
        const int64_t lowLimit = std::max<int64_t>(0, blockStart - W);
        const int64_t before = output.length();
        const bool last = compressed + size == contentSize;
        compressZstdBlock(*compressor, buffer, fillEnd, blockStart, blockStart + size, lowLimit, output, last,
                          repeatOffsets);
        compressed += size;
        // The first block's ratio predicts the frame size, plus an eighth, capped near the content
        // size. With S = 1000000, D = 100000 and O = 40000, P is 360000 and the reservation is
        // 450000 bytes past frameStart.
        if (first && compressed < contentSize) {
            const int64_t D = compressed, O = output.length() - frameStart, S = contentSize;
            const int64_t P = (S - D) * O / D;
            const int64_t L = output.length();
            const int64_t target =
                frameStart + std::min(L + P + (L + P - frameStart) / 8 - frameStart, S + S / 128 + 64);
            if (output.capacity() < target)
                output.reserve(target);
        }
        first = false;
        // Falls when a block comes out larger than its input.
        savings += size - (output.length() - before);
        blockStart += size;
    }
}

} // namespace

void zstdCompress(archive::ByteInputBase &input, archive::ByteOutput &output, std::optional<int> level)
{
    try {
        const int lv = level.value_or(3);
        const int64_t contentSize = input.length();
        if (input.kind() == archive::ByteInputBase::Kind::memory) {
            auto &mem = static_cast<archive::ByteInput &>(input);
            const uint8_t *view = mem.data() + mem.position();
            // Skipping moves the position, so the view has to be taken first.
            mem.skipBytes(contentSize);
            writeZstdFrame(nullptr, contentSize > 0 ? view : nullptr, contentSize, output, lv);
            return;
        }
        writeZstdFrame(&input, nullptr, contentSize, output, lv);
    } catch (...) {
        std::rethrow_exception(archive::toCodecException(std::current_exception(), "zstd: "));
    }
}

} // namespace quorvel::codecs
