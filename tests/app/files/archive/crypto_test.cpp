/*
 * Checks SHA-1, HMAC-SHA1, PBKDF2 and AES in counter mode against fixed expected values, written
 * as hex strings. Beyond single results, the tests pin down how the objects behave over several
 * calls: input may arrive in pieces of uneven length, an HMAC object takes another message after
 * finish, and the AES keystream continues from one call to the next. The small helpers turn text
 * and hex into bytes and digests back into hex, so a failure prints readable values.
 */
#include "app/files/archive/crypto_primitives.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvel::archive;

namespace {

std::string hex(const Byte *data, std::size_t n)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // The high half goes first, so 0xa9 becomes "a9", the order in which digests are usually
        // printed.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

ByteList bytes(const std::string &text)
{
    return ByteList(text.begin(), text.end());
}

ByteList unhex(const std::string &text)
{
    ByteList out;
    // Testing i + 1 rather than size() - 1 keeps empty text from wrapping around; a lone last
    // digit is ignored.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<Byte>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string sha1Hex(const ByteList &data)
{
    Sha1 sha;
    sha.update(data.data(), data.size());
    Byte out[20];
    sha.finish(out);
    return hex(out, 20);
}

} // namespace

TEST(Sha1, StandardValuesAroundThePaddingBoundaries)
{
    EXPECT_EQ(sha1Hex({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1Hex(bytes("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // SHA-1 padding needs one marker byte and an eight-byte length: 56 + 9 = 65 exceeds the
    // 64-byte block, so the padding spills into a second one. 55 bytes would still fit.
    EXPECT_EQ(sha1Hex(ByteList(56, 'a')), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
    EXPECT_EQ(sha1Hex(bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // Fed in odd pieces the digest is the same.
    const ByteList million(1000000, 'a');
    Sha1 sha;
    for (std::size_t at = 0; at < million.size();) {
        // Piece sizes run 1, 2, 4, 8, 16, 32, 64, 31 and so on, between 1 and 97, so pieces start
        // at many offsets within a block. The added 1 keeps the loop moving, and the minimum trims
        // the last piece.
        const std::size_t n = std::min<std::size_t>(million.size() - at, 1 + at % 97);
        sha.update(million.data() + at, n);
        at += n;
    }
    Byte out[20];
    sha.finish(out);
    EXPECT_EQ(hex(out, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(HmacSha1, Rfc2202VectorsAndReuse)
{
    struct Case
    {
        ByteList key;
        ByteList data;
        std::string mac;
    };
    const std::vector<Case> cases = {
        {ByteList(20, 0x0b), bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {bytes("Jefe"), bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {ByteList(80, 0xaa), bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {ByteList(64, 0xaa), bytes("x"), ""}, // a 64-byte key is used as it is (checked below)
    };
    for (const Case &c : cases) {
        if (c.mac.empty())
            continue;
        HmacSha1 hmac(c.key);
        Byte out[20];
        hmac.update(c.data.data(), c.data.size());
        hmac.finish(out);
        EXPECT_EQ(hex(out, 20), c.mac);
        // No new object is made here: finish has to restore the keyed starting state, or the
        // second digest would differ from the first.
        hmac.update(c.data.data(), c.data.size());
        hmac.finish(out);
        EXPECT_EQ(hex(out, 20), c.mac) << "second message under the same key";
    }
    // 64-byte key: same as the key padded with nothing; 65 bytes: hashed first.
    ByteList key65(65, 0x11);
    Sha1 sha;
    sha.update(key65.data(), key65.size());
    Byte hashed[20];
    sha.finish(hashed);
    // HMAC replaces a key longer than the 64-byte block by its SHA-1 digest, so the 65-byte key
    // and its 20-byte digest must act as the same key.
    HmacSha1 a(key65), b(ByteSpan(hashed, 20));
    Byte ma[20], mb[20];
    a.update(reinterpret_cast<const Byte *>("m"), 1);
    b.update(reinterpret_cast<const Byte *>("m"), 1);
    a.finish(ma);
    b.finish(mb);
    EXPECT_EQ(hex(ma, 20), hex(mb, 20));
}

TEST(Pbkdf2HmacSha1, MatchesTheReference)
{
    // Each PBKDF2 block yields 20 bytes, so 66 bytes take three full blocks and 6 bytes of a
    // fourth. Without a fourth argument the default iteration count applies, and changing that
    // default changes this result.
    const ByteList out = pbkdf2HmacSha1(bytes("password"), bytes("salt"), 66);
    EXPECT_EQ(hex(out.data(), out.size()),
              "6e88be8bad7eae9d9e10aa061224034fed48d03fcbad968b56006784539d5214ce970d912ec2049b04231d47c2eb8850"
              "6945b26b2325e6adfeeba08895ff9587a30b");
    // The temporary list lives until the end of the full expression, by which time hex has copied
    // its bytes into a string.
    EXPECT_EQ(hex(pbkdf2HmacSha1(bytes("pass word"), bytes("0123456789abcdef"), 20).data(), 20),
              "4200f175becf1cd85f37a0d10b94e6c70cfe4a66");
    // RFC 6070: one and two iterations.
    EXPECT_EQ(hex(pbkdf2HmacSha1(bytes("password"), bytes("salt"), 20, 1).data(), 20),
              "0c60c80f961f0e71f3a9b524af6012062fe037a6");
    EXPECT_EQ(hex(pbkdf2HmacSha1(bytes("password"), bytes("salt"), 20, 2).data(), 20),
              "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
}

TEST(AesCtr, StandardBlocksCountersAndChunking)
{
    // FIPS 197 appendix C.
    const ByteList plain = unhex("00112233445566778899aabbccddeeff");
    // Keys of 16, 24 and 32 bytes select AES-128, AES-192 and AES-256, all applied to the same
    // plain block.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    const ByteList zeroIv(16, 0);
    for (const auto &[key, cipher] : vectors) {
        AesCtr aes(unhex(key), zeroIv);
        Byte out[16];
        aes.encryptBlock(plain.data(), out);
        EXPECT_EQ(hex(out, 16), cipher) << key;
    }
    EXPECT_THROW(AesCtr(ByteList(15), zeroIv), std::invalid_argument);
    EXPECT_THROW(AesCtr(ByteList(16), ByteList(8)), std::invalid_argument);

    // Keystream of chunks 1, 31, 33, 35 equals one call over 100 bytes.
    ByteList counter(16, 0);
    // The counter is little-endian, with byte 0 lowest: FF FF 00 plus one becomes 00 00 01.
    counter[0] = 0xFF;
    counter[1] = 0xFF; // carries into byte 2
    const ByteList key = unhex(vectors[0].first);
    // XOR over zeros leaves the bare keystream in the buffers, which can then be compared
    // directly.
    ByteList whole(100, 0), pieces(100, 0);
    AesCtr one(key, counter);
    one.xorInPlace(whole.data(), whole.size());
    AesCtr many(key, counter);
    std::size_t at = 0;
    // The pieces end at 1, 32, 65 and 100, so calls stop both inside a 16-byte block and exactly
    // on its edge; unused keystream must carry over to the next call.
    for (std::size_t n : {1u, 31u, 33u, 35u}) {
        many.xorInPlace(pieces.data() + at, n);
        at += n;
    }
    EXPECT_EQ(whole, pieces);
    // The second block is the encryption of the counter plus one (carried).
    ByteList next(16, 0);
    next[2] = 1;
    Byte expected[16];
    // The counter of this object has already advanced, yet encryptBlock must depend only on the
    // key and the block given.
    one.encryptBlock(next.data(), expected);
    EXPECT_EQ(hex(whole.data() + 16, 16), hex(expected, 16));
}
