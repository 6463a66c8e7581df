// libFuzzer entry: with an odd first byte, the rest is compressed by our
// encoder and must decode to itself; otherwise any bytes go through the
// decoder under an output limit.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"
#include "app/files/codecs/bzip2/bzip2_encoder.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorvel;
    if (size > 0 && (data[0] & 1)) {
        archive::ByteInput plain{archive::ByteSpan(data + 1, size - 1)};
        archive::ByteOutput stream;
        codecs::bzip2CompressInput(plain, stream);
        archive::ByteInput input{archive::ByteSpan(stream.data(), size_t(stream.length()))};
        archive::ByteOutput output;
        codecs::Bzip2Decoder decoder;
        if (!codecs::decodeBzip2(decoder, input, output) || output.length() != int64_t(size - 1) ||
            (size > 1 && std::memcmp(output.data(), data + 1, size - 1) != 0))
            std::abort();
        return 0;
    }
    archive::ByteInput input{archive::ByteSpan(data, size)};
    archive::ByteOutput output;
    codecs::Bzip2Decoder decoder;
    try {
        codecs::decodeBzip2(decoder, input, output, int64_t(16) << 20);
    } catch (const archive::CodecException &) {
    }
    return 0;
}
