/*
 * Produces one Zstandard frame for input whose exact length is declared in advance. Full blocks
 * are fed into a sliding window and compressed as they arrive; closing checks the total, codes the
 * remainder and appends the checksum. The window keeps earlier bytes that later blocks may refer
 * to, so feeding comes before compressing, and the buffer positions and the match state must shift
 * together when it slides.
 */
#include "app/files/codecs/streams/zstd_encoder_stream.h"

#include "app/files/io/codec_exception.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quorvel::codecs {

ZstdEncoderStream::ZstdEncoderStream(archive::ByteListSink &output, std::int64_t contentSize, int level)
    : EncoderStream(output)
    , m_contentSize(contentSize)
    , m_level(codecs::clampZstdLevel(level))
{
    if (contentSize < 0)
        throw std::invalid_argument("contentSize: Must not be negative");
    m_params = codecs::zstdParamsForLevel(m_level, contentSize);
    // Empty content still gets a window of 1, which keeps the block limit, and so the loop step in
    // process, above zero.
    m_windowSize = contentSize == 0 ? 1 : std::min<std::int64_t>(contentSize, std::int64_t(1) << m_params.windowLog);
    m_blockLimit = std::min<std::int64_t>(131072, m_windowSize);
    m_compressor = std::make_unique<codecs::ZstdBlockCompressor>();
    codecs::initZstdBlockCompressor(*m_compressor, m_blockLimit, m_params);
    m_splitter = std::make_unique<codecs::BlockSplitWorkspace>();
}

ZstdEncoderStream::~ZstdEncoderStream() = default;

void ZstdEncoderStream::ensureFrameHeader()
{
    if (m_headerWritten)
        return;
    m_headerWritten = true;
    codecs::writeZstdFrameHeader(output(), m_contentSize, m_windowSize >= m_contentSize, true, m_params.windowLog);
}

void ZstdEncoderStream::feedEncoderInput(std::int64_t n)
{
    if (n <= 0)
        return;
    codecs::ZstdMatchState &ms = m_compressor->matchState;
    if (m_window.empty()) {
        const std::int64_t unit = ms.slideUnit();
        const std::int64_t capacity = std::min(m_contentSize, 2 * m_windowSize + 2 * m_blockLimit + unit) + 8;
        m_window.assign(size_t(std::max<std::int64_t>(capacity, 16)), 0);
    }
    if (m_dataEnd + n > std::int64_t(m_window.size())) {
        const std::int64_t unit = ms.slideUnit();
        // Drops what lies more than one window before the pending block, rounded down to a
        // multiple of the slide unit. The match state is reduced by the same cut so that its
        // positions still fit the moved bytes.
        std::int64_t cut = std::max<std::int64_t>(0, m_blockStart - m_windowSize);
        cut -= cut % unit;
        std::memmove(m_window.data(), m_window.data() + cut, size_t(m_dataEnd - cut));
        m_blockStart -= cut;
        m_dataEnd -= cut;
        ms.reduce(cut);
    }
    // With a window of 2097152 and a limit of 131072 the period is 2228224, so prefixStart and
    // nextToIndex jump to the data end after every 17 full blocks.
    const std::int64_t period = std::min(m_windowSize, m_contentSize) + m_blockLimit;
    if (m_handed > 0 && period > 0 && m_handed % period == 0) {
        ms.prefixStart = m_dataEnd;
        ms.nextToIndex = m_dataEnd;
    }
    const archive::Byte *bytes = takeEncoderInput(n);
    std::memcpy(m_window.data() + m_dataEnd, bytes, size_t(n));
    codecs::updateXxHash64(m_digest, bytes, 0, n);
    m_dataEnd += n;
    m_handed += n;
    consumeEncoderInput(n);
}

void ZstdEncoderStream::compressPendingBlocks(bool finishing)
{
    ensureFrameHeader();
    archive::BufferedByteSink &sink = output();
    std::int64_t remaining = m_dataEnd - m_blockStart;
    if (remaining > 0) {
        while (remaining > 0) {
            const std::int64_t size = codecs::nextZstdBlockSize(*m_splitter, m_window.data(), m_blockStart, remaining,
                                                                m_blockLimit, m_params, m_savings);
            const std::int64_t lowLimit = std::max<std::int64_t>(0, m_blockStart - m_windowSize);
            const std::int64_t before = sink.length();
            codecs::compressZstdBlock(*m_compressor, m_window.data(), m_dataEnd, m_blockStart, m_blockStart + size,
                                      lowLimit, sink, finishing && size == remaining, m_repeatOffsets);
            // Input size minus bytes written: a 1000-byte piece that takes 400 bytes of output
            // adds 600.
            m_savings += size + before - sink.length();
            m_blockStart += size;
            remaining -= size;
        }
    } else if (finishing) {
        // Nothing is pending, either because the content is empty or because full blocks used it
        // up (262144 bytes at a limit of 131072), so an empty range closes the frame.
        codecs::compressZstdBlock(*m_compressor, m_window.data(), m_dataEnd, m_blockStart, m_blockStart, 0, sink, true,
                                  m_repeatOffsets);
    }
}

void ZstdEncoderStream::process()
{
    if (m_handed + unread() > m_contentSize)
        throw archive::CodecException("Input is longer than contentSize " + std::to_string(m_contentSize));
    // Content of exactly one block waits for finish, which can then code it as the last block
    // without an empty one behind it.
    if (m_contentSize == m_blockLimit)
        return;
    while (unread() >= m_blockLimit) {
        feedEncoderInput(m_blockLimit);
        compressPendingBlocks(false);
    }
}

void ZstdEncoderStream::finish()
{
    const std::int64_t total = m_handed + unread();
    if (total != m_contentSize)
        throw archive::CodecException("Input is " + std::to_string(total) + " bytes, contentSize is " +
                                      std::to_string(m_contentSize));
    if (m_headerWritten || total > 0) {
        ensureFrameHeader();
    } else {
        // Marks the header as done so that compressPendingBlocks does not write a second one after
        // this fixed start.
        m_headerWritten = true;
        static const archive::Byte emptyStart[6] = {0x28, 0xB5, 0x2F, 0xFD, 0x24, 0x00};
        output().writeBytes(emptyStart, 6);
    }
    feedEncoderInput(unread());
    compressPendingBlocks(true);
    // The frame stores just the low four bytes of the digest, which is complete only after the
    // feed above.
    output().writeSinkUint32Le(std::uint32_t(codecs::xxHash64Digest(m_digest)));
    output().flushPendingOutput();
}

} // namespace quorvel::codecs
