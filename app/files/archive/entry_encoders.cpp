#include "app/files/archive/entry_encoders.h"

#include "app/files/archive/codec_exception.h"

#include <string>

namespace quorvel::archive {
namespace {

[[noreturn]] void notInThisBuild(const char *method)
{
    throw CodecException(std::string("zip: ") + method + " entries cannot be written by this build");
}

} // namespace

void bzip2CompressInput(ByteInputBase &, ByteOutputBase &)
{
    notInThisBuild("bzip2");
}

void xzCompress(ByteInputBase &, ByteOutputBase &)
{
    notInThisBuild("XZ");
}

void zstdCompress(ByteInputBase &, ByteOutputBase &, int)
{
    notInThisBuild("Zstandard");
}

} // namespace quorvel::archive
