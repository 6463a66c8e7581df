#include "app/files/archive/entry_encoders.h"

#include "app/files/archive/codec_exception.h"

#if QUORVEL_ARCHIVE_HAVE_BZIP2
#include "app/files/codecs/bzip2/bzip2_encoder.h"
#endif
#if QUORVEL_ARCHIVE_HAVE_ZSTD
#include "app/files/codecs/zstd/zstd_frame_writer.h"
#endif
#if QUORVEL_ARCHIVE_HAVE_XZ && __has_include("app/files/codecs/xz/xz_writer.h")
#include "app/files/codecs/xz/xz_writer.h"
#define QUORVEL_ARCHIVE_HAVE_XZ_WRITER 1
#endif

#include <string>

namespace quorvel::archive {
namespace {

[[maybe_unused]] [[noreturn]] void notInThisBuild(const char *method)
{
    throw CodecException(std::string("zip: ") + method + " entries cannot be written by this build");
}

} // namespace

void bzip2CompressInput(ByteInputBase &input, ByteOutput &output)
{
#if QUORVEL_ARCHIVE_HAVE_BZIP2
    codecs::bzip2CompressInput(input, output);
#else
    (void)input, (void)output;
    notInThisBuild("bzip2");
#endif
}

void xzCompress(ByteInputBase &input, ByteOutput &output)
{
#if QUORVEL_ARCHIVE_HAVE_XZ_WRITER
    codecs::xzCompress(input, output);
#else
    (void)input, (void)output;
    notInThisBuild("XZ");
#endif
}

void zstdCompress(ByteInputBase &input, ByteOutput &output, int level)
{
#if QUORVEL_ARCHIVE_HAVE_ZSTD
    zstd::zstdCompress(input, output, level);
#else
    (void)input, (void)output, (void)level;
    notInThisBuild("Zstandard");
#endif
}

} // namespace quorvel::archive
