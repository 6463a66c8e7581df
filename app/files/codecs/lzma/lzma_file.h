#pragma once

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

// Decodes the .lzma file form from the input's position: a properties byte, a
// 32-bit dictionary size and a 64-bit uncompressed size (all ones: unknown, the
// stream then ends with an end marker), then the LZMA stream. The size must be
// the stream's: a size of 2^63 or more, one that ends before the data does, or
// one the data ends before (an early end marker, cut input) raises
// CodecException as damaged data does.
void decodeLzmaFile(archive::ByteInputBase &input, archive::ByteOutputBase &output);

} // namespace quorvel::codecs
