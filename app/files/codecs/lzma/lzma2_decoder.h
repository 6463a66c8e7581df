#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

class LzmaDecoder;

// What the chunk rules carry between chunks of one block's LZMA2 data, and the
// first failure met (kept; later ones change nothing).
struct Lzma2State
{
    bool needDictionaryReset = true;
    bool needProperties = true;
    std::optional<std::string> error;

    void record(std::string message)
    {
        if (!error)
            error = std::move(message);
    }
};

enum class Lzma2ChunkResult { endOfData, proceed, failure };

// Decodes one block's LZMA2 data from the input's position into the output.
// Gives false with the message recorded in `state`; the LZMA decoder's own
// errors and those of a cut stored chunk are thrown as CodecException.
bool decodeLzma2(LzmaDecoder &lzma, archive::ByteInputBase &input, archive::ByteOutputBase &output,
                 int64_t dictionarySize, Lzma2State &state);
Lzma2ChunkResult decodeLzma2Chunk(LzmaDecoder &lzma, archive::ByteInputBase &input, archive::ByteOutputBase &output,
                                  int64_t dictionarySize, Lzma2State &state);

// The block's LZMA2 data through its filter chain: straight into the output, or
// with the x86 branch filter after it (in place for an in-memory output, through
// a converting sink otherwise). On failure the output keeps only the converted
// part of the block.
bool decodeLzma2Block(LzmaDecoder &lzma, archive::ByteInputBase &input, archive::ByteOutputBase &output,
                      int64_t dictionarySize, bool hasX86, int64_t x86StartOffset, Lzma2State &state);

} // namespace quorvel::codecs
