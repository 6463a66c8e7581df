#include "app/files/archive/entry_codecs.h"

#include "app/files/archive/codec_exception.h"

#if QUORVEL_ARCHIVE_HAVE_LZMA
#include "app/files/codecs/lzma/lzma_zip_entry.h"
#endif
#if QUORVEL_ARCHIVE_HAVE_XZ
#include "app/files/codecs/xz/xz_decoder.h"
#endif
#if QUORVEL_ARCHIVE_HAVE_ZSTD
#include "app/files/codecs/zstd/zstd_decoder.h"
#endif
#if QUORVEL_ARCHIVE_HAVE_BZIP2
#include "app/files/codecs/bzip2/bzip2_decoder.h"
#endif

namespace quorvel::archive {
namespace {

struct Restore
{
    ByteInputBase &input;
    std::int64_t position;
    ~Restore() { input.setPosition(position); }
};

[[maybe_unused]] [[noreturn]] void notInThisBuild(const char *method)
{
    throw CodecException(std::string("zip: ") + method + " entries cannot be read by this build");
}

} // namespace

void decodeBzip2Entry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output,
                      std::optional<std::int64_t> maxOutputSize)
{
#if QUORVEL_ARCHIVE_HAVE_BZIP2
    Restore restore{content, content.position()};
    codecs::Bzip2Decoder decoder;
    if (!codecs::decodeBzip2(decoder, content, output, maxOutputSize))
        throw CodecException("Invalid bzip2 data for " + entry.name);
#else
    (void)entry, (void)content, (void)output, (void)maxOutputSize;
    notInThisBuild("bzip2");
#endif
}

void decodeLzmaEntry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output)
{
#if QUORVEL_ARCHIVE_HAVE_LZMA
    codecs::decodeZipLzmaEntry(content, entry.name, entry.uncompressedSize, output);
#else
    (void)entry, (void)content, (void)output;
    notInThisBuild("LZMA");
#endif
}

void decodeXzOrZstdEntry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output)
{
    Restore restore{content, content.position()};
    if (entry.compression == CompressionType::zstd) {
#if QUORVEL_ARCHIVE_HAVE_ZSTD
        zstd::ZstdDecoderSettings settings;
        settings.maximumWindowSize = 134217728;
        zstd::runZstdDecoding(settings, content, output);
#else
        (void)output;
        notInThisBuild("Zstandard");
#endif
        return;
    }
#if QUORVEL_ARCHIVE_HAVE_XZ
    codecs::decodeXz(codecs::XzDecoderOptions(), content, output);
#else
    (void)output;
    notInThisBuild("XZ");
#endif
}

} // namespace quorvel::archive
