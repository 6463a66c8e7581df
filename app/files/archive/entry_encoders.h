#pragma once

#include "app/files/archive/byte_input.h"
#include "app/files/archive/byte_output.h"

namespace quorvel::archive {

// The compressors of the zip writer's other methods, over the codec libraries.
// A build without a codec raises CodecException "zip: <method> entries cannot be
// written by this build".
void bzip2CompressInput(ByteInputBase &input, ByteOutputBase &output);
void xzCompress(ByteInputBase &input, ByteOutputBase &output);
void zstdCompress(ByteInputBase &input, ByteOutputBase &output, int level);

} // namespace quorvel::archive
