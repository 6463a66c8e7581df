#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::archive {

// Raw DEFLATE (no zlib or gzip framing, window bits 15) through zlib.

// Inflates every piece it is given into an output; zlib's faults are raised as
// FormatError with zlib's text, also a stream that ends early (at close).
class RawInflater
{
public:
    explicit RawInflater(ByteOutputBase &output);
    ~RawInflater();
    RawInflater(const RawInflater &) = delete;
    RawInflater &operator=(const RawInflater &) = delete;

    void add(ByteSpan piece);
    void close();
    // Bytes handed to the output so far.
    std::int64_t produced() const { return m_produced; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    ByteOutputBase *m_output;
    std::int64_t m_produced = 0;
    bool m_ended = false;
    bool m_closed = false;
};

// Deflates every piece it is given at a level (memory level 8, default strategy)
// and appends the compressed bytes to an output; close writes the rest.
class RawDeflateSink
{
public:
    RawDeflateSink(ByteOutputBase &output, int level);
    ~RawDeflateSink();
    RawDeflateSink(const RawDeflateSink &) = delete;
    RawDeflateSink &operator=(const RawDeflateSink &) = delete;

    void add(ByteSpan piece);
    void close();

private:
    void pump(int flush);

    struct State;
    std::unique_ptr<State> m_state;
    ByteOutputBase *m_output;
    bool m_closed = false;
};

// Adds the input's bytes to `sink` in pieces of at most 65536 bytes (up to
// `limit` bytes when given): views for memory inputs, one reused buffer for
// others. Gives the number of bytes added.
std::int64_t feedInputInPieces(ByteInputBase &input, const std::function<void(ByteSpan)> &sink,
                               std::optional<std::int64_t> limit = std::nullopt);

// Inflates the rest of the input into the output, at most maxOutputSize bytes;
// faults raise CodecException "Invalid zlib data: <error>", too much output
// OutputLimitException.
void inflateInput(ByteInputBase &input, ByteOutputBase &output,
                  std::optional<std::int64_t> maxOutputSize = std::nullopt);
// Inflates bytes with an expected size (the limit) or, without one, unsized.
ByteBlock inflateBytes(ByteSpan bytes, std::optional<std::int64_t> expectedSize = std::nullopt);
ByteBlock inflateBytesUnsized(ByteSpan bytes);
// The first output of an unsized inflation: 4 x n for n in 16..8191, 64 below.
ByteOutput newInflateOutput(std::int64_t compressedSize);

// Deflates the rest of the input into the output at a level.
void deflateInto(ByteInputBase &input, ByteOutputBase &output, int level);

// Decodes the content of a deflate zip entry (uncompressed size u when known;
// it is the output limit). The content's position is put back.
ByteBlock decodeDeflateContent(ByteInputBase &content, std::optional<std::int64_t> uncompressedSize);

} // namespace quorvel::archive
