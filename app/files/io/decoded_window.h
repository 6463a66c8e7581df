#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::archive {

// Produces a byte stream chunk by chunk from a raw input: each chunk read is run
// through the chunk step (which may change it in place, e.g. decrypt it), and the
// finish step runs once, in the call that reads the last chunk.
class ChunkDecryptingSource
{
public:
    using ChunkStep = std::function<void(std::span<Byte>)>;
    using FinishStep = std::function<void()>;

    ChunkDecryptingSource(std::shared_ptr<ByteInputBase> raw, ChunkStep chunkStep, FinishStep finishStep,
                          std::int64_t chunkSize = 16384);

    bool isFinished() const { return m_finished; }
    ByteInputBase &raw() const { return *m_raw; }

private:
    friend class DecodedWindow;

    std::shared_ptr<ByteInputBase> m_raw;
    ChunkStep m_chunkStep;
    FinishStep m_finishStep;
    ByteList m_chunk;
    bool m_finished = false;
};

// A byte stream produced on demand and read by absolute position, holding only
// the part from the last read position on: a forward reader keeps it small. It is
// also an output: bytes written are appended to the stream.
class DecodedWindow final : public ByteOutputBase
{
public:
    static constexpr std::int64_t initialSize = 65536;

    explicit DecodedWindow(std::shared_ptr<ChunkDecryptingSource> source = nullptr);

    // Produces chunks until [position, position + n) is held or the stream ended.
    // A position already dropped raises CodecException.
    void ensureHeld(std::int64_t position, std::int64_t n);
    // Bytes from position to the end of the stream (produces all of it).
    std::int64_t remainingFrom(std::int64_t position);
    bool atEndFrom(std::int64_t position);
    // Copies up to n bytes from position to dest; gives the count.
    std::int64_t readAt(std::int64_t position, Byte *dest, std::int64_t n);
    // A copy of up to n bytes from position.
    ByteList bytesAt(std::int64_t position, std::int64_t n);
    ByteList bytesFromPosition(std::int64_t position);
    // The byte at position, 0 past the end.
    Byte byteAt(std::int64_t position);
    // Drops everything held; the stream counts as ended.
    void release();

    std::int64_t start() const { return m_start; }
    std::int64_t held() const { return m_held; }
    std::int64_t bufferSize() const { return static_cast<std::int64_t>(m_buffer.size()); }
    bool isEnded() const { return m_ended; }

    // As an output.
    void writeByte(Byte value) override;
    void writeBytes(const Byte *data, std::int64_t n) override;
    using ByteOutputBase::writeBytes;
    void writeInput(ByteInputBase &input) override;
    // All bytes of the stream produced so far.
    std::int64_t length() const override { return m_start + m_held; }
    ByteSpan writtenView(std::int64_t from, std::int64_t to) const override;
    // A copy of held bytes; never produces more and never drops anything. A start
    // before the held part raises CodecException "Position <start> of the decoded
    // data is no longer held".
    ByteList readBackRange(std::int64_t start, std::optional<std::int64_t> end = std::nullopt) const override;

private:
    bool pullNextChunk();
    void makeRoom(std::int64_t n);

    std::shared_ptr<ChunkDecryptingSource> m_source;
    ByteList m_buffer;
    std::int64_t m_start = 0;
    std::int64_t m_held = 0;
    std::int64_t m_lastRead = 0;
    bool m_ended = false;
};

// A view on a DecodedWindow from an absolute start, optionally for a limited
// number of bytes.
class WindowInput final : public ByteInputBase
{
public:
    WindowInput(std::shared_ptr<DecodedWindow> window, std::int64_t start = 0,
                std::optional<std::int64_t> limit = std::nullopt)
        : m_window(std::move(window))
        , m_start(start)
        , m_limit(limit)
    {}

    Kind kind() const override { return Kind::window; }
    std::int64_t position() const override { return m_position; }
    void setPosition(std::int64_t position) override { m_position = position; }
    // Without a limit this produces and holds the whole rest of the stream.
    std::int64_t length() override;
    bool isAtEnd() override;
    // 0 at the end, without moving.
    Byte readByte() override;
    std::int64_t readInto(Byte *dest, std::int64_t n) override;
    using ByteInputBase::readInto;
    // Not kept within bounds.
    void skipBytes(std::int64_t n) override { m_position += n; }
    // A copy.
    ByteBlock restAsBytes() override;

    // A new input over the same window from this one's start + start.
    WindowInput slice(std::int64_t start, std::optional<std::int64_t> length = std::nullopt) const;
    // Releases the window when this input covers the whole stream.
    void close();

    const std::shared_ptr<DecodedWindow> &window() const { return m_window; }
    std::int64_t start() const { return m_start; }
    std::optional<std::int64_t> limit() const { return m_limit; }

private:
    std::shared_ptr<DecodedWindow> m_window;
    std::int64_t m_start;
    std::optional<std::int64_t> m_limit;
    std::int64_t m_position = 0;
};

// A WindowInput with start 0 and no limit over a new window on the source.
WindowInput newWindowInput(std::shared_ptr<ChunkDecryptingSource> source);
WindowInput windowInputSlice(const WindowInput &input, std::int64_t start,
                             std::optional<std::int64_t> length = std::nullopt);
void closeWindowInput(WindowInput &input);

} // namespace quorvel::archive
