#pragma once

#include <cstdint>

namespace quorvel::archive {
class ByteInputBase;
class ByteOutputBase;
} // namespace quorvel::archive

namespace quorvel::codecs {

// Limits of one XZ decoding, made afresh for every call.
class XzDecoderOptions
{
public:
    static constexpr int64_t defaultMaxDictionarySize = 268435456;

    int64_t maxPreallocateSize() const { return m_maxPreallocateSize; }
    // A negative size is refused with std::invalid_argument.
    void setMaxPreallocateSize(int64_t size);
    // The largest LZMA2 dictionary a block may declare.
    int64_t maxDictionarySize() const { return m_maxDictionarySize; }
    void setMaxDictionarySize(int64_t size) { m_maxDictionarySize = size; }

private:
    int64_t m_maxPreallocateSize = int64_t(1) << 31;
    int64_t m_maxDictionarySize = defaultMaxDictionarySize;
};

// Decodes every XZ stream of the input (blocks of LZMA2, optionally behind the
// x86 branch filter), with stream padding between and after streams, into the
// output as it goes. Throws CodecException "Invalid XZ archive: <message>", or
// OutputLimitException for a dictionary beyond the allowed size.
void decodeXz(const XzDecoderOptions &options, archive::ByteInputBase &input, archive::ByteOutputBase &output);

} // namespace quorvel::codecs
