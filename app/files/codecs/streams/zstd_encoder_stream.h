#pragma once

#include "app/files/codecs/streams/encoder_stream.h"
#include "app/files/codecs/zstd/xxhash64.h"
#include "app/files/codecs/zstd/zstd_block_compressor.h"

#include <memory>

namespace quorvel::codecs {

// Zstandard output of a declared size, produced block by block as input arrives; the
// frame carries the content size and the XXH64 content checksum.
class ZstdEncoderStream final : public EncoderStream
{
public:
    // A negative content size is refused; the level is clamped as for the frame writer.
    ZstdEncoderStream(archive::ByteListSink &output, std::int64_t contentSize, int level = 3);
    ~ZstdEncoderStream() override;

    int level() const { return m_level; }
    std::int64_t contentSize() const { return m_contentSize; }

protected:
    void process() override;
    void finish() override;

private:
    void feedEncoderInput(std::int64_t n);
    void ensureFrameHeader();
    void compressPendingBlocks(bool finishing);

    std::int64_t m_contentSize;
    int m_level;
    bool m_headerWritten = false;
    std::int64_t m_handed = 0;
    codecs::Xxh64State m_digest;
    codecs::ZstdParams m_params;
    std::int64_t m_windowSize = 1;
    std::int64_t m_blockLimit = 1;
    std::unique_ptr<codecs::ZstdBlockCompressor> m_compressor;
    std::unique_ptr<codecs::BlockSplitWorkspace> m_splitter;
    archive::ByteList m_window;
    std::int64_t m_blockStart = 0;
    std::int64_t m_dataEnd = 0;
    std::int64_t m_savings = 0;
    std::uint32_t m_repeatOffsets[3] = {1, 4, 8};
};

} // namespace quorvel::codecs
