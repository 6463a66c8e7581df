// libFuzzer entry: any bytes given to the Zstandard decoder either decode or fail
// with a codec exception; the sanitizers catch everything else.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorvel;
    archive::ByteInput input(archive::ByteSpan(data, size));
    archive::ByteOutput output;
    try {
        // a limit keeps declared windows and runs from growing the output without end
        archive::limitOutputSize(output, std::int64_t(1) << 24, [&](archive::ByteOutputBase &limited) {
            codecs::runZstdDecoding(codecs::ZstdDecoderSettings{}, input, limited);
        });
    } catch (const archive::CodecException &) {
    }
    return 0;
}
