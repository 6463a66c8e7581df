#pragma once

#include "app/files/io/byte_output.h"
#include "app/files/io/decoded_window.h"
#include "app/files/archive/zip_entry.h"

#include <optional>

namespace quorvel::archive {

// How strictly a content request treats a damaged entry.
enum class ContentCheck {
    // The decoded bytes must match the entry's CRC-32 (unless AE-2, whose MAC
    // checked them) and declared size; a damaged or unsupported entry raises
    // CodecException / ChecksumException instead of yielding empty content.
    verified,
    // A failed decoding yields empty content (for probing and copying).
    lenient,
};

// The entry's content (decoded on first request and then held), or none when the
// entry has no content. ZipPasswordException, ZipMacException and
// OutputLimitException pass out and leave nothing held.
std::optional<ByteInput> entryContentInput(ZipEntry &entry, ContentCheck check = ContentCheck::verified);
// The content as bytes (a view on what the entry holds), or none.
std::optional<ByteBlock> entryContentBytes(ZipEntry &entry, ContentCheck check = ContentCheck::verified);
void loadEntryContent(ZipEntry &entry, ContentCheck check = ContentCheck::verified);

// The decoded content of a read entry (decompress off: the stored bytes after
// decryption) under the lenient "zip" guard: empty when decoding fails.
ByteInput decompressZipInput(ZipReadEntry &entry, bool decompress = true);
// The decoder of one read entry: decryption, then the method's decoder.
ByteInput decodeEntry(ZipReadEntry &entry, bool decompress);
// "zip: unsupported compression method for <name>" for an unknown method.
void checkCompressionSupported(const ZipReadEntry &entry);
// "zip: declared size of <name> is out of range" for a size of 2^63 or more.
void checkDeclaredSize(const ZipReadEntry &entry);

// Replaces an encrypted entry's content by its plaintext (once).
void decryptEntryContent(ZipReadEntry &entry);
// A window input that decrypts chunk by chunk while it is read, or none when the
// entry is not encrypted or no single password fits.
std::optional<WindowInput> openDecryptingInput(ZipReadEntry &entry);
// Writes the entry's decoded content into the output.
void decodeEntryToSink(ZipReadEntry &entry, ByteOutputBase &output);
void decodeEntryDecryptingToSink(ZipReadEntry &entry, ByteOutputBase &output);
// decodeEntryDecryptingToSink under the entry's declared size as output limit,
// a failed AES code raising "macs don't match". Callers run it in the "zip" guard.
void decodeEntryChecked(ZipReadEntry &entry, ByteOutputBase &output);

} // namespace quorvel::archive
