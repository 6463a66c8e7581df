#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

// State of one bzip2 decoding: the block buffer is made on first use and kept
// for every block and stream of the decoding.
class Bzip2Decoder
{
public:
    // Decodes every bzip2 stream that starts at the input's position (streams
    // back to back go into the same output; bytes after the last stream that do
    // not begin like a stream are left unread). Gives false for data that do not
    // decode, block and stream CRCs included.
    bool decodeStreams(archive::ByteInputBase &input, archive::ByteOutputBase &output);

    // The block buffer's current size in entries (for tests of its growth).
    size_t blockBufferSize() const { return m_tt.size(); }

private:
    std::vector<uint32_t> m_tt;
};

// Decodes bzip2 data under the codec guard (damaged data give false, never an
// exception of their own) and, when maxOutputSize is given, under that output
// limit (OutputLimitException "The decoded data is larger than the <n> bytes
// allowed").
bool decodeBzip2(Bzip2Decoder &decoder, archive::ByteInputBase &input, archive::ByteOutputBase &output,
                 std::optional<int64_t> maxOutputSize = std::nullopt);

} // namespace quorvel::codecs
