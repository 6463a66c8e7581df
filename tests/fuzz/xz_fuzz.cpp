// libFuzzer entry: any bytes through the XZ decoder, under an output limit.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/xz/xz_decoder.h"

// The whole input is decoded with default options into memory, through a wrapper limited to 16 MiB
// (16 << 20); a codec exception is a normal end, while any other exception escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorvel;
    archive::ByteInput input{archive::ByteSpan(data, size)};
    archive::ByteOutput output;
    try {
        archive::limitOutputSize(output, int64_t(16) << 20, [&](archive::ByteOutputBase &limited) {
            codecs::decodeXz(codecs::XzDecoderOptions(), input, limited);
        });
    } catch (const archive::CodecException &) {
    }
    return 0;
}
