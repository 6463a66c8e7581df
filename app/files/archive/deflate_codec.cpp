/*
 * Moves raw DEFLATE data between the app's inputs and outputs through zlib. Streaming goes piece
 * by piece: an input is cut into spans, a zlib wrapper takes each span, and a fixed staging buffer
 * passes the result to the output. Data already in memory can skip the staging and inflate
 * straight into a result buffer when its size is known. The streaming wrappers need close() after
 * the last piece: one checks there that the stream was complete, the other writes the stream's
 * end.
 */
#include "app/files/archive/deflate_codec.h"

#include "app/files/io/codec_exception.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace quorvel::archive {
namespace {

// Serves as the size of both the staging buffers and the pieces read from an input.
constexpr std::int64_t kPiece = 65536;
// Above this compressed size content is inflated as a stream; it also caps the output capacity
// reserved for such content at the start.
constexpr std::int64_t kStreamThreshold = 524288000; // 500 MiB

std::string zlibError(const z_stream &stream, int code)
{
    // zlib's own message says more than the code, so the texts below serve when it has set none.
    if (stream.msg != nullptr)
        return stream.msg;
    switch (code) {
    case Z_DATA_ERROR:
        return "invalid deflate data";
    case Z_MEM_ERROR:
        return "out of memory";
    case Z_BUF_ERROR:
        return "unexpected end of data";
    case Z_STREAM_ERROR:
        return "stream error";
    default:
        return "zlib error " + std::to_string(code);
    }
}

} // namespace

// ---- RawInflater

struct RawInflater::State
{
    // zlib's internal state points back to this struct, so it must keep its address after the init
    // call; living on the heap ensures that.
    z_stream stream{};
    Byte out[kPiece];
};

RawInflater::RawInflater(ByteOutputBase &output) : m_state(std::make_unique<State>()), m_output(&output)
{
    // Negative window bits select raw DEFLATE with no zlib header or checksum; 15 stands for a 32
    // KiB window.
    if (inflateInit2(&m_state->stream, -15) != Z_OK)
        throw std::bad_alloc();
}

RawInflater::~RawInflater()
{
    inflateEnd(&m_state->stream);
}

void RawInflater::add(ByteSpan piece)
{
    if (m_ended || piece.empty())
        return; // bytes after the end of the stream are not DEFLATE data
    z_stream &s = m_state->stream;
    // zlib declares its input pointer without const but just reads through it.
    s.next_in = const_cast<Bytef *>(piece.data());
    s.avail_in = static_cast<uInt>(piece.size());
    while (s.avail_in > 0 && !m_ended) {
        s.next_out = m_state->out;
        s.avail_out = static_cast<uInt>(kPiece);
        const int code = inflate(&s, Z_NO_FLUSH);
        const std::int64_t got = kPiece - s.avail_out;
        if (got > 0) {
            m_output->writeBytes(m_state->out, got);
            m_produced += got;
        }
        if (code == Z_STREAM_END) {
            m_ended = true;
        } else if (code == Z_BUF_ERROR && got == 0) {
            // Z_BUF_ERROR reports a call without progress, not damaged data, so it is not thrown.
            break;
        } else if (code != Z_OK) {
            throw FormatError(zlibError(s, code));
        }
    }
    // Output still pending inside zlib with all input taken.
    while (!m_ended && s.avail_in == 0) {
        s.next_out = m_state->out;
        s.avail_out = static_cast<uInt>(kPiece);
        const int code = inflate(&s, Z_NO_FLUSH);
        const std::int64_t got = kPiece - s.avail_out;
        if (got > 0) {
            m_output->writeBytes(m_state->out, got);
            m_produced += got;
        }
        if (code == Z_STREAM_END)
            m_ended = true;
        else if (code != Z_OK && code != Z_BUF_ERROR)
            throw FormatError(zlibError(s, code));
        // A call that yields nothing means zlib has no more to give for this input; without this
        // exit the loop would spin until the next piece.
        if (got == 0)
            break;
    }
}

void RawInflater::close()
{
    if (m_closed)
        return;
    // Set before the check, so that a second close() after the exception returns quietly.
    m_closed = true;
    if (!m_ended)
        throw FormatError("unexpected end of the compressed data");
}

// ---- RawDeflateSink

struct RawDeflateSink::State
{
    z_stream stream{};
    Byte out[kPiece];
};

RawDeflateSink::RawDeflateSink(ByteOutputBase &output, int level)
    : m_state(std::make_unique<State>())
    , m_output(&output)
{
    // Levels outside 0 to 9 are brought to the nearest end: 12 becomes 9 and -1 becomes 0, which
    // stores without compressing.
    if (deflateInit2(&m_state->stream, std::clamp(level, 0, 9), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
}

RawDeflateSink::~RawDeflateSink()
{
    deflateEnd(&m_state->stream);
}

void RawDeflateSink::pump(int flush)
{
    z_stream &s = m_state->stream;
    for (;;) {
        s.next_out = m_state->out;
        s.avail_out = static_cast<uInt>(kPiece);
        const int code = deflate(&s, flush);
        if (code == Z_STREAM_ERROR)
            throw FormatError(zlibError(s, code));
        const std::int64_t got = kPiece - s.avail_out;
        if (got > 0)
            m_output->writeBytes(m_state->out, got);
        // When finishing, Z_STREAM_END alone ends the loop. Otherwise all input must be taken and
        // room left in the buffer, since a full buffer can mean that more output is waiting.
        if (flush == Z_FINISH ? code == Z_STREAM_END : (s.avail_out != 0 && s.avail_in == 0))
            return;
    }
}

void RawDeflateSink::add(ByteSpan piece)
{
    if (m_closed)
        throw std::logic_error("Cannot add to a closed sink");
    if (piece.empty())
        return;
    z_stream &s = m_state->stream;
    s.next_in = const_cast<Bytef *>(piece.data());
    s.avail_in = static_cast<uInt>(piece.size());
    // Returns with the whole piece consumed, so zlib does not go back to the caller's memory
    // later.
    pump(Z_NO_FLUSH);
}

void RawDeflateSink::close()
{
    if (m_closed)
        return;
    // Set before the final output, so a close() that fails while writing is not run again.
    m_closed = true;
    z_stream &s = m_state->stream;
    s.next_in = nullptr;
    s.avail_in = 0;
    pump(Z_FINISH);
}

// ---- pieces

std::int64_t feedInputInPieces(ByteInputBase &input, const std::function<void(ByteSpan)> &sink,
                               std::optional<std::int64_t> limit)
{
    std::int64_t added = 0;
    ByteList buffer;
    auto *memory = input.kind() == ByteInputBase::Kind::memory ? static_cast<ByteInput *>(&input) : nullptr;
    while (!limit || added < *limit) {
        // With a limit of 100000 the pieces are 65536 and then 34464 bytes, so nothing past the
        // limit is read.
        const std::int64_t size = limit ? std::min(kPiece, *limit - added) : kPiece;
        ByteSpan piece;
        if (memory != nullptr) {
            if (memory->length() <= 0)
                break;
            ByteInput part = memory->readBytes(size);
            piece = part.bytes();
        } else {
            // The buffer is allocated once, on the first read from an input that is not in memory.
            if (buffer.empty())
                buffer.resize(static_cast<std::size_t>(kPiece));
            const std::int64_t got = input.readInto(buffer.data(), size);
            if (got <= 0)
                break;
            piece = ByteSpan(buffer.data(), static_cast<std::size_t>(got));
        }
        if (piece.empty())
            break;
        sink(piece);
        added += static_cast<std::int64_t>(piece.size());
    }
    // Can be below the limit when the input ends early; the caller has to compare if that matters.
    return added;
}

void inflateInput(ByteInputBase &input, ByteOutputBase &output, std::optional<std::int64_t> maxOutputSize)
{
    limitOutputSize(output, maxOutputSize, [&](ByteOutputBase &limited) {
        guardedDecode("zlib", true, [&] {
            // Writes to the output that limitOutputSize hands in, not to the caller's directly, so
            // the size limit can apply.
            RawInflater inflater(limited);
            const std::int64_t n = input.length();
            feedInputInPieces(
                input, [&](ByteSpan piece) { inflater.add(piece); }, n);
            // Inside the guarded call, so a truncated stream is reported in the same way as a
            // damaged one.
            inflater.close();
            return true;
        });
    });
}

ByteOutput newInflateOutput(std::int64_t n)
{
    // The starting capacity guesses a ratio of 4 to 1, with at least 64 bytes: 1000 bytes of input
    // start with 4000. From 8192 bytes on, the default capacity is used.
    if (n >= 0 && n <= 15)
        return ByteOutput(64);
    if (n >= 16 && n <= 8191)
        return ByteOutput(4 * n);
    return ByteOutput();
}

ByteBlock inflateBytesUnsized(ByteSpan bytes)
{
    ByteOutput output = newInflateOutput(static_cast<std::int64_t>(bytes.size()));
    guardedDecode("zlib", true, [&] {
        RawInflater inflater(output);
        inflater.add(bytes);
        inflater.close();
        return true;
    });
    return trimToSize(output.outputBytes());
}

// Inflates a whole stream whose size is known into one buffer of that size, in
// one zlib call where the sizes fit its counters: no staging buffer, no growth, and
// zlib keeps no window copy of its own. More output than expected is refused.
ByteBlock inflateKnownSize(ByteSpan bytes, std::int64_t expected)
{
    // Checked outside guardedDecode, as this is a mistake in the argument and not in the data.
    if (expected < 0)
        throw std::invalid_argument("maxOutputSize: is negative (" + std::to_string(expected) + ")");
    // No deflate stream expands more than 1032 to 1, so a size claimed past that
    // reserves no more than the input can give.
    const std::int64_t possible = 1032 * static_cast<std::int64_t>(bytes.size()) + 1024;
    // For 100 bytes of input the bound is 1032 * 100 + 1024 = 104224, even if the claimed size is
    // a gigabyte.
    ByteOutput output(std::min(expected, possible));
    guardedDecode("zlib", true, [&] {
        z_stream s{};
        if (inflateInit2(&s, -15) != Z_OK)
            throw std::bad_alloc();
        // Releases zlib's state however the lambda is left, by return or by exception.
        struct End
        {
            z_stream &stream;
            ~End() { inflateEnd(&stream); }
        } end{s};
        const Byte *in = bytes.data();
        std::int64_t inLeft = static_cast<std::int64_t>(bytes.size());
        constexpr std::int64_t kMaxCall = 1 << 30; // zlib's counters are 32 bits wide
        for (;;) {
            if (s.avail_in == 0 && inLeft > 0) {
                s.next_in = const_cast<Bytef *>(in);
                s.avail_in = static_cast<uInt>(std::min(inLeft, kMaxCall));
                in += s.avail_in;
                inLeft -= s.avail_in;
            }
            const std::int64_t wanted = expected - output.length();
            // Runs when the first reservation was below the expected size. The buffer grows by its
            // present length, at least 64 KiB, but by no more than is still wanted.
            if (wanted > 0 && output.capacity() == output.length())
                output.spareRoom(std::min(wanted, std::max<std::int64_t>(output.length(), 65536)));
            const std::int64_t room = std::min({wanted, output.capacity() - output.length(), kMaxCall});
            Byte probe = 0;
            if (room > 0) {
                s.next_out = output.spareRoom(room);
                s.avail_out = static_cast<uInt>(room);
            } else {
                // The expected size is reached: one more byte means the stream is larger.
                s.next_out = &probe;
                s.avail_out = 1;
            }
            const uInt before = s.avail_out;
            const int code = inflate(&s, Z_NO_FLUSH);
            const std::int64_t got = before - s.avail_out;
            // A stream of exactly the expected size puts nothing into the probe and ends normally.
            if (room <= 0 && got > 0)
                throw OutputLimitException(outputLimitMessage(expected));
            output.commit(got);
            // The expected size is an upper bound here: a stream that ends sooner returns its
            // shorter output.
            if (code == Z_STREAM_END)
                return true;
            // zlib made no progress and there is no input left to offer, so the stream was cut
            // off. In other cases Z_BUF_ERROR just leads to another turn with fresh input or room.
            if (code == Z_BUF_ERROR && got == 0 && s.avail_in == 0 && inLeft == 0)
                throw FormatError("unexpected end of the compressed data");
            if (code != Z_OK && code != Z_BUF_ERROR)
                throw FormatError(zlibError(s, code));
        }
    });
    return output.outputBytes();
}

ByteBlock inflateBytes(ByteSpan bytes, std::optional<std::int64_t> expectedSize)
{
    if (!expectedSize)
        return inflateBytesUnsized(bytes);
    return inflateKnownSize(bytes, *expectedSize);
}

void deflateInto(ByteInputBase &input, ByteOutputBase &output, int level)
{
    RawDeflateSink sink(output, level);
    feedInputInPieces(input, [&](ByteSpan piece) { sink.add(piece); });
    // Writes what zlib still holds and the end marker, without which the result could not be
    // inflated completely.
    sink.close();
}

ByteBlock decodeDeflateContent(ByteInputBase &content, std::optional<std::int64_t> u)
{
    // The content's position is put back on each way out, exceptions included, so the same content
    // can be decoded again.
    const std::int64_t saved = content.position();
    struct Restore
    {
        ByteInputBase &input;
        std::int64_t position;
        ~Restore() { input.setPosition(position); }
    } restore{content, saved};
    const std::int64_t n = content.length();
    if (n > kStreamThreshold) {
        std::int64_t capacity = ByteOutput::defaultCapacity;
        if (u) {
            // The claimed size is a hint for the first reservation, bounded by what n bytes can
            // expand to and by the threshold.
            const std::int64_t c = std::min(*u, 1032 * n);
            if (c > 0)
                capacity = std::min(c, kStreamThreshold);
        }
        ByteOutput output(capacity);
        inflateInput(content, output, u);
        return output.outputBytes();
    }
    // Smaller content is taken as one block, which allows the direct path of inflateBytes when u
    // is given.
    const ByteBlock rest = content.restAsBytes();
    return trimToSize(inflateBytes(rest.span(), u));
}

} // namespace quorvel::archive
