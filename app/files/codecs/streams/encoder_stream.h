#pragma once

#include "app/files/io/buffered_byte_sink.h"
#include "app/files/io/byte_list_sink.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace quorvel::codecs {

// A push-style compressor: the caller adds byte lists and closes the stream; the
// compressed bytes reach the output sink through the stream's buffered writer. The
// first failure of a step is kept and raised by that and every later add and close.
class EncoderStream : public archive::ByteListSink
{
public:
    explicit EncoderStream(archive::ByteListSink &output);
    ~EncoderStream() override;

    void add(archive::ByteList bytes) override;
    void close() override;

    bool isClosed() const { return m_closed; }
    std::int64_t consumed() const { return m_consumed; }

protected:
    virtual void process() = 0;
    virtual void finish() = 0;

    // Unread input bytes and a view of the next n of them.
    std::int64_t unread() const { return m_end - m_read; }
    const archive::Byte *takeEncoderInput(std::int64_t n) const;
    void consumeEncoderInput(std::int64_t n);
    archive::BufferedByteSink &output();
    archive::ByteListSink &outputSink() const { return *m_sink; }

private:
    void runEncoderStep(void (EncoderStream::*step)());
    void appendEncoderInput(const archive::ByteList &bytes);
    void keepEncoderInput();

    archive::ByteListSink *m_sink;
    archive::ByteList m_callerList;
    archive::ByteList m_own;
    const archive::Byte *m_current = nullptr; // m_callerList or m_own
    std::int64_t m_read = 0;
    std::int64_t m_end = 0;
    bool m_closed = false;
    std::exception_ptr m_error;
    std::int64_t m_consumed = 0;
    std::unique_ptr<archive::BufferedByteSink> m_buffered;
};

} // namespace quorvel::codecs
