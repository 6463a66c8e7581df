/*
 * Decrypts zip entries under ZipCrypto or AES by trying an entry's candidate passwords against the
 * short check value stored in front of the data. The open functions decrypt the whole content at
 * once and can judge a candidate further, by the CRC of the decoded data (ZipCrypto) or by the
 * authentication code (AES). The chunk sources decrypt while being read and are given out just
 * when exactly one password fits. ZipCrypto attempts share the entry's key state, so each starts
 * by reading the header again; AES attempts get a cipher object of their own.
 */
#include "app/files/archive/zip_decryption.h"

#include "app/files/io/codec_exception.h"
#include "app/files/io/crc32.h"
#include "app/files/archive/crypto_primitives.h"
#include "app/files/archive/zip_entry_content.h"

#include <cstring>

namespace quorvel::archive {
namespace {

// Without a password list this gives a shared empty one, so callers loop zero times and need no
// null check.
const std::vector<ByteList> &candidates(const ZipReadEntry &r)
{
    static const std::vector<ByteList> none;
    return r.passwords ? *r.passwords : none;
}

// One table step of CRC-32 without the usual inversion before and after, as the ZipCrypto key
// update needs it.
inline std::uint32_t crcStep(std::uint32_t value, Byte b)
{
    return (value >> 8) ^ crc32Table()[(value ^ b) & 0xFF];
}

// With flag bit 3 set the check byte is the high byte of the DOS time, because the CRC was not yet
// known when the header was written; otherwise it is the top byte of the CRC. A CRC of 0xA1B2C3D4
// gives 0xA1, a time of 0x7C45 gives 0x7C.
Byte expectedCheckByte(const ZipReadEntry &r)
{
    return (r.flags & 8) ? static_cast<Byte>((r.dosTime >> 8) & 0xFF) : static_cast<Byte>(r.crc32 >> 24);
}

// Reads the 12-byte header from the noted position with the password; gives its
// last plain byte.
Byte readZipCryptoHeader(ZipReadEntry &r, const ByteList &password, std::int64_t noted)
{
    ByteInput &content = *r.content;
    content.setPosition(noted);
    initZipCryptoKeys(r.keys, password);
    Byte last = 0;
    // Afterwards r.keys and the position stand right behind the header, where decryption of the
    // body has to begin.
    for (int i = 0; i < 12; ++i)
        last = zipCryptoDecryptByte(r.keys, content.readByte());
    return last;
}

ByteList decryptZipCryptoContent(ZipReadEntry &r, const ByteList &password, std::int64_t noted)
{
    // Called for its effect: it resets the keys to this password and skips the header, whatever an
    // earlier attempt left behind.
    readZipCryptoHeader(r, password, noted);
    const ByteBlock rest = r.content->restAsBytes();
    ByteList plain = rest.toList(); // the archive's own bytes are never changed
    for (Byte &b : plain)
        b = zipCryptoDecryptByte(r.keys, b);
    return plain;
}

// The CRC-32 of what the plaintext decodes to, or none when it does not decode.
std::optional<std::uint32_t> decodedCrcOfCandidate(ZipReadEntry &r, const ByteList &plain)
{
    // The entry is made to look unencrypted while it is decoded and is put back afterwards, also
    // when decoding throws. A failure gives none, which compares unequal to any CRC.
    const std::optional<ByteInput> savedContent = r.content;
    const ZipEncryptionMode savedMode = r.encryption;
    r.content = ByteInput(ByteSpan(plain));
    r.encryption = ZipEncryptionMode::none;
    std::optional<std::uint32_t> crc;
    try {
        const ByteInput decoded = decompressZipInput(r, true);
        crc = updateCrc32(decoded.bytes());
    } catch (...) {
        crc.reset();
    }
    r.content = savedContent;
    r.encryption = savedMode;
    return crc;
}

// Collects all differences before judging, so the time taken does not depend on where the first
// mismatch lies.
bool sameBytes(const Byte *a, const Byte *b, std::size_t n)
{
    Byte diff = 0;
    for (std::size_t i = 0; i < n; ++i)
        diff |= static_cast<Byte>(a[i] ^ b[i]);
    return diff == 0;
}

struct AesSizes
{
    std::size_t salt;
    std::size_t key;
};

// Strengths other than 1 and 2 get the 256-bit sizes.
AesSizes aesSizes(int strength)
{
    switch (strength) {
    case 1:
        return {8, 16};
    case 2:
        return {12, 24};
    default:
        return {16, 32};
    }
}

// The decryption state of one entry and one password.
struct AesEntryCipher
{
    AesEntryCipher(ByteSpan encryptionKey, ByteSpan macKey) : ctr(encryptionKey, counterStart()), hmac(macKey) {}

    static ByteSpan counterStart()
    {
        // The first byte is 1 and the other fifteen are zero: the counter of zip AES is
        // little-endian and starts at one.
        static const std::array<Byte, 16> block = {1};
        return block;
    }
    void decryptChunk(Byte *data, std::size_t n)
    {
        // The code covers the ciphertext, so the hash must take the bytes before they are
        // decrypted in place.
        hmac.update(data, n);
        ctr.xorInPlace(data, n);
    }
    void finishMac()
    {
        Byte full[20];
        hmac.finish(full);
        // Zip AES keeps just the first 10 of the 20 HMAC-SHA1 bytes.
        std::memcpy(code.data(), full, 10);
    }

    AesCtr ctr;
    HmacSha1 hmac;
    std::array<Byte, 10> code{};
};

// Derives the keys of a password; none when its verifier does not fit.
std::unique_ptr<AesEntryCipher> aesCipherFor(const ByteList &password, const AesSizes &sizes, ByteSpan salt,
                                             ByteSpan verifier)
{
    // One derivation yields encryption key, MAC key and verifier in that order: 32-byte keys need
    // 66 bytes, split into 0 to 31, 32 to 63 and 64 to 65.
    const ByteList derived = pbkdf2HmacSha1(password, salt, 2 * sizes.key + 2);
    if (verifier.size() != 2 || !sameBytes(derived.data() + 2 * sizes.key, verifier.data(), 2))
        return nullptr;
    return std::make_unique<AesEntryCipher>(ByteSpan(derived.data(), sizes.key),
                                            ByteSpan(derived.data() + sizes.key, sizes.key));
}

} // namespace

void initZipCryptoKeys(std::array<std::uint32_t, 3> &keys, ByteSpan password)
{
    keys = {0x12345678u, 0x23456789u, 0x34567890u};
    for (Byte b : password)
        updateZipCryptoKeys(keys, b);
}

void updateZipCryptoKeys(std::array<std::uint32_t, 3> &keys, Byte plain)
{
    // The order matters: the second and third key mix in the value just computed for the key
    // before them.
    keys[0] = crcStep(keys[0], plain);
    keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1u;
    keys[2] = crcStep(keys[2], static_cast<Byte>(keys[1] >> 24));
}

Byte zipCryptoDecryptByte(std::array<std::uint32_t, 3> &keys, Byte cipher)
{
    // Masked to 16 bits, temp makes a product that still fits in 32 bits.
    const std::uint32_t temp = (keys[2] | 2u) & 0xFFFFu;
    const Byte plain = static_cast<Byte>(cipher ^ static_cast<Byte>((temp * (temp ^ 1u)) >> 8));
    // The keys advance with the plain byte, so bytes must be decrypted in order and once each.
    updateZipCryptoKeys(keys, plain);
    return plain;
}

ByteInput openZipCryptoEntry(ZipReadEntry &r)
{
    const std::int64_t noted = r.content->position();
    const Byte expected = expectedCheckByte(r);
    std::vector<const ByteList *> passing;
    for (const ByteList &password : candidates(r))
        if (readZipCryptoHeader(r, password, noted) == expected)
            passing.push_back(&password);

    // One check byte lets about one wrong password in 256 through, so several hits are told apart
    // by decoding each and comparing CRCs.
    if (passing.size() >= 2) {
        for (const ByteList *password : passing) {
            ByteList plain = decryptZipCryptoContent(r, *password, noted);
            if (decodedCrcOfCandidate(r, plain) == r.crc32)
                return ByteInput::fromOwned(std::move(plain));
        }
    }
    // A single hit is taken without a CRC check here; with several hits and no matching CRC the
    // first one is used.
    if (!passing.empty())
        return ByteInput::fromOwned(decryptZipCryptoContent(r, *passing.front(), noted));
    // No password fitted the check byte, so each one is decoded in full and a matching CRC is
    // accepted instead.
    for (const ByteList &password : candidates(r)) {
        ByteList plain = decryptZipCryptoContent(r, password, noted);
        if (decodedCrcOfCandidate(r, plain) == r.crc32)
            return ByteInput::fromOwned(std::move(plain));
    }
    r.content->setPosition(noted);
    throw ZipPasswordException("zip: wrong or missing password for " + r.name);
}

ByteInput openAesEntry(ZipReadEntry &r, ByteInput &content)
{
    const AesSizes sizes = aesSizes(r.aes ? r.aes->keyStrength : 3);
    const std::int64_t noted = content.position();
    const ByteInput salt = content.readBytes(static_cast<std::int64_t>(sizes.salt));
    const ByteInput verifier = content.readBytes(2);
    // Salt and verifier are already consumed, so these 10 bytes are the code alone; exactly 10
    // left means an empty ciphertext.
    if (content.length() < 10) {
        content.setPosition(noted);
        throw CodecException("zip: content of " + r.name + " is truncated");
    }
    const ByteInput encrypted = content.readBytes(content.length() - 10);
    const ByteInput code = content.readBytes(10);
    bool verifierFitted = false;
    for (const ByteList &password : candidates(r)) {
        auto cipher = aesCipherFor(password, sizes, salt.bytes(), verifier.bytes());
        if (!cipher)
            continue;
        verifierFitted = true;
        // Decryption works in place, so each attempt gets a copy and the ciphertext stays intact
        // for the next candidate.
        ByteList plain(encrypted.bytes().begin(), encrypted.bytes().end());
        cipher->decryptChunk(plain.data(), plain.size());
        cipher->finishMac();
        if (sameBytes(cipher->code.data(), code.data(), 10))
            return ByteInput::fromOwned(std::move(plain));
    }
    content.setPosition(noted);
    // A fitting verifier with a wrong code is reported as a MAC failure, not as a wrong password,
    // although a wrong password fits the two bytes about once in 65536.
    if (verifierFitted)
        throw ZipMacException("macs don't match");
    throw ZipPasswordException("password error");
}

std::shared_ptr<ChunkDecryptingSource> zipCryptoChunkSource(ZipReadEntry &r, std::int64_t &plainLength)
{
    ByteInput &content = *r.content;
    if (content.length() < 12)
        return nullptr;
    const std::int64_t noted = content.position();
    const Byte expected = expectedCheckByte(r);
    const ByteList *fitting = nullptr;
    int passing = 0;
    for (const ByteList &password : candidates(r)) {
        if (readZipCryptoHeader(r, password, noted) == expected) {
            ++passing;
            fitting = &password;
        }
    }
    if (passing != 1)
        return nullptr;
    // The loop left r.keys in the state of the last candidate tried, so the header is read again
    // with the fitting one.
    readZipCryptoHeader(r, *fitting, noted);
    plainLength = content.length();
    auto raw = std::make_shared<ByteInput>(content.slice(content.position()));
    // The source owns a copy of the keys, so later changes to r.keys cannot disturb its stream.
    auto keys = std::make_shared<std::array<std::uint32_t, 3>>(r.keys);
    return std::make_shared<ChunkDecryptingSource>(
        raw,
        [keys](std::span<Byte> chunk) {
            for (Byte &b : chunk)
                b = zipCryptoDecryptByte(*keys, b);
        },
        [] {}, 16384);
}

std::shared_ptr<ChunkDecryptingSource> aesChunkSource(ZipReadEntry &r, std::int64_t &plainLength)
{
    ByteInput &content = *r.content;
    const AesSizes sizes = aesSizes(r.aes ? r.aes->keyStrength : 3);
    // What remains for ciphertext: 100 bytes at strength 1 leave 100 - 8 - 2 - 10 = 80. Checked
    // before the first read, so content that is too short keeps its position.
    const std::int64_t length = content.length() - static_cast<std::int64_t>(sizes.salt) - 2 - 10;
    if (length < 0)
        return nullptr;
    const ByteInput salt = content.readBytes(static_cast<std::int64_t>(sizes.salt));
    const ByteInput verifier = content.readBytes(2);
    std::shared_ptr<AesEntryCipher> fitting;
    int fits = 0;
    for (const ByteList &password : candidates(r)) {
        if (auto cipher = aesCipherFor(password, sizes, salt.bytes(), verifier.bytes())) {
            ++fits;
            fitting = std::move(cipher);
        }
    }
    if (fits != 1)
        return nullptr;
    plainLength = length;
    auto raw = std::make_shared<ByteInput>(content.slice(content.position(), length));
    const ByteInput stored = content.slice(content.position() + length, 10);
    // The finishing callback writes through this pointer, so the entry must outlive the source and
    // stay in place.
    ZipReadEntry *entry = &r;
    return std::make_shared<ChunkDecryptingSource>(
        raw, [fitting](std::span<Byte> chunk) { fitting->decryptChunk(chunk.data(), chunk.size()); },
        [fitting, stored, entry] {
            // The code is complete just after the last chunk has passed through decryptChunk.
            fitting->finishMac();
            // A mismatch is noted in the entry instead of thrown, unlike in openAesEntry. A stored
            // code shorter than 10 bytes counts as a failure and is not compared.
            entry->macFailure = stored.end() != 10 || !sameBytes(fitting->code.data(), stored.data(), 10);
        },
        16384);
}

} // namespace quorvel::archive
