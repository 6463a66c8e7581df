/*
 * Forwards bzip2, XZ and Zstandard compression to the codec functions of the same names; the
 * codecs:: qualifier matters, since an unqualified call would find the forwarding function itself
 * and recurse.
 */
#include "app/files/archive/entry_encoders.h"

#include "app/files/io/codec_exception.h"

#include "app/files/codecs/bzip2/bzip2_encoder.h"
#include "app/files/codecs/zstd/zstd_frame_writer.h"
#include "app/files/codecs/xz/xz_writer.h"

namespace quorvel::archive {
void bzip2CompressInput(ByteInputBase &input, ByteOutput &output)
{
    codecs::bzip2CompressInput(input, output);
}

void xzCompress(ByteInputBase &input, ByteOutput &output)
{
    codecs::xzCompress(input, output);
}

void zstdCompress(ByteInputBase &input, ByteOutput &output, int level)
{
    codecs::zstdCompress(input, output, level);
}

} // namespace quorvel::archive
