// libFuzzer entry: any bytes through the bzip2 decoder, under an output limit.
#include "app/files/archive/byte_input.h"
#include "app/files/archive/byte_output.h"
#include "app/files/archive/codec_exception.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorvel;
    archive::ByteInput input {archive::ByteSpan(data, size)};
    archive::ByteOutput output;
    codecs::Bzip2Decoder decoder;
    try {
        codecs::decodeBzip2(decoder, input, output, int64_t(16) << 20);
    } catch (const archive::CodecException &) {
    }
    return 0;
}
