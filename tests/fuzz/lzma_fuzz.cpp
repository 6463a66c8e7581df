// libFuzzer entry: the first byte picks an LZMA zip entry or raw LZMA2 data
// (with or without the x86 filter, into memory or through a limited output);
// the rest goes to that decoder.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/lzma/lzma2_decoder.h"
#include "app/files/codecs/lzma/lzma_decoder.h"
#include "app/files/codecs/lzma/lzma_zip_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorvel;
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    const int64_t declared = int64_t(data[1]) << 12 | int64_t(data[2]) << 4;
    archive::ByteInput input{archive::ByteSpan(data + 3, size - 3)};
    archive::ByteOutput output;
    const bool hasX86 = (mode & 4) != 0;
    try {
        if (mode % 3 == 0) {
            archive::limitOutputSize(output, int64_t(16) << 20, [&](archive::ByteOutputBase &limited) {
                codecs::decodeZipLzmaEntry(input, "fuzz", declared, limited);
            });
        } else if (mode % 3 == 1 && size <= 64) {
            // Straight into memory (the in-place filter route); a short input
            // bounds the output to a few chunks.
            codecs::LzmaDecoder lzma;
            codecs::Lzma2State state;
            codecs::decodeLzma2Block(lzma, input, output, int64_t(1) << 20, hasX86, 0, state);
        } else {
            archive::limitOutputSize(output, int64_t(16) << 20, [&](archive::ByteOutputBase &limited) {
                codecs::LzmaDecoder lzma;
                codecs::Lzma2State state;
                lzma.setWindowLimit((int64_t(1) << 20) + (int64_t(1) << 18) + 2097168);
                codecs::decodeLzma2Block(lzma, input, limited, int64_t(1) << 20, hasX86, 0x1000, state);
            });
        }
    } catch (const archive::CodecException &) {
    }
    return 0;
}
