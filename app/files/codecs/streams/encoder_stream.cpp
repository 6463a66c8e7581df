/*
 * Buffers added input and hands it to a codec's process and finish steps through one wrapper that
 * records failures. Input that arrives while nothing is unread is coded straight from the caller's
 * list, and just the leftover is copied into m_own; otherwise new bytes join the leftover there.
 * m_current, m_read and m_end describe the unread range in whichever list is active.
 */
#include "app/files/codecs/streams/encoder_stream.h"

#include "app/files/io/codec_exception.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quorvel::codecs {

EncoderStream::EncoderStream(archive::ByteListSink &output) : m_sink(&output) {}

EncoderStream::~EncoderStream() = default;

archive::BufferedByteSink &EncoderStream::output()
{
    if (!m_buffered)
        m_buffered = std::make_unique<archive::BufferedByteSink>(*m_sink);
    return *m_buffered;
}

// Neither advances nor checks n, so the caller must stay within unread() and then call
// consumeEncoderInput with the amount used.
const archive::Byte *EncoderStream::takeEncoderInput(std::int64_t n) const
{
    (void)n;
    return m_current + m_read;
}

void EncoderStream::consumeEncoderInput(std::int64_t n)
{
    m_read += n;
    m_consumed += n;
}

void EncoderStream::runEncoderStep(void (EncoderStream::*step)())
{
    try {
        (this->*step)();
    } catch (...) {
        // The first failure is kept and the input dropped, so later adds raise the same error
        // instead of coding on from a half-finished step.
        if (!m_error)
            m_error = archive::toCodecException(std::current_exception());
        m_callerList.clear();
        m_own.clear();
        m_own.shrink_to_fit();
        m_current = nullptr;
        m_read = m_end = 0;
        std::rethrow_exception(m_error);
    }
}

void EncoderStream::appendEncoderInput(const archive::ByteList &bytes)
{
    const std::int64_t left = unread();
    const std::int64_t added = std::int64_t(bytes.size());
    // Appends in place only if the tail has room and less has been read than is left; otherwise
    // the unread part moves to the front.
    if (m_current == m_own.data() && std::int64_t(m_own.size()) - m_end >= added && m_read < left) {
        std::memcpy(m_own.data() + m_end, bytes.data(), size_t(added));
        m_end += added;
        return;
    }
    std::int64_t capacity = std::int64_t(m_own.size());
    // Growth keeps the leftover within half the buffer: with a capacity of 65536 and 40000 bytes
    // left, adding 30000 moves to 131072.
    if (capacity < left + added || capacity / 2 < left) {
        capacity = capacity > 0 ? capacity : 65536;
        if (capacity / 2 < left)
            capacity *= 2;
        while (capacity < left + added)
            capacity *= 2;
        archive::ByteList fresh(static_cast<size_t>(capacity));
        std::memcpy(fresh.data(), m_current + m_read, size_t(left));
        m_own.swap(fresh);
    } else {
        std::memmove(m_own.data(), m_current + m_read, size_t(left));
    }
    std::memcpy(m_own.data() + left, bytes.data(), size_t(added));
    m_current = m_own.data();
    m_read = 0;
    m_end = left + added;
    m_callerList.clear();
}

void EncoderStream::keepEncoderInput()
{
    if (m_current != m_callerList.data())
        return;
    const std::int64_t left = unread();
    // The old content of m_own may be overwritten, because add comes this way only when nothing
    // was unread.
    if (std::int64_t(m_own.size()) < left) {
        std::int64_t capacity = m_own.empty() ? 65536 : std::int64_t(m_own.size());
        while (capacity < left)
            capacity *= 2;
        m_own.assign(size_t(capacity), 0);
    }
    if (left > 0)
        std::memcpy(m_own.data(), m_current + m_read, size_t(left));
    m_current = m_own.data();
    m_read = 0;
    m_end = left;
    archive::ByteList().swap(m_callerList);
}

void EncoderStream::add(archive::ByteList bytes)
{
    if (m_closed)
        throw std::logic_error("Cannot add to a closed sink");
    if (m_error)
        std::rethrow_exception(m_error);
    if (bytes.empty())
        return;
    if (unread() > 0) {
        appendEncoderInput(bytes);
        runEncoderStep(&EncoderStream::process);
        return;
    }
    m_callerList = std::move(bytes);
    m_current = m_callerList.data();
    m_read = 0;
    m_end = std::int64_t(m_callerList.size());
    try {
        runEncoderStep(&EncoderStream::process);
    } catch (...) {
        keepEncoderInput();
        throw;
    }
    keepEncoderInput();
}

void EncoderStream::close()
{
    if (m_closed)
        return;
    // Set before the steps run, so a repeated close returns early even if this one throws. The
    // sink is closed only after both steps succeed.
    m_closed = true;
    if (m_error)
        std::rethrow_exception(m_error);
    runEncoderStep(&EncoderStream::process);
    runEncoderStep(&EncoderStream::finish);
    m_sink->close();
}

} // namespace quorvel::codecs
