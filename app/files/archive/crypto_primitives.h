#pragma once

#include "app/files/io/byte_types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel::archive {

// SHA-1 (FIPS 180-4), for the HMAC under WinZip AES.
class Sha1
{
public:
    Sha1() { reset(); }
    void reset();
    void update(const Byte *data, std::size_t count);
    // Writes the 20-byte digest and resets.
    void finish(Byte *out);
    void saveState(std::array<std::uint32_t, 5> &words) const { words = m_state; }
    // The state of an engine that has taken exactly one 64-byte block.
    void restoreState(const std::array<std::uint32_t, 5> &words);
    // One compression of a 64-byte block into the state.
    static void compress(std::array<std::uint32_t, 5> &state, const Byte *block);

private:
    std::array<std::uint32_t, 5> m_state{};
    std::array<Byte, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_total = 0;
};

// HMAC-SHA1 (RFC 2104) that keeps its pad states, so one key serves many messages.
class HmacSha1
{
public:
    explicit HmacSha1(ByteSpan key);
    void update(const Byte *data, std::size_t count) { m_engine.update(data, count); }
    // Writes the 20-byte code and makes the object ready for the next message.
    void finish(Byte *out);
    const std::array<std::uint32_t, 5> &innerState() const { return m_inner; }
    const std::array<std::uint32_t, 5> &outerState() const { return m_outer; }

private:
    Sha1 m_engine;
    std::array<std::uint32_t, 5> m_inner{};
    std::array<std::uint32_t, 5> m_outer{};
};

// PBKDF2 with HMAC-SHA1 (RFC 8018), `iterations` rounds (WinZip AES uses 1000).
ByteList pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, std::size_t length, int iterations = 1000);

// AES (FIPS 197) in the encrypting direction as the keystream of counter mode
// with the WinZip convention: a 128-bit little-endian counter starting at the
// given block. Keys of 16, 24 or 32 bytes (std::invalid_argument otherwise).
class AesCtr
{
public:
    AesCtr(ByteSpan key, ByteSpan counterBlock);
    // XORs the bytes in place with the keystream; any chunking gives the same result.
    void xorInPlace(Byte *data, std::size_t count);
    // One block encryption (for tests against the standard's vectors).
    void encryptBlock(const Byte *in, Byte *out) const;

private:
    void nextKeystream();

    std::vector<std::uint32_t> m_roundKeys;
    int m_rounds = 0;
    std::array<Byte, 16> m_counter{};
    std::array<Byte, 32> m_keystream{};
    std::size_t m_used = 32;
};

} // namespace quorvel::archive
