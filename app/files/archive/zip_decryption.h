#pragma once

#include "app/files/io/byte_input.h"
#include "app/files/io/decoded_window.h"
#include "app/files/archive/zip_entry.h"

#include <optional>

namespace quorvel::archive {

// Traditional PKWARE encryption: the plaintext of the entry's content (still
// compressed), trying the reader's passwords; ZipPasswordException "zip: wrong
// or missing password for <name>" when none fits.
ByteInput openZipCryptoEntry(ZipReadEntry &entry);
// WinZip AES (AE-1, AE-2): the plaintext after its authentication code was
// checked. "zip: content of <name> is truncated" (CodecException), "password
// error" (ZipPasswordException), "macs don't match" (ZipMacException).
ByteInput openAesEntry(ZipReadEntry &entry, ByteInput &content);

// Streaming forms for openDecryptingInput: the source of a window input over
// the plaintext, or none when no single password fits.
std::shared_ptr<ChunkDecryptingSource> zipCryptoChunkSource(ZipReadEntry &entry, std::int64_t &plainLength);
std::shared_ptr<ChunkDecryptingSource> aesChunkSource(ZipReadEntry &entry, std::int64_t &plainLength);

// The traditional cipher's key steps (exposed for tests).
void initZipCryptoKeys(std::array<std::uint32_t, 3> &keys, ByteSpan password);
void updateZipCryptoKeys(std::array<std::uint32_t, 3> &keys, Byte plain);
Byte zipCryptoDecryptByte(std::array<std::uint32_t, 3> &keys, Byte cipher);

} // namespace quorvel::archive
