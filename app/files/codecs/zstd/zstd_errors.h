/*
 * Defines one exception class for each decoding or encoding stage, all derived from
 * CodecException, so a handler can catch a single stage or the whole family. The macro turns each
 * name into both the class and the string handed to the base, so the two cannot drift apart.
 */
#pragma once

#include "app/files/io/codec_exception.h"

#include <string>

namespace quorvel::codecs {

using archive::CodecException;
using archive::OutputLimitException;

// The Zstandard decoder's and encoder's failures; their text form is
// "<ClassName>: <message>".
#define QUORVEL_ZSTD_EXCEPTION(Name)                                                                                   \
    class Name : public CodecException                                                                                 \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Name(std::string message) : CodecException(std::move(message), #Name) {}                              \
    };

// New classes belong in this list, above the #undef that keeps the macro from reaching files that
// include this header.
QUORVEL_ZSTD_EXCEPTION(ZstdFrameException)
QUORVEL_ZSTD_EXCEPTION(ZstdBlockException)
QUORVEL_ZSTD_EXCEPTION(ZstdLiteralsException)
QUORVEL_ZSTD_EXCEPTION(ZstdHuffmanException)
QUORVEL_ZSTD_EXCEPTION(ZstdFseException)
QUORVEL_ZSTD_EXCEPTION(ZstdSequencesException)
QUORVEL_ZSTD_EXCEPTION(ZstdFseEncoderException)
QUORVEL_ZSTD_EXCEPTION(ZstdHuffmanEncoderException)
QUORVEL_ZSTD_EXCEPTION(ZstdSequencesEncoderException)

#undef QUORVEL_ZSTD_EXCEPTION

} // namespace quorvel::codecs
