/*
 * Decodes bzip2, LZMA, XZ and Zstandard zip entries by handing content and output to the matching
 * codec. The bzip2 and the XZ/Zstandard paths hold a guard that puts the content's position back,
 * also when the decoder throws. The LZMA path passes the entry's name and declared size along
 * instead.
 */
#include "app/files/archive/entry_codecs.h"

#include "app/files/io/codec_exception.h"

#include "app/files/codecs/lzma/lzma_zip_entry.h"
#include "app/files/codecs/xz/xz_decoder.h"
#include "app/files/codecs/zstd/zstd_decoder.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"

namespace quorvel::archive {
namespace {

struct Restore
{
    ByteInputBase &input;
    std::int64_t position;
    ~Restore() { input.setPosition(position); }
};

} // namespace

void decodeBzip2Entry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output,
                      std::optional<std::int64_t> maxOutputSize)
{
    Restore restore{content, content.position()};
    codecs::Bzip2Decoder decoder;
    // This decoder reports bad data through its return value, which is turned into an exception
    // naming the entry.
    if (!codecs::decodeBzip2(decoder, content, output, maxOutputSize))
        throw CodecException("Invalid bzip2 data for " + entry.name);
}

void decodeLzmaEntry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output)
{
    codecs::decodeZipLzmaEntry(content, entry.name, entry.uncompressedSize, output);
}

void decodeXzOrZstdEntry(const ZipReadEntry &entry, ByteInputBase &content, ByteOutputBase &output)
{
    Restore restore{content, content.position()};
    if (entry.compression == CompressionType::zstd) {
        codecs::ZstdDecoderSettings settings;
        // Sets the window limit to 128 MiB (2^27 bytes).
        settings.maximumWindowSize = 134217728;
        codecs::runZstdDecoding(settings, content, output);
        return;
    }
    codecs::decodeXz(codecs::XzDecoderOptions(), content, output);
}

} // namespace quorvel::archive
