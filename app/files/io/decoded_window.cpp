/*
 * Decodes a stream on demand and lets it be read by absolute position while holding only a sliding
 * part of it. A read through WindowInput adds its own start to its position and asks the
 * DecodedWindow, whose ensureHeld pulls chunks from the ChunkDecryptingSource until the range is
 * held or the stream ends. Reads also move the window's last-read mark, and makeRoom may drop what
 * lies before it when a write needs space. Inputs over one window share that mark, so reading far
 * ahead through one can make earlier positions fail with CodecException for another.
 */
#include "app/files/io/decoded_window.h"

#include "app/files/io/codec_exception.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quorvel::archive {

// The chunk buffer gets at least one byte: a read into an empty buffer would give 0, which
// pullNextChunk takes for the end of the raw input.
ChunkDecryptingSource::ChunkDecryptingSource(std::shared_ptr<ByteInputBase> raw, ChunkStep chunkStep,
                                             FinishStep finishStep, std::int64_t chunkSize)
    : m_raw(std::move(raw))
    , m_chunkStep(std::move(chunkStep))
    , m_finishStep(std::move(finishStep))
    , m_chunk(static_cast<std::size_t>(std::max<std::int64_t>(chunkSize, 1)))
{}

DecodedWindow::DecodedWindow(std::shared_ptr<ChunkDecryptingSource> source)
    : m_source(std::move(source))
    , m_buffer(static_cast<std::size_t>(initialSize))
{}

void DecodedWindow::ensureHeld(std::int64_t position, std::int64_t n)
{
    if (position < m_start)
        throw CodecException("Position " + std::to_string(position) +
                             " of the decoded data has already been read past, only the last " +
                             std::to_string(m_held) + " bytes from " + std::to_string(m_start) + " are still held");
    // Set before producing, since the writes below may call makeRoom, which drops bytes before
    // this mark. The bytes from position on must survive that.
    m_lastRead = position;
    while (!m_ended && m_start + m_held < position + n) {
        if (!pullNextChunk())
            m_ended = true;
    }
}

// Gives false once there is nothing more to pull, which includes the call that has just appended
// the last chunk. The caller must therefore look at what is held, not take false to mean that no
// bytes came.
bool DecodedWindow::pullNextChunk()
{
    ChunkDecryptingSource *source = m_source.get();
    if (source == nullptr || source->m_finished)
        return false;
    const std::int64_t got =
        source->m_raw->readInto(source->m_chunk.data(), static_cast<std::int64_t>(source->m_chunk.size()));
    if (got > 0) {
        std::span<Byte> chunk(source->m_chunk.data(), static_cast<std::size_t>(got));
        if (source->m_chunkStep)
            source->m_chunkStep(chunk);
        writeBytes(chunk.data(), got);
        // Asking now, instead of waiting for an empty read, runs the finish step in the same call
        // that delivers the last bytes.
        if (!source->m_raw->isAtEnd())
            return true;
    }
    // Marked before the finish step runs, so a step that throws is not run again by a later read.
    source->m_finished = true;
    if (source->m_finishStep)
        source->m_finishStep();
    return false;
}

std::int64_t DecodedWindow::remainingFrom(std::int64_t position)
{
    // A length no stream reaches, so the loop in ensureHeld stops only at the end. Everything from
    // position on is then held in memory.
    ensureHeld(position, std::int64_t(1) << 50);
    return std::max<std::int64_t>(m_start + m_held - position, 0);
}

bool DecodedWindow::atEndFrom(std::int64_t position)
{
    ensureHeld(position, 1);
    return position >= m_start + m_held;
}

std::int64_t DecodedWindow::readAt(std::int64_t position, Byte *dest, std::int64_t n)
{
    if (n <= 0)
        return 0;
    ensureHeld(position, n);
    // Negative when position lies past the end, for example after an unbounded skip; the check
    // below turns that into 0.
    n = std::min(n, m_start + m_held - position);
    if (n <= 0)
        return 0;
    std::memcpy(dest, m_buffer.data() + (position - m_start), static_cast<std::size_t>(n));
    return n;
}

ByteList DecodedWindow::bytesAt(std::int64_t position, std::int64_t n)
{
    ensureHeld(position, std::max<std::int64_t>(n, 0));
    n = std::min(n, m_start + m_held - position);
    if (n <= 0)
        return {};
    const auto from = m_buffer.begin() + (position - m_start);
    return ByteList(from, from + n);
}

ByteList DecodedWindow::bytesFromPosition(std::int64_t position)
{
    return bytesAt(position, remainingFrom(position));
}

// A 0 may be a real byte or the end, so callers tell them apart with atEndFrom first, as
// WindowInput::readByte does through isAtEnd.
Byte DecodedWindow::byteAt(std::int64_t position)
{
    ensureHeld(position, 1);
    if (position >= m_start + m_held)
        return 0;
    return m_buffer[static_cast<std::size_t>(position - m_start)];
}

void DecodedWindow::release()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    // The start moves up by what was held, so length() keeps its value and dropped positions raise
    // the exception instead of reading an empty buffer.
    m_start += m_held;
    m_held = 0;
    m_ended = true;
}

// Makes space for n more bytes, dropping already read ones before growing. With 65536 held from 0,
// the last read at 50000 and 16384 to add, 50000 bytes go and 15536 stay, so the buffer need not
// grow. With the last read at 0 nothing can go and it doubles to 131072.
void DecodedWindow::makeRoom(std::int64_t n)
{
    if (bufferSize() >= m_held + n)
        return;
    // The mark can lie past the held part after a skip, or before it after release(), hence the
    // clamp.
    const std::int64_t keptFrom = std::clamp(m_lastRead, m_start, m_start + m_held);
    const std::int64_t drop = keptFrom - m_start;
    if (drop > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + drop, static_cast<std::size_t>(m_held - drop));
        m_held -= drop;
        m_start += drop;
    }
    if (bufferSize() < m_held + n)
        m_buffer.resize(static_cast<std::size_t>(std::max(2 * bufferSize(), m_held + n)));
}

void DecodedWindow::writeByte(Byte value)
{
    makeRoom(1);
    m_buffer[static_cast<std::size_t>(m_held++)] = value;
}

void DecodedWindow::writeBytes(const Byte *data, std::int64_t n)
{
    if (n <= 0)
        return;
    makeRoom(n);
    std::memcpy(m_buffer.data() + m_held, data, static_cast<std::size_t>(n));
    m_held += n;
}

void DecodedWindow::writeInput(ByteInputBase &input)
{
    if (input.kind() == ByteInputBase::Kind::window) {
        // A WindowInput gives an owned copy here, so the bytes stay valid while makeRoom moves or
        // resizes this buffer, even if the input reads this same window.
        const ByteBlock rest = input.restAsBytes();
        writeBytes(rest.span());
        return;
    }
    ByteOutputBase::writeInput(input);
}

// The view points into the buffer: a later write, or a read that produces more, may move the bytes
// under it.
ByteSpan DecodedWindow::writtenView(std::int64_t from, std::int64_t to) const
{
    if (from < m_start || to < from || to > m_start + m_held)
        throw std::out_of_range("writtenView: range " + std::to_string(from) + ".." + std::to_string(to) +
                                " is not held (held " + std::to_string(m_start) + ".." +
                                std::to_string(m_start + m_held) + ")");
    return ByteSpan(m_buffer.data() + (from - m_start), static_cast<std::size_t>(to - from));
}

ByteList DecodedWindow::readBackRange(std::int64_t start, std::optional<std::int64_t> end) const
{
    const std::int64_t total = m_start + m_held;
    // Negative bounds count back from the end of what was produced so far: with 100 bytes, -10 to
    // -4 is 90 to 96.
    if (start < 0)
        start += total;
    std::int64_t stop = end ? *end : total;
    if (stop < 0)
        stop += total;
    if (start < m_start)
        throw CodecException("Position " + std::to_string(start) + " of the decoded data is no longer held");
    // Never more than was decoded, never a reversed range.
    stop = std::clamp(stop, start, total);
    if (start >= stop)
        return {};
    const auto from = m_buffer.begin() + (start - m_start);
    return ByteList(from, from + (stop - start));
}

// ---- WindowInput

std::int64_t WindowInput::length()
{
    // Counts up to the limit without asking the window, so it can exceed what the stream really
    // has left.
    if (m_limit)
        return std::max<std::int64_t>(*m_limit - m_position, 0);
    return m_window->remainingFrom(m_start + m_position);
}

bool WindowInput::isAtEnd()
{
    if (m_limit && m_position >= *m_limit)
        return true;
    return m_window->atEndFrom(m_start + m_position);
}

Byte WindowInput::readByte()
{
    if (isAtEnd())
        return 0;
    const Byte b = m_window->byteAt(m_start + m_position);
    ++m_position;
    return b;
}

std::int64_t WindowInput::readInto(Byte *dest, std::int64_t n)
{
    if (n < 1)
        return 0;
    if (m_limit)
        n = std::max<std::int64_t>(std::min(n, *m_limit - m_position), 0);
    if (n == 0)
        return 0;
    const std::int64_t got = m_window->readAt(m_start + m_position, dest, n);
    m_position += got;
    return got;
}

ByteBlock WindowInput::restAsBytes()
{
    if (m_limit)
        return ByteBlock::owned(
            m_window->bytesAt(m_start + m_position, std::max<std::int64_t>(*m_limit - m_position, 0)));
    return ByteBlock::owned(m_window->bytesFromPosition(m_start + m_position));
}

// Here start counts from this input's start, not from its current position. A limit of 100 sliced
// at 30 leaves 70, so a length of 80 becomes 70 while 20 stays 20.
WindowInput WindowInput::slice(std::int64_t start, std::optional<std::int64_t> length) const
{
    std::optional<std::int64_t> limit = length;
    if (m_limit) {
        limit = std::max<std::int64_t>(*m_limit - start, 0);
        if (length && *length < *limit)
            limit = length;
    }
    return WindowInput(m_window, m_start + start, limit);
}

void WindowInput::close()
{
    // Slices and limited inputs leave the window alone, because other inputs may still be reading
    // it.
    if (m_start == 0 && !m_limit)
        m_window->release();
}

WindowInput newWindowInput(std::shared_ptr<ChunkDecryptingSource> source)
{
    return WindowInput(std::make_shared<DecodedWindow>(std::move(source)));
}

WindowInput windowInputSlice(const WindowInput &input, std::int64_t start, std::optional<std::int64_t> length)
{
    return input.slice(start, length);
}

void closeWindowInput(WindowInput &input)
{
    input.close();
}

} // namespace quorvel::archive
