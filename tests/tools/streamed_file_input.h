#pragma once

#include "app/files/io/byte_input.h"

#include <cstdio>
#include <string>

// A file read in order through one buffer of fixed size, so that a decoder that reads
// its input as a stream holds no more of the file than that buffer. Seeks back into
// the buffer are free; any other seek reloads it from the file.
class StreamedFileInput final : public quorvel::archive::ByteInputBase
{
public:
    static constexpr std::int64_t bufferSize = 1 << 20;

    // Throws std::runtime_error "cannot read PATH" when the file does not open.
    explicit StreamedFileInput(const std::string &path);
    ~StreamedFileInput() override;
    StreamedFileInput(const StreamedFileInput &) = delete;
    StreamedFileInput &operator=(const StreamedFileInput &) = delete;

    // Not bytes in memory: decoders take their stream path, as for a decoded window.
    Kind kind() const override { return Kind::window; }
    std::int64_t position() const override { return m_position; }
    void setPosition(std::int64_t position) override { m_position = position; }
    std::int64_t length() override { return m_position < m_size ? m_size - m_position : 0; }
    bool isAtEnd() override { return m_position >= m_size; }
    // 0 at the end, without moving.
    quorvel::archive::Byte readByte() override;
    std::int64_t readInto(quorvel::archive::Byte *dest, std::int64_t n) override;
    using ByteInputBase::readInto;
    // Kept within 0..size.
    void skipBytes(std::int64_t n) override;
    // A copy of the rest of the file.
    quorvel::archive::ByteBlock restAsBytes() override;

private:
    // Makes the buffer start at the position (keeps it when it holds the position).
    void load();

    std::string m_path;
    std::FILE *m_file = nullptr;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    quorvel::archive::ByteList m_buffer;
    std::int64_t m_bufferStart = 0;
    std::int64_t m_bufferFill = 0;
};
