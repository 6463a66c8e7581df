// libFuzzer entry: with an odd first byte, the rest is compressed by our
// encoder and must decode to itself; otherwise any bytes go through the
// decoder under an output limit, in memory and through a decoded window (read
// in pieces), and both must give the same result.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/io/codec_exception.h"
#include "app/files/io/decoded_window.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"
#include "app/files/codecs/bzip2/bzip2_encoder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

// The low bit of the first byte picks one of two checks, and each calls abort when its results
// disagree, so the fuzzer keeps the input. The round trip feeds the compressor's output to a fresh
// decoder and compares with the plain bytes. The other check gives the whole input, first byte
// included, to two separate decoders, each with its own Result, so no decoder state passes between
// the two runs.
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
        // With size 1 the plain data is empty: the length must be 0 and memcmp is skipped.
        if (!codecs::decodeBzip2(decoder, input, output) || output.length() != int64_t(size - 1) ||
            (size > 1 && std::memcmp(output.data(), data + 1, size - 1) != 0))
            std::abort();
        return 0;
    }
    struct Result
    {
        bool ok = false;
        bool overLimit = false;
        archive::ByteOutput output;
        int64_t position = 0;
    };
    auto decodeFrom = [](archive::ByteInputBase &input, Result &result) {
        codecs::Bzip2Decoder decoder;
        try {
            result.ok = codecs::decodeBzip2(decoder, input, result.output, int64_t(16) << 20);
        } catch (const archive::CodecException &) {
            // ok stays false here, and the position is still taken below.
            result.overLimit = true;
        }
        result.position = input.position();
    };
    archive::ByteInput memory{archive::ByteSpan(data, size)};
    Result inMemory;
    decodeFrom(memory, inMemory);
    auto raw = std::make_shared<archive::ByteInput>(archive::ByteSpan(data, size));
    // The callback leaves the span untouched, so the window decodes the same bytes as the memory
    // run.
    auto source = std::make_shared<archive::ChunkDecryptingSource>(
        raw, [](std::span<archive::Byte>) {}, [] {});
    archive::WindowInput window = archive::newWindowInput(source);
    Result throughWindow;
    decodeFrom(window, throughWindow);
    if (inMemory.ok != throughWindow.ok || inMemory.overLimit != throughWindow.overLimit)
        std::abort();
    // After a failure only the two flags are compared, not the position or the partial output.
    if (inMemory.ok &&
        (inMemory.position != throughWindow.position || inMemory.output.length() != throughWindow.output.length() ||
         std::memcmp(inMemory.output.data(), throughWindow.output.data(), size_t(inMemory.output.length())) != 0))
        std::abort();
    return 0;
}
