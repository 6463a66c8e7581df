/*
 * Compares the CRC-64 and SHA-256 code with published values and, for CRC-64, with a slow
 * bit-by-bit sum that serves as the reference. The fast forms are run over many lengths and
 * alignments and are also continued from a running value, since callers may sum data in pieces.
 */
#include "app/files/codecs/xz/crc64.h"
#include "app/files/codecs/xz/sha256.h"
#include "tests/app/files/codecs/lzma/codec_peers.h"

#include <gtest/gtest.h>

using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

// The plain bit-by-bit CRC-64 of the XZ format.
uint64_t bitwiseCrc64(const Bytes &bytes)
{
    // The register starts with all bits set and is inverted at the end, so empty input gives 0.
    uint64_t v = ~uint64_t(0);
    for (uint8_t b : bytes) {
        v ^= b;
        for (int k = 0; k < 8; ++k)
            v = (v & 1) ? (v >> 1) ^ 0xC96C5795D7870F42ULL : v >> 1;
    }
    return ~v;
}

} // namespace

TEST(Crc64, knownValuesAndPieces)
{
    const Bytes check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(updateCrc64(check.data(), check.size(), 0), 0x995DC9BBDF1939FAULL);
    EXPECT_EQ(updateCrc64(nullptr, 0, 0), 0u);
    const Bytes data = randomBytes(1000);
    // Lengths on both sides of the eight-byte steps, and piecewise sums.
    for (size_t n : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 999u, 1000u}) {
        const Bytes part(data.begin(), data.begin() + long(n));
        EXPECT_EQ(updateCrc64(part.data(), n, 0), bitwiseCrc64(part)) << n;
        // A finished sum passed as the third argument continues it. For n = 17 the pieces are 5
        // and 12 bytes; for n = 1 the first piece is empty.
        const size_t split = n / 3;
        EXPECT_EQ(updateCrc64(part.data() + split, n - split, updateCrc64(part.data(), split, 0)), bitwiseCrc64(part));
    }
    Crc64Check sum;
    sum.update(check.data(), check.size());
    const auto bytes = sum.checkBytes();
    // The check bytes are stored low byte first, so the sum 0x995D...39FA starts with FA and ends
    // with 99.
    EXPECT_EQ(bytes[0], 0xFA);
    EXPECT_EQ(bytes[7], 0x99);
    EXPECT_STREQ(xzCheckName(XZCheck::crc64), "XZCheck.crc64");
}

TEST(Sha256, knownDigests)
{
    auto hex = [](const std::array<uint8_t, 32> &d) {
        std::string s;
        // Two digits and the terminating zero.
        char buf[3];
        for (uint8_t b : d) {
            snprintf(buf, sizeof buf, "%02x", b);
            s += buf;
        }
        return s;
    };
    Sha256 empty;
    EXPECT_EQ(hex(empty.digest()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Sha256 abc;
    abc.update(reinterpret_cast<const uint8_t *>("abc"), 3);
    EXPECT_EQ(hex(abc.digest()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes plus SHA-256's marker byte and 8-byte length make 65, so the padding spills
    // into a second 64-byte block.
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    Sha256 pieces;
    for (char c : two)
        pieces.update(reinterpret_cast<const uint8_t *>(&c), 1);
    EXPECT_EQ(hex(pieces.digest()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// The folding form (where the processor has it) and the table form agree with the
// bit-by-bit sum for every length around the 16- and 64-byte steps of the folding,
// at every alignment, continuing from a running value.
TEST(Crc64, foldingAndTableFormsMatchTheBitwiseSum)
{
    // The 16 extra bytes leave room for the largest offset, 15, in front of 600 bytes.
    Bytes data(600 + 16);
    uint32_t seed = 12345;
    for (uint8_t &b : data) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    for (size_t offset = 0; offset < 16; ++offset) {
        // Takes every length up to 200, then each seventh one to keep the run short.
        for (size_t n = 0; n <= 600; n += (n < 200 ? 1 : 7)) {
            const Bytes head(data.begin() + long(offset), data.begin() + long(offset + n / 3));
            const Bytes whole(data.begin() + long(offset), data.begin() + long(offset + n));
            const uint64_t expected = bitwiseCrc64(whole);
            // The first third is summed by the reference, so an error in continuing can't cancel
            // itself out in the form under test.
            const uint64_t running = bitwiseCrc64(head);
            const uint8_t *rest = data.data() + offset + n / 3;
            // ASSERT stops at the first mismatch, which would otherwise repeat for thousands of
            // combinations.
            ASSERT_EQ(updateCrc64(rest, n - n / 3, running), expected) << offset << "/" << n;
            ASSERT_EQ(updateCrc64ByTables(rest, n - n / 3, running), expected) << offset << "/" << n;
        }
    }
}
