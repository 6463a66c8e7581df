/*
 * Provides the key derivation, authentication code and keystream that WinZip AES needs, built up
 * from SHA-1 compression and AES block encryption. HMAC hashes its two key pads once and keeps the
 * resulting states; PBKDF2 runs its many rounds straight from those states instead of hashing the
 * pads again. AES builds its lookup tables once on first use, expands the key in the constructor
 * and then encrypts a running counter. The hash, HMAC and counter objects carry state from call to
 * call, so the order of calls on one object decides the result.
 */
#include "app/files/archive/crypto_primitives.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace quorvel::archive {
namespace {

// Needs n from 1 to 31, as a shift by 32 would be undefined; the callers here pass 1, 5 and 30.
inline std::uint32_t rotl(std::uint32_t v, int n)
{
    return (v << n) | (v >> (32 - n));
}

inline std::uint32_t be32(const Byte *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline void putBe32(Byte *p, std::uint32_t v)
{
    p[0] = static_cast<Byte>(v >> 24);
    p[1] = static_cast<Byte>(v >> 16);
    p[2] = static_cast<Byte>(v >> 8);
    p[3] = static_cast<Byte>(v);
}

constexpr std::array<std::uint32_t, 5> kSha1Init = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

// ---- AES tables

struct AesTables
{
    std::array<Byte, 256> sbox{};
    // Each entry joins the S-box and the column mixing, so a full round is four lookups and a key
    // word for each column.
    std::array<std::array<std::uint32_t, 256>, 4> t{};
};

// Doubles a value in the AES field: 0x80 shifts out of the byte and comes back as 0x1B.
Byte xtime(Byte b)
{
    return static_cast<Byte>((b << 1) ^ ((b & 0x80) ? 0x1B : 0));
}

const AesTables &aesTables()
{
    static const AesTables tables = [] {
        AesTables a;
        // The S-box from the multiplicative inverse and the affine map.
        Byte p = 1, q = 1;
        // Each pass multiplies p by 3 and divides q by 3, so q stays the inverse of p. The first
        // pass gives p = 3 and q = 0xF6. After 255 passes p has taken each nonzero value once and
        // is 1 again.
        do {
            p = static_cast<Byte>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
            q ^= static_cast<Byte>(q << 1);
            q ^= static_cast<Byte>(q << 2);
            q ^= static_cast<Byte>(q << 4);
            if (q & 0x80)
                q ^= 0x09;
            const Byte x = static_cast<Byte>(q ^ ((q << 1) | (q >> 7)) ^ ((q << 2) | (q >> 6)) ^ ((q << 3) | (q >> 5)) ^
                                             ((q << 4) | (q >> 4)));
            a.sbox[p] = static_cast<Byte>(x ^ 0x63);
        } while (p != 1);
        // Zero has no inverse, so the loop does not reach it; the affine map alone gives this
        // entry.
        a.sbox[0] = 0x63;
        for (int i = 0; i < 256; ++i) {
            const Byte s = a.sbox[i];
            const Byte s2 = xtime(s);
            const Byte s3 = static_cast<Byte>(s2 ^ s);
            // The column 2s, s, s, 3s from the top byte down. The other three tables hold the same
            // word rotated by 8, 16 and 24 bits, one for each row of the state.
            const std::uint32_t w = (std::uint32_t(s2) << 24) | (std::uint32_t(s) << 16) | (std::uint32_t(s) << 8) | s3;
            a.t[0][i] = w;
            a.t[1][i] = (w >> 8) | (w << 24);
            a.t[2][i] = (w >> 16) | (w << 16);
            a.t[3][i] = (w >> 24) | (w << 8);
        }
        return a;
    }();
    return tables;
}

std::uint32_t subWord(std::uint32_t w)
{
    const auto &s = aesTables().sbox;
    return (std::uint32_t(s[w >> 24]) << 24) | (std::uint32_t(s[(w >> 16) & 0xFF]) << 16) |
        (std::uint32_t(s[(w >> 8) & 0xFF]) << 8) | s[w & 0xFF];
}

} // namespace

// ---- SHA-1

void Sha1::reset()
{
    m_state = kSha1Init;
    m_buffered = 0;
    m_total = 0;
}

void Sha1::compress(std::array<std::uint32_t, 5> &state, const Byte *block)
{
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = be32(block + 4 * i);
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // The sums wrap modulo 2^32, as SHA-1 prescribes.
        const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void Sha1::update(const Byte *data, std::size_t count)
{
    m_total += count;
    // A partly filled block must be completed before any new input is compressed, to keep the
    // bytes in order. Afterwards whole blocks are read straight from the caller's data, and fewer
    // than 64 bytes stay buffered.
    if (m_buffered > 0) {
        const std::size_t take = std::min(count, 64 - m_buffered);
        std::memcpy(m_buffer.data() + m_buffered, data, take);
        m_buffered += take;
        data += take;
        count -= take;
        if (m_buffered < 64)
            return;
        compress(m_state, m_buffer.data());
        m_buffered = 0;
    }
    while (count >= 64) {
        compress(m_state, data);
        data += 64;
        count -= 64;
    }
    if (count > 0) {
        std::memcpy(m_buffer.data(), data, count);
        m_buffered = count;
    }
}

void Sha1::finish(Byte *out)
{
    // Taken before the padding goes in, since update() adds the padding to m_total as well.
    const std::uint64_t bits = m_total * 8;
    Byte pad[72] = {0x80};
    // Pads to 56 bytes modulo 64, leaving eight for the length. With 55 bytes buffered one padding
    // byte is enough; with 56 it takes 64 and a further block.
    const std::size_t padLength = m_buffered < 56 ? 56 - m_buffered : 120 - m_buffered;
    update(pad, padLength);
    Byte length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<Byte>(bits >> (56 - 8 * i));
    // These eight bytes complete the last block, so m_state now holds the digest.
    update(length, 8);
    for (int i = 0; i < 5; ++i)
        putBe32(out + 4 * i, m_state[static_cast<std::size_t>(i)]);
    reset();
}

void Sha1::restoreState(const std::array<std::uint32_t, 5> &words)
{
    m_state = words;
    m_buffered = 0;
    // Counts the pad block already compressed into these words, so that finish() writes the right
    // message length.
    m_total = 64;
}

// ---- HMAC-SHA1

HmacSha1::HmacSha1(ByteSpan key)
{
    // Zero filling pads a short key to the block size; a key over 64 bytes is replaced by its
    // 20-byte digest.
    Byte block[64] = {};
    if (key.size() <= 64) {
        std::memcpy(block, key.data(), key.size());
    } else {
        Sha1 hash;
        hash.update(key.data(), key.size());
        hash.finish(block);
    }
    for (Byte &b : block)
        b ^= 0x36;
    m_engine.reset();
    m_engine.update(block, 64);
    m_engine.saveState(m_inner);
    for (Byte &b : block)
        b ^= 0x6A; // 0x36 ^ 0x6A == 0x5C
    m_engine.reset();
    m_engine.update(block, 64);
    m_engine.saveState(m_outer);
    // Leaves the engine just past the inner pad, where a message begins.
    m_engine.restoreState(m_inner);
}

void HmacSha1::finish(Byte *out)
{
    Byte inner[20];
    m_engine.finish(inner);
    // finish() has reset the engine, so the outer pad state has to be loaded before the inner
    // digest is hashed. The last line loads the inner state again for the next message.
    m_engine.restoreState(m_outer);
    m_engine.update(inner, 20);
    m_engine.finish(out);
    m_engine.restoreState(m_inner);
}

// ---- PBKDF2

ByteList pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, std::size_t length, int iterations)
{
    HmacSha1 hmac(password);
    ByteList out;
    out.reserve(length + 20);
    // Each pass yields 20 bytes and has its own index, counted from 1. A length of 66 takes four
    // passes, and the 80 bytes are cut to 66 at the end; a length of 0 gives an empty list.
    for (std::uint32_t index = 1; out.size() < length; ++index) {
        Byte u[20];
        hmac.update(salt.data(), salt.size());
        Byte counter[4];
        putBe32(counter, index);
        hmac.update(counter, 4);
        hmac.finish(u);
        std::array<std::uint32_t, 5> t;
        for (int i = 0; i < 5; ++i)
            t[static_cast<std::size_t>(i)] = be32(u + 4 * i);
        // Later rounds: one padded block from the previous value, compressed
        // from the inner and then the outer pad state.
        Byte block[64] = {};
        std::memcpy(block, u, 20);
        block[20] = 0x80;
        // The message length in bits: a 64-byte pad block and a 20-byte digest, 84 * 8 = 672. It
        // is the same for the inner and the outer hash, so bytes 20 to 63 stay fixed and each
        // compression replaces just the first 20.
        putBe32(block + 60, 672);
        std::array<std::uint32_t, 5> value = t;
        // Starts at 1 because the HMAC above was the first round.
        for (int round = 1; round < iterations; ++round) {
            std::array<std::uint32_t, 5> state = hmac.innerState();
            Sha1::compress(state, block);
            for (int i = 0; i < 5; ++i)
                putBe32(block + 4 * i, state[static_cast<std::size_t>(i)]);
            state = hmac.outerState();
            Sha1::compress(state, block);
            for (int i = 0; i < 5; ++i) {
                putBe32(block + 4 * i, state[static_cast<std::size_t>(i)]);
                value[static_cast<std::size_t>(i)] = state[static_cast<std::size_t>(i)];
                // The result is the XOR of the values of all rounds, while the block carries the
                // latest one into the next round.
                t[static_cast<std::size_t>(i)] ^= value[static_cast<std::size_t>(i)];
            }
        }
        for (int i = 0; i < 5; ++i) {
            Byte w[4];
            putBe32(w, t[static_cast<std::size_t>(i)]);
            out.insert(out.end(), w, w + 4);
        }
    }
    out.resize(length);
    return out;
}

// ---- AES-CTR

AesCtr::AesCtr(ByteSpan key, ByteSpan counterBlock)
{
    // Both sizes are checked before the copies below, which rely on them.
    if (counterBlock.size() != 16)
        throw std::invalid_argument("iv: Must be 16 bytes (" + std::to_string(counterBlock.size()) + ")");
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw std::invalid_argument("key: Must be 16, 24 or 32 bytes (" + std::to_string(key.size()) + ")");
    std::memcpy(m_counter.data(), counterBlock.data(), 16);
    const int nk = static_cast<int>(key.size() / 4);
    // Keys of 16, 24 and 32 bytes give 10, 12 and 14 rounds, and so 44, 52 and 60 key words: four
    // for each round and four for the initial XOR.
    m_rounds = nk + 6;
    const int total = 4 * (m_rounds + 1);
    m_roundKeys.resize(static_cast<std::size_t>(total));
    for (int i = 0; i < nk; ++i)
        m_roundKeys[static_cast<std::size_t>(i)] = be32(key.data() + 4 * i);
    std::uint32_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = m_roundKeys[static_cast<std::size_t>(i - 1)];
        if (i % nk == 0) {
            // The first word of each key-length group is rotated by one byte, substituted and
            // mixed with the round constant, which doubles in the AES field each time.
            temp = subWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            rcon = xtime(static_cast<Byte>(rcon));
        } else if (nk > 6 && i % nk == 4) {
            // This extra substitution in mid-group applies to 32-byte keys alone.
            temp = subWord(temp);
        }
        m_roundKeys[static_cast<std::size_t>(i)] = m_roundKeys[static_cast<std::size_t>(i - nk)] ^ temp;
    }
}

void AesCtr::encryptBlock(const Byte *in, Byte *out) const
{
    const AesTables &a = aesTables();
    const std::uint32_t *rk = m_roundKeys.data();
    std::uint32_t s0 = be32(in) ^ rk[0], s1 = be32(in + 4) ^ rk[1], s2 = be32(in + 8) ^ rk[2],
                  s3 = be32(in + 12) ^ rk[3];
    for (int r = 1; r < m_rounds; ++r) {
        rk += 4;
        // Taking the bytes from s0, s1, s2 and s3 in turn performs the row shift. All four new
        // words are computed from the old ones before any is replaced.
        const std::uint32_t t0 =
            a.t[0][s0 >> 24] ^ a.t[1][(s1 >> 16) & 0xFF] ^ a.t[2][(s2 >> 8) & 0xFF] ^ a.t[3][s3 & 0xFF] ^ rk[0];
        const std::uint32_t t1 =
            a.t[0][s1 >> 24] ^ a.t[1][(s2 >> 16) & 0xFF] ^ a.t[2][(s3 >> 8) & 0xFF] ^ a.t[3][s0 & 0xFF] ^ rk[1];
        const std::uint32_t t2 =
            a.t[0][s2 >> 24] ^ a.t[1][(s3 >> 16) & 0xFF] ^ a.t[2][(s0 >> 8) & 0xFF] ^ a.t[3][s1 & 0xFF] ^ rk[2];
        const std::uint32_t t3 =
            a.t[0][s3 >> 24] ^ a.t[1][(s0 >> 16) & 0xFF] ^ a.t[2][(s1 >> 8) & 0xFF] ^ a.t[3][s2 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto &s = a.sbox;
    // The last round has no column mixing, so it uses the plain S-box instead of the joined
    // tables.
    const auto last = [&](std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t k) {
        return ((std::uint32_t(s[w0 >> 24]) << 24) | (std::uint32_t(s[(w1 >> 16) & 0xFF]) << 16) |
                (std::uint32_t(s[(w2 >> 8) & 0xFF]) << 8) | s[w3 & 0xFF]) ^
            k;
    };
    putBe32(out, last(s0, s1, s2, s3, rk[0]));
    putBe32(out + 4, last(s1, s2, s3, s0, rk[1]));
    putBe32(out + 8, last(s2, s3, s0, s1, rk[2]));
    putBe32(out + 12, last(s3, s0, s1, s2, rk[3]));
}

void AesCtr::nextKeystream()
{
    for (int half = 0; half < 2; ++half) {
        // Encrypting before counting up makes the given counter block itself the first one used.
        encryptBlock(m_counter.data(), m_keystream.data() + 16 * half);
        // Little-endian step: the carry moves on just when a byte wraps to 0, so FF 00 becomes 00
        // 01.
        for (Byte &b : m_counter)
            if (++b != 0)
                break;
    }
    m_used = 0;
}

void AesCtr::xorInPlace(Byte *data, std::size_t count)
{
    while (count > 0) {
        // m_used starts at 32, so the first call generates keystream. Unused bytes stay for the
        // next call, so data must be passed in stream order. The same operation encrypts and
        // decrypts, given an object at the same keystream position.
        if (m_used == 32)
            nextKeystream();
        const std::size_t take = std::min(count, 32 - m_used);
        for (std::size_t i = 0; i < take; ++i)
            data[i] ^= m_keystream[m_used + i];
        m_used += take;
        data += take;
        count -= take;
    }
}

} // namespace quorvel::archive
