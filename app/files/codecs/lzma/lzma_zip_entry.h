#pragma once

#include <cstdint>
#include <string>

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

// Decodes the content of a zip entry of the LZMA method: two version bytes, a
// two-byte properties size, the properties (lc/lp/pb byte and dictionary size),
// then the range-coded data, up to the entry's uncompressed size. The input
// stands at the first byte of the entry's data and is put back there afterwards,
// also after a failure. Throws CodecException ("Invalid LZMA properties for
// <name>", the decoder's own messages, "Invalid LZMA data for <name>: <error>").
void decodeZipLzmaEntry(archive::ByteInputBase &input, const std::string &name, int64_t uncompressedSize,
                        archive::ByteOutputBase &output);

} // namespace quorvel::codecs
