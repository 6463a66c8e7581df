#include "app/files/codecs/lzma/lzma_file.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/lzma/lzma_decoder.h"

#include <algorithm>

namespace quorvel::codecs {

namespace {

constexpr uint64_t kUnknownSize = ~uint64_t(0);
// Stands for "up to the end marker"; the decoder caps it to what its window
// positions can hold.
constexpr int64_t kUpToEndMarker = int64_t(1) << 62;

} // namespace

void decodeLzmaFile(archive::ByteInputBase &input, archive::ByteOutputBase &output)
{
    uint8_t header[13];
    if (input.readInto(header, 13) < 13)
        throw archive::CodecException("Invalid LZMA data: the header is truncated");
    int properties = header[0];
    if (properties >= 9 * 5 * 5)
        throw archive::CodecException("Invalid LZMA properties");
    const int lc = properties % 9;
    properties /= 9;
    const int lp = properties % 5;
    const int pb = properties / 5;
    uint32_t dictionary = 0;
    for (int i = 0; i < 4; ++i)
        dictionary |= uint32_t(header[1 + i]) << (8 * i);
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i)
        size |= uint64_t(header[5 + i]) << (8 * i);

    LzmaDecoder decoder;
    decoder.reset(lc, lp, pb, true);
    decoder.setDictionarySize(std::max<int64_t>(dictionary, 4096));
    decoder.setSizeEndsStream(true);
    // Read as signed, a size of 2^63 or more is negative and refused by the decoder.
    const int64_t before = output.length();
    decoder.decode(input, size == kUnknownSize ? kUpToEndMarker : static_cast<int64_t>(size), output);
    // An end marker before the declared size ends the stream short: damaged, as xz holds.
    if (size != kUnknownSize && output.length() - before != static_cast<int64_t>(size))
        throw archive::CodecException("LZMA data is truncated or corrupt");
}

} // namespace quorvel::codecs
