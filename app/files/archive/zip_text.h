#pragma once

#include "app/files/io/byte_types.h"

#include <optional>
#include <string>

namespace quorvel::archive {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(ByteSpan bytes);
std::optional<std::string> decodeUtf8Strict(ByteSpan bytes);
// One character per byte: below 128 as is, 128..255 by code page 437 (255 is U+00A0).
std::string decodeCp437(ByteSpan bytes);
// One character per byte, each byte its own code point (Latin-1).
std::string decodeLatin1(ByteSpan bytes);
// An entry name: strict UTF-8, else code page 437.
std::string decodeEntryName(ByteSpan bytes);
// Number of UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(const std::string &utf8);
// Whether the UTF-8 text holds a character above 127.
bool hasNonAscii(const std::string &utf8);

inline ByteSpan bytesOf(const std::string &text)
{
    return ByteSpan(reinterpret_cast<const Byte *>(text.data()), text.size());
}

} // namespace quorvel::archive
