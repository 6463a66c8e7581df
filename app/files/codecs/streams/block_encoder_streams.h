#pragma once

#include "app/files/codecs/bzip2/bzip2_encoder.h"
#include "app/files/codecs/streams/encoder_stream.h"
#include "app/files/codecs/xz/xz_writer.h"

#include <memory>

namespace quorvel::codecs {

// bzip2 output (level 9) produced block by block as input arrives.
class Bzip2EncoderStream final : public EncoderStream
{
public:
    explicit Bzip2EncoderStream(archive::ByteListSink &output) : EncoderStream(output) {}

    int level() const { return 9; }

protected:
    void process() override;
    void finish() override;

private:
    void ensureStarted();

    Bzip2Encoder m_encoder{-1};
};

// XZ output (uncompressed LZMA2 chunks with a CRC-64 check) produced chunk by chunk.
class XzEncoderStream final : public EncoderStream
{
public:
    explicit XzEncoderStream(archive::ByteListSink &output);
    ~XzEncoderStream() override;

protected:
    void process() override;
    void finish() override;

private:
    std::unique_ptr<XzStreamWriter> m_writer;
};

} // namespace quorvel::codecs
