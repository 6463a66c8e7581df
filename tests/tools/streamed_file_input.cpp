/*
 * Serves a file's bytes through one buffer, with a logical position kept apart from the C file's
 * own. Moving the position touches no file; the next read calls load(), which refills the buffer
 * if the position lies outside it. readByte() and restAsBytes() both go through readInto(), so
 * they share that path.
 */
#include "tests/tools/streamed_file_input.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

using namespace quorvel::archive;

StreamedFileInput::StreamedFileInput(const std::string &path)
    : m_path(path)
    , m_buffer(static_cast<std::size_t>(bufferSize))
{
    m_file = std::fopen(path.c_str(), "rb");
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (m_file == nullptr || error) {
        // The destructor does not run when a constructor throws, so an opened file is closed here.
        if (m_file != nullptr)
            std::fclose(m_file);
        throw std::runtime_error("cannot read " + path);
    }
    m_size = static_cast<std::int64_t>(size);
}

StreamedFileInput::~StreamedFileInput()
{
    std::fclose(m_file);
}

void StreamedFileInput::load()
{
    if (m_position >= m_bufferStart && m_position < m_bufferStart + m_bufferFill)
        return;
    // The file only moves when the read is not where the last one ended.
    if (m_position != m_bufferStart + m_bufferFill && std::fseek(m_file, long(m_position), SEEK_SET) != 0)
        throw std::runtime_error("cannot read " + m_path);
    m_bufferStart = m_position;
    m_bufferFill = static_cast<std::int64_t>(std::fread(m_buffer.data(), 1, m_buffer.size(), m_file));
    if (std::ferror(m_file) != 0)
        throw std::runtime_error("cannot read " + m_path);
}

Byte StreamedFileInput::readByte()
{
    Byte value = 0;
    if (readInto(&value, 1) == 1)
        return value;
    // A zero byte in the file reads the same; isAtEnd() tells the two apart.
    return 0;
}

std::int64_t StreamedFileInput::readInto(Byte *dest, std::int64_t n)
{
    n = std::min(n, length());
    std::int64_t copied = 0;
    while (copied < n) {
        load();
        const std::int64_t at = m_position - m_bufferStart;
        // With a full buffer from 0 and the position at 1048570, a 10-byte read copies 6 bytes,
        // reloads, then copies 4.
        const std::int64_t piece = std::min(n - copied, m_bufferFill - at);
        if (piece <= 0)
            break; // the file got shorter while it was read
        std::memcpy(dest + copied, m_buffer.data() + at, static_cast<std::size_t>(piece));
        copied += piece;
        m_position += piece;
    }
    return copied;
}

void StreamedFileInput::skipBytes(std::int64_t n)
{
    m_position = std::clamp(m_position + n, std::int64_t(0), m_size);
}

ByteBlock StreamedFileInput::restAsBytes()
{
    const std::int64_t saved = m_position;
    ByteList rest(static_cast<std::size_t>(length()));
    // Cuts the list to the bytes that really came.
    rest.resize(static_cast<std::size_t>(readInto(rest.data(), static_cast<std::int64_t>(rest.size()))));
    m_position = saved;
    return ByteBlock::owned(std::move(rest));
}
