/*
 * Turns the stored bytes of a read entry into plaintext and then into decoded content. Requests
 * for bytes go through loadEntryContent, which runs decodeEntry once and keeps the result in the
 * ZipEntry. Requests that write to an output go through decodeEntryChecked, which caps the output
 * and decrypts through a window where it can. Both paths share the state in ZipReadEntry: content
 * is the current input, encryption says whether that input is still ciphertext, streamingContent
 * replaces it during one windowed decode, and macFailure reports a failed authentication code.
 */
#include "app/files/archive/zip_entry_content.h"

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/deflate_codec.h"
#include "app/files/archive/entry_codecs.h"
#include "app/files/archive/zip_decryption.h"

namespace quorvel::archive {
namespace {

std::optional<std::int64_t> declaredLimit(const ZipReadEntry &r)
{
    // A negative size gives no limit, so checkDeclaredSize has to reject it before a decoder runs.
    if (r.uncompressedSize >= 0)
        return r.uncompressedSize;
    return std::nullopt;
}

ByteOutput newEntryOutput(const ZipReadEntry &r)
{
    // The declared size is handed to the output only from 1 to 32767. It comes from the archive's
    // headers, so a larger claim, such as 40000, starts with a default output instead.
    if (r.uncompressedSize >= 1 && r.uncompressedSize <= 32767)
        return ByteOutput(r.uncompressedSize);
    return ByteOutput();
}

// Puts the input's position back when the scope ends, also when a decoder throws, so the same
// entry can be decoded again from the same place. The input must outlive this object.
struct Restore
{
    ByteInputBase &input;
    std::int64_t position;
    ~Restore() { input.setPosition(position); }
};

// Checks decoded bytes against what the entry's headers promise.
void verifyContent(const ZipEntry &entry, const ZipReadEntry &r, const ByteInput &content)
{
    // end() covers the whole decoded input whatever its position, so the comparison is against the
    // full size.
    if (content.end() != r.uncompressedSize)
        throw ChecksumException("zip: uncompressed size of " + entry.name + " does not match");
    // AE-2 entries rely on the authentication code instead of the CRC; AE-1 entries still have
    // their CRC compared.
    const bool macChecked = r.aes && r.aes->vendorVersion == 2;
    if (!macChecked && updateCrc32(content.bytes()) != r.crc32)
        throw ChecksumException("zip: CRC-32 of " + entry.name + " does not match");
}

} // namespace

void checkCompressionSupported(const ZipReadEntry &r)
{
    if (r.unsupportedMethod)
        throw CodecException("zip: unsupported compression method for " + r.name);
}

void checkDeclaredSize(const ZipReadEntry &r)
{
    // A zip64 size of 2^63 or more reads as negative; it would lift the limit
    // that the declared size puts on the output.
    if (r.uncompressedSize < 0)
        throw CodecException("zip: declared size of " + r.name + " is out of range");
}

ByteInput decodeEntry(ZipReadEntry &r, bool decompress)
{
    if (!r.content)
        return ByteInput(ByteBlock::owned({}));
    // Decryption comes before everything else, so a caller that wants the stored bytes gets
    // plaintext. With decompress off the two checks below are not reached, and an entry with an
    // unsupported method can still be copied.
    decryptEntryContent(r);
    ByteInput &content = *r.content;
    if (!decompress)
        return content;
    checkCompressionSupported(r);
    checkDeclaredSize(r);
    switch (r.compression) {
    case CompressionType::none:
        // The slice starts at the current position, so its end counts only this entry's remaining
        // bytes.
        return content.slice(content.position());
    case CompressionType::deflate:
        return ByteInput(decodeDeflateContent(content, declaredLimit(r)));
    case CompressionType::bzip2: {
        ByteOutput output = newEntryOutput(r);
        decodeBzip2Entry(r, content, output, declaredLimit(r));
        return ByteInput(trimToSize(output.outputBytes()));
    }
    case CompressionType::lzma: {
        ByteOutput output = newEntryOutput(r);
        decodeLzmaEntry(r, content, output);
        return ByteInput(trimToSize(output.outputBytes()));
    }
    case CompressionType::zstd:
    case CompressionType::xz: {
        ByteOutput output = newEntryOutput(r);
        limitOutputSize(output, declaredLimit(r),
                        [&](ByteOutputBase &limited) { decodeXzOrZstdEntry(r, content, limited); });
        return ByteInput(trimToSize(output.outputBytes()));
    }
    }
    return ByteInput(ByteBlock::owned({}));
}

ByteInput decompressZipInput(ZipReadEntry &r, bool decompress)
{
    // Set to empty up front, so this is what the caller gets when the guard absorbs a failure.
    ByteInput result(ByteBlock::owned({}));
    guardedDecode("zip", false, [&] {
        result = decodeEntry(r, decompress);
        return true;
    });
    return result;
}

void loadEntryContent(ZipEntry &entry, ContentCheck check)
{
    // Held bytes are returned without decoding again. A lenient request may have stored empty
    // bytes along with the reason; a verified request that follows raises that reason instead of
    // passing the empty bytes off as content.
    if (entry.content && entry.content->bytes) {
        if (check == ContentCheck::verified && entry.contentFailure)
            throw CodecException(*entry.contentFailure);
        return;
    }
    if (std::holds_alternative<std::monostate>(entry.source))
        return;
    if (auto *held = std::get_if<HeldBytes>(&entry.source)) {
        // A source without bytes counts as an empty file, unlike an entry with no source, whose
        // content stays unset.
        entry.content = HeldBytes{held->bytes ? *held->bytes : ByteBlock::owned({})};
        return;
    }
    // The two other alternatives of the variant are handled above, so this one is present; its
    // pointer must not be null.
    ZipReadEntry &r = **std::get_if<std::shared_ptr<ZipReadEntry>>(&entry.source);
    ByteInput result(ByteBlock::owned({}));
    std::optional<std::string> failure;
    try {
        guardedDecode("zip", true, [&] {
            result = decodeEntry(r, true);
            if (check == ContentCheck::verified)
                verifyContent(entry, r, result);
            return true;
        });
    } catch (const ZipPasswordException &) {
        // This and the next two handlers leave before entry.content is assigned, so a later
        // request decodes afresh instead of finding empty bytes.
        throw;
    } catch (const OutputLimitException &) {
        throw;
    } catch (const ZipMacException &) {
        throw;
    } catch (const CodecException &error) {
        failure = error.message();
        // result may already hold decoded bytes when verifyContent was what threw, so it is
        // emptied again.
        result = ByteInput(ByteBlock::owned({}));
    }
    // Content and failure are stored before the throw below, so a damaged entry is decoded once
    // and later requests answer from the stored state.
    entry.content = HeldBytes{result.restAsBytes()};
    entry.contentFailure = failure;
    if (failure && check == ContentCheck::verified)
        throw CodecException(*failure);
}

std::optional<ByteInput> entryContentInput(ZipEntry &entry, ContentCheck check)
{
    loadEntryContent(entry, check);
    if (!entry.content || !entry.content->bytes)
        return std::nullopt;
    // Each call makes a new input over the held block, so callers do not share a read position.
    return ByteInput(*entry.content->bytes);
}

std::optional<ByteBlock> entryContentBytes(ZipEntry &entry, ContentCheck check)
{
    auto input = entryContentInput(entry, check);
    if (!input)
        return std::nullopt;
    return input->restAsBytes();
}

// ---- decryption on the way in

void decryptEntryContent(ZipReadEntry &r)
{
    if (r.encryption == ZipEncryptionMode::none || !r.content)
        return;
    ByteInput &content = *r.content;
    // Nothing to decrypt: the entry is marked as plain without trying a password.
    if (content.length() <= 0) {
        r.encryption = ZipEncryptionMode::none;
        return;
    }
    const std::int64_t noted = content.position();
    // The open functions may move the position while they read. On failure it goes back to where
    // it was, so another attempt starts at the same byte.
    try {
        ByteInput plain =
            r.encryption == ZipEncryptionMode::zipCrypto ? openZipCryptoEntry(r) : openAesEntry(r, content);
        r.content = plain;
    } catch (...) {
        if (r.content)
            r.content->setPosition(noted);
        throw;
    }
    // Cleared only after the content was replaced. A second call then returns at once instead of
    // running the cipher over plaintext.
    r.encryption = ZipEncryptionMode::none;
}

std::optional<WindowInput> openDecryptingInput(ZipReadEntry &r)
{
    if (r.encryption == ZipEncryptionMode::none || !r.content || r.content->length() <= 0)
        return std::nullopt;
    ByteInput &content = *r.content;
    // Preparing the source may read from the content. The position is restored on each way out, so
    // when no source results, decryptEntryContent can start from the same byte.
    Restore restore{content, content.position()};
    std::int64_t plainLength = 0;
    std::shared_ptr<ChunkDecryptingSource> source = r.encryption == ZipEncryptionMode::zipCrypto
        ? zipCryptoChunkSource(r, plainLength)
        : aesChunkSource(r, plainLength);
    if (!source)
        return std::nullopt;
    // The slice ends at plainLength, as reported by the source function, so a decoder sees nothing
    // beyond the plaintext.
    return windowInputSlice(newWindowInput(std::move(source)), 0, plainLength);
}

void decodeEntryToSink(ZipReadEntry &r, ByteOutputBase &output)
{
    if (!r.content && !r.streamingContent)
        return;
    checkCompressionSupported(r);
    checkDeclaredSize(r);
    // A streaming window already delivers plaintext, so the stored content is left as it is.
    if (!r.streamingContent)
        decryptEntryContent(r);
    ByteInputBase &content = r.streamingContent ? static_cast<ByteInputBase &>(*r.streamingContent)
                                                : static_cast<ByteInputBase &>(*r.content);
    switch (r.compression) {
    case CompressionType::none: {
        Restore restore{content, content.position()};
        output.writeInput(content);
        break;
    }
    case CompressionType::deflate: {
        Restore restore{content, content.position()};
        inflateInput(content, output);
        break;
    }
    case CompressionType::bzip2: {
        Restore restore{content, content.position()};
        // No limit is passed here because decodeEntryChecked puts the declared size on the output
        // itself.
        decodeBzip2Entry(r, content, output, std::nullopt);
        break;
    }
    case CompressionType::lzma:
        decodeLzmaEntry(r, content, output);
        break;
    case CompressionType::zstd:
    case CompressionType::xz:
        decodeXzOrZstdEntry(r, content, output);
        break;
    }
}

void decodeEntryDecryptingToSink(ZipReadEntry &r, ByteOutputBase &output)
{
    std::optional<WindowInput> decrypting;
    if (r.content)
        decrypting = openDecryptingInput(r);
    const ZipEncryptionMode mode = r.encryption;
    // Cleared before decoding so that a failure left from an earlier run is not reported for this
    // one.
    r.macFailure = false;
    if (decrypting) {
        r.streamingContent = std::make_shared<WindowInput>(*decrypting);
        // The decoder reads plaintext from the window while r.content is still ciphertext. The
        // mode is therefore put back on both ways out, or a later decode would take the ciphertext
        // for plain data.
        r.encryption = ZipEncryptionMode::none;
        try {
            decodeEntryToSink(r, output);
        } catch (...) {
            r.streamingContent.reset();
            r.encryption = mode;
            throw;
        }
        r.streamingContent.reset();
        r.encryption = mode;
    } else {
        // Used for plain entries and when no window could be made; in the latter case
        // decodeEntryToSink decrypts the whole content first.
        decodeEntryToSink(r, output);
    }
    // The flag is looked at after decoding, when output may already have been written, so a caller
    // must discard that output when this throws.
    if (r.macFailure)
        throw ZipMacException("macs don't match");
}

void decodeEntryChecked(ZipReadEntry &r, ByteOutputBase &output)
{
    try {
        limitOutputSize(output, declaredLimit(r),
                        [&](ByteOutputBase &limited) { decodeEntryDecryptingToSink(r, limited); });
    } catch (...) {
        // Altered ciphertext can make the decoder or the size limit fail first. The authentication
        // failure takes precedence over that secondary error.
        if (r.macFailure)
            throw ZipMacException("macs don't match");
        throw;
    }
}

} // namespace quorvel::archive
