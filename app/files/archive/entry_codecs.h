#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/archive/zip_entry.h"

#include <optional>

namespace quorvel::archive {

// The decoders of the other zip methods, over the codec libraries. Each leaves
// the content's position where it was. A build without a codec raises
// CodecException "zip: <method> entries cannot be read by this build".

// bzip2: raises "Invalid bzip2 data for <name>" when the stream does not decode.
void decodeBzip2Entry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output,
                      std::optional<std::int64_t> maxOutputSize);
void decodeLzmaEntry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output);
// XZ and Zstandard entries; adds no output limit of its own.
void decodeXzOrZstdEntry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output);

} // namespace quorvel::archive
