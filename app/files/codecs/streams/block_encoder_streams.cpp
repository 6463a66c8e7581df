/*
 * Adapts the bzip2 and XZ writers to the steps of EncoderStream: process codes what has arrived,
 * finish ends the format and flushes the buffered output. The bzip2 step loops until its input is
 * used up or the encoder takes no more, while the XZ step leaves a partial chunk unread for a
 * later call.
 */
#include "app/files/codecs/streams/block_encoder_streams.h"

#include "app/files/io/codec_exception.h"

namespace quorvel::codecs {

void Bzip2EncoderStream::ensureStarted()
{
    if (!m_encoder.isStarted())
        m_encoder.start(output());
}

void Bzip2EncoderStream::process()
{
    ensureStarted();
    // Every unread byte is coded, block after block, so that nothing is left behind
    // when the stream closes after a large add.
    while (unread() > 0) {
        const std::int64_t taken = m_encoder.addBytesUntilBlockFull(takeEncoderInput(unread()), unread());
        consumeEncoderInput(taken);
        if (m_encoder.blockFull() && !m_encoder.endBlock())
            throw archive::CodecException("bzip2: a block could not be coded");
        // No progress without a full block would repeat this loop forever, so it stops here.
        if (taken == 0 && !m_encoder.blockFull())
            break;
    }
}

void Bzip2EncoderStream::finish()
{
    ensureStarted();
    m_encoder.finish();
    output().flushPendingOutput();
}

XzEncoderStream::XzEncoderStream(archive::ByteListSink &output)
    : EncoderStream(output)
    , m_writer(std::make_unique<XzStreamWriter>())
{}

XzEncoderStream::~XzEncoderStream() = default;

void XzEncoderStream::process()
{
    while (unread() >= XzStreamWriter::chunkSize) {
        m_writer->writeChunk(takeEncoderInput(XzStreamWriter::chunkSize), XzStreamWriter::chunkSize, output());
        consumeEncoderInput(XzStreamWriter::chunkSize);
    }
}

void XzEncoderStream::finish()
{
    // EncoderStream::close runs process first, so the rest is shorter than one chunk and may be
    // zero.
    const std::int64_t rest = unread();
    m_writer->finish(rest > 0 ? takeEncoderInput(rest) : nullptr, rest, output());
    consumeEncoderInput(rest);
    output().flushPendingOutput();
}

} // namespace quorvel::codecs
