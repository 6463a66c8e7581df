/*
 * Compares the CRC-32 functions with fixed values and with zlib as the reference. The checksum of
 * one piece serves as the start value for the next, so the tests vary lengths, split points,
 * alignments and start values.
 */
#include "app/files/io/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

using namespace quorvel::archive;

TEST(Crc32, KnownValues)
{
    const std::string digits = "123456789";
    EXPECT_EQ(updateCrc32(ByteSpan(reinterpret_cast<const Byte *>(digits.data()), digits.size())), 0xCBF43926u);
    const ByteList abc{'a', 'b', 'c'};
    EXPECT_EQ(updateCrc32(abc), 0x352441C2u);
    EXPECT_EQ(updateCrc32(ByteSpan()), 0u);
    // No input returns the running value unchanged, so empty pieces in a stream do no harm.
    EXPECT_EQ(updateCrc32(ByteSpan(), 0x1234u), 0x1234u);
    // Only the low eight bits of an int element count: 0x141 is treated as 0x41.
    const std::vector<int> listA{0x141};
    EXPECT_EQ(updateCrc32(std::span<const int>(listA)), updateCrc32(ByteList{0x41}));
    EXPECT_EQ(crc32Table()[1], 0x77073096u);
}

// Every length around the strategy boundaries, split at every point, matches zlib.
TEST(Crc32, MatchesZlibAcrossLengthsAndSplits)
{
    // The fixed seed gives the same data on each run, so a reported length and split can be
    // reproduced.
    std::mt19937 rng(42);
    ByteList data(5000);
    for (Byte &b : data)
        b = static_cast<Byte>(rng());
    for (std::size_t n :
         {1u, 7u, 8u, 31u, 32u, 33u, 63u, 64u, 72u, 73u, 80u, 81u, 100u, 120u, 121u, 1000u, 4999u, 5000u}) {
        const auto ref = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(n)));
        ASSERT_EQ(updateCrc32(ByteSpan(data.data(), n)), ref) << n;
        // Up to 100 bytes the split moves one byte at a time, above that by 37: a length of 120 is
        // split at 0, 37, 74 and 111.
        for (std::size_t split = 0; split <= n; split += (n > 100 ? 37 : 1)) {
            const std::uint32_t a = updateCrc32(ByteSpan(data.data(), split));
            ASSERT_EQ(updateCrc32(ByteSpan(data.data() + split, n - split), a), ref) << n << "/" << split;
        }
    }
    Crc32Sink sink;
    sink.add(ByteList(data.begin(), data.begin() + 100));
    // addBytes returns the checksum over everything added so far, here 100 + 4900 bytes.
    EXPECT_EQ(sink.addBytes(ByteSpan(data).subspan(100)), static_cast<std::uint32_t>(crc32(0, data.data(), 5000)));
}

// The folding form (where the processor has it) and the table form agree with zlib
// for every length around the 16- and 64-byte steps of the folding, at every
// alignment, and from any running value.
TEST(Crc32, FoldingAndTableFormsMatchZlib)
{
    std::mt19937 rng(7);
    ByteList data(4096 + 32);
    for (Byte &b : data)
        b = static_cast<Byte>(rng());
    // Sixteen successive offsets cover each possible start address modulo 16.
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t n = 0; n <= 400; ++n) {
            const Byte *at = data.data() + offset;
            const auto ref = static_cast<std::uint32_t>(crc32(0xA5A5A5A5u, at, static_cast<uInt>(n)));
            ASSERT_EQ(updateCrc32(at, static_cast<std::int64_t>(n), 0xA5A5A5A5u), ref) << offset << "/" << n;
            // Called directly, so the table form is also tested on processors where updateCrc32
            // takes the folding path.
            ASSERT_EQ(updateCrc32ByTables(at, static_cast<std::int64_t>(n), 0xA5A5A5A5u), ref) << offset << "/" << n;
        }
    }
    const auto ref = static_cast<std::uint32_t>(crc32(0, data.data(), 4096));
    EXPECT_EQ(updateCrc32(data.data(), 4096), ref);
    EXPECT_EQ(updateCrc32ByTables(data.data(), 4096), ref);
}
