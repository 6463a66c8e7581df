#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"

#include <optional>

namespace quorvel::codecs {

// Compresses the rest of the input into one Zstandard frame (content size in the
// header, no checksum) appended to the output. Level none means 3.
void zstdCompress(archive::ByteInputBase &input, archive::ByteOutput &output, std::optional<int> level = std::nullopt);

} // namespace quorvel::codecs
