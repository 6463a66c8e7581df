#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"

namespace quorvel::archive {

// The compressors of the zip writer's other methods, over the codec libraries.
// A build without a codec raises CodecException "zip: <method> entries cannot be
// written by this build".
void bzip2CompressInput(ByteInputBase &input, ByteOutput &output);
void xzCompress(ByteInputBase &input, ByteOutput &output);
void zstdCompress(ByteInputBase &input, ByteOutput &output, int level);

} // namespace quorvel::archive
