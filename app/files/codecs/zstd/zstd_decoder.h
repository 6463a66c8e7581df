#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/codecs/zstd/zstd_window.h"

#include <cstdint>
#include <optional>

namespace quorvel::codecs {

struct ZstdDecoderSettings
{
    int64_t maximumWindowSize = 134217728;
};

struct ZstdFrameHeader
{
    int headerLength = 0;
    uint64_t windowSize = 0;
    std::optional<uint64_t> contentSize;
    uint32_t dictionaryId = 0;
    bool checksumFlag = false;
};

// Parses a frame header from bytes that start with the magic number.
// Windows above maximumWindowSize are refused with OutputLimitException.
ZstdFrameHeader readZstdFrameHeader(const uint8_t *bytes, int available, int64_t maximumWindowSize = 134217728);

// Decodes every frame of the rest of the input into the sink; skippable frames are
// passed over. Raises the Zstandard exceptions on malformed data.
void decodeZstdFrames(archive::ByteInputBase &input, ZstdSink &sink,
                      const ZstdDecoderSettings &settings = ZstdDecoderSettings{});

} // namespace quorvel::codecs

namespace quorvel::archive {
class ByteOutputBase;
}

namespace quorvel::codecs {

// Decodes a Zstandard stream into an output under the "zstd" codec guard: the
// Zstandard exceptions, codec and output-limit failures pass unchanged, other
// format, range and type errors become "Invalid zstd data: <error>".
void runZstdDecoding(const ZstdDecoderSettings &settings, archive::ByteInputBase &input, archive::ByteOutputBase &sink);

} // namespace quorvel::codecs
