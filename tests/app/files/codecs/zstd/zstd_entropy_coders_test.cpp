#include "zstd_test_data.h"

#include "app/files/codecs/zstd/zstd_errors.h"
#include "app/files/codecs/zstd/zstd_literal_encoder.h"
#include "app/files/codecs/zstd/zstd_literals.h"
#include "app/files/codecs/zstd/zstd_sequence_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

ZstdLiteralEncoder encoderFor(int64_t minimum)
{
    ZstdLiteralEncoder e;
    e.minimumLiteralCount = minimum;
    return e;
}

// Skewed literals that compress: mostly a few letters.
ByteList skewed(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    ByteList out(n);
    for (auto &b : out)
        b = uint8_t("aaaabbbcde"[rng() % 10]);
    return out;
}

// Literals whose four quarters (the four streams of a section) are each either dense,
// mostly one letter of a short code, or sparse, spread over 64 letters of long codes:
// a dense stream takes about two literals per look-up, a sparse one one, so the streams
// reach the ends of their parts at different times.
ByteList quarters(size_t n, const char *kinds, uint32_t seed)
{
    std::mt19937 rng(seed);
    ByteList out(n);
    const size_t segment = (n + 3) / 4;
    for (size_t i = 0; i < n; ++i) {
        if (kinds[i / segment] == 'd')
            out[i] = rng() % 10 < 9 ? uint8_t('a') : uint8_t('b' + rng() % 4);
        else
            out[i] = uint8_t(64 + rng() % 64);
    }
    return out;
}

} // namespace

// Each stream stops short of the next one's part, however fast it runs, and sections
// on both sides of the size that takes two literals per look-up decode the same.
TEST(ZstdLiteralsDecoder, StreamsOfUnevenDensityKeepToTheirParts)
{
    for (const char *kinds : {"dsss", "sdss", "ssds", "sssd", "dddd", "ssss", "dsds"}) {
        for (int n : {8191, 8192, 8193, 60000, 131072}) {
            SCOPED_TRACE(std::string(kinds) + ", " + std::to_string(n) + " literals");
            ZstdLiteralEncoder e = encoderFor(64);
            const ByteList lit = quarters(size_t(n), kinds, uint32_t(n));
            std::vector<uint8_t> section(size_t(n) * 2 + 64);
            const int64_t size = compressLiterals(e, section.data(), int64_t(section.size()), lit.data(), 0, n, false);
            ASSERT_NE((section[0] >> 2) & 3, 0); // four streams
            ZstdLiteralsDecoder d;
            std::vector<uint8_t> dest(size_t(n) + 64, 0xEE);
            EXPECT_EQ(decodeLiteralsSection(d, section.data(), 0, size, 131072, dest.data(), 0), size);
            EXPECT_EQ(ByteList(dest.begin(), dest.begin() + n), lit);
        }
    }
}

// A section whose header declares fewer literals than its streams carry: the streams
// hold far more bits than their parts take, and decoding stops at each part's end,
// writing nothing past the declared literals, and fails.
TEST(ZstdLiteralsDecoder, StreamsLongerThanTheirPartsFailWithoutWritingPastThem)
{
    const int n = 60000;
    for (int declared : {8192, 20000, 59000}) {
        SCOPED_TRACE(std::to_string(declared) + " literals declared");
        ZstdLiteralEncoder e = encoderFor(64);
        const ByteList lit = quarters(size_t(n), "dddd", 7);
        std::vector<uint8_t> section(size_t(n) * 2 + 64);
        const int64_t size = compressLiterals(e, section.data(), int64_t(section.size()), lit.data(), 0, n, false);
        ASSERT_EQ((section[0] >> 2) & 3, 3); // 18-bit sizes
        // the regenerated size sits in bits 4 to 21 of the header's first three bytes
        uint32_t header = section[0] | uint32_t(section[1]) << 8 | uint32_t(section[2]) << 16;
        header = (header & ~(uint32_t(0x3FFFF) << 4)) | uint32_t(declared) << 4;
        section[0] = uint8_t(header), section[1] = uint8_t(header >> 8), section[2] = uint8_t(header >> 16);
        ZstdLiteralsDecoder d;
        std::vector<uint8_t> dest(size_t(n) + 64, 0xEE);
        EXPECT_THROW(decodeLiteralsSection(d, section.data(), 0, size, 131072, dest.data(), 0), ZstdHuffmanException);
        EXPECT_EQ(std::count(dest.begin() + declared, dest.end(), 0xEE), long(dest.size()) - declared);
    }
}

TEST(ZstdLiteralEncoder, SectionTypesAndHeaders)
{
    std::vector<uint8_t> out(4096);
    {
        // 63 literals at the minimum of 64 stay raw, behind a 2-byte header
        ZstdLiteralEncoder e = encoderFor(64);
        const ByteList lit = skewed(63, 1);
        EXPECT_EQ(compressLiterals(e, out.data(), 4096, lit.data(), 0, 63, false), 65);
        EXPECT_EQ(out[0], uint8_t((63 << 4 | 4) & 0xFF));
        EXPECT_EQ(out[1], uint8_t(63 >> 4));
    }
    {
        // 8 literals at the minimum of the strongest level are considered: all equal, RLE
        ZstdLiteralEncoder e = encoderFor(8);
        const ByteList lit(8, 'z');
        EXPECT_EQ(compressLiterals(e, out.data(), 4096, lit.data(), 0, 8, false), 2);
        EXPECT_EQ(out[0], uint8_t(8 << 3 | 1));
        EXPECT_EQ(out[1], 'z');
    }
    for (const auto &[n, format] : std::vector<std::pair<int, int>>{{255, 0}, {256, 1}, {2000, 2}, {20000, 3}}) {
        ZstdLiteralEncoder e = encoderFor(64);
        const ByteList lit = skewed(size_t(n), uint32_t(n));
        std::vector<uint8_t> big(size_t(n) * 2 + 64);
        const int64_t size = compressLiterals(e, big.data(), int64_t(big.size()), lit.data(), 0, n, false);
        EXPECT_EQ(big[0] & 3, 2) << n; // compressed with a new tree
        EXPECT_EQ((big[0] >> 2) & 3, format) << n; // one stream below 256 literals, else four
        EXPECT_LT(size, n);
        // the section decodes back to the literals
        ZstdLiteralsDecoder d;
        std::vector<uint8_t> dest(size_t(n) + 64);
        EXPECT_EQ(decodeLiteralsSection(d, big.data(), 0, size, 131072, dest.data(), 0), size);
        EXPECT_EQ(ByteList(dest.begin(), dest.begin() + n), lit) << n;
        EXPECT_TRUE(e.newTable);
        commitLiteralTable(e);
        EXPECT_TRUE(e.previousValid);
    }
    {
        // flat random literals do not pay: raw
        ZstdLiteralEncoder e = encoderFor(64);
        const ByteList lit = randomData(5000, 3);
        std::vector<uint8_t> big(6000);
        EXPECT_EQ(compressLiterals(e, big.data(), 6000, lit.data(), 0, 5000, false), 5003);
        EXPECT_EQ(big[0] & 3, 0);
    }
}

TEST(ZstdLiteralEncoder, PreviousTreeIsReusedForSmallSectionsOnFastLevels)
{
    ZstdLiteralEncoder e = encoderFor(64);
    e.preferPrevious = true;
    std::vector<uint8_t> out(8192);
    const ByteList first = skewed(4000, 8);
    compressLiterals(e, out.data(), 8192, first.data(), 0, 4000, false);
    commitLiteralTable(e);
    const ByteList second = skewed(500, 9);
    const int64_t size = compressLiterals(e, out.data(), 8192, second.data(), 0, 500, false);
    EXPECT_EQ(out[0] & 3, 3); // treeless
    ZstdLiteralsDecoder d;
    std::vector<uint8_t> dest(600);
    // the decoder needs the first section's tree
    std::vector<uint8_t> firstOut(8192);
    ZstdLiteralEncoder again = encoderFor(64);
    const int64_t firstSize = compressLiterals(again, firstOut.data(), 8192, first.data(), 0, 4000, false);
    std::vector<uint8_t> scratch(4100);
    decodeLiteralsSection(d, firstOut.data(), 0, firstSize, 131072, scratch.data(), 0);
    EXPECT_EQ(decodeLiteralsSection(d, out.data(), 0, size, 131072, dest.data(), 0), size);
    EXPECT_EQ(ByteList(dest.begin(), dest.begin() + 500), second);
}

TEST(ZstdSequenceEncoder, SequenceCountForms)
{
    for (const auto &[n, bytes] : std::vector<std::pair<int, ByteList>>{
             {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x80}}, {32511, {0xFE, 0xFF}}, {32512, {0xFF, 0x00, 0x00}}}) {
        ZstdSequenceStore store;
        store.init(131072 * 2, 3);
        for (int i = 0; i < n; ++i) {
            ZstdSequence &s = store.sequences[size_t(i)];
            s = ZstdSequence{uint32_t(i % 5), uint32_t(i % 7), uint32_t(4 + i % 100), 0};
        }
        store.sequenceCount = n;
        ZstdSequenceCoder coder;
        std::vector<uint8_t> out(1 << 20);
        const int64_t size = writeSequencesSection(coder, out.data(), 0, int64_t(out.size()), store, 0, n);
        ASSERT_GE(size, int64_t(bytes.size())) << n;
        EXPECT_EQ(ByteList(out.begin(), out.begin() + long(bytes.size())), bytes) << n;
    }
}

TEST(ZstdSequenceEncoder, ModesFollowTheHistograms)
{
    ZstdSequenceStore store;
    store.init(131072, 4);
    // every sequence with the same literal length code and n >= 3: RLE for that field
    for (int i = 0; i < 10; ++i)
        store.sequences[size_t(i)] = ZstdSequence{2, uint32_t(i), uint32_t(10 + i), 0};
    store.sequenceCount = 10;
    ZstdSequenceCoder coder;
    coder.matcherFamily = 0;
    std::vector<uint8_t> out(4096);
    writeSequencesSection(coder, out.data(), 0, 4096, store, 0, 10);
    EXPECT_EQ(coder.modes[0], 1);
    EXPECT_EQ(out[1] >> 6, 1);
    // with two sequences the same field is predefined
    store.sequenceCount = 2;
    writeSequencesSection(coder, out.data(), 0, 4096, store, 0, 2);
    EXPECT_EQ(coder.modes[0], 0);
    // an offset code above 28 makes the predefined offsets table unusable
    for (int i = 0; i < 10; ++i)
        store.sequences[size_t(i)] =
            ZstdSequence{uint32_t(i), uint32_t(i), uint32_t((1u << 29) + uint32_t(i) * 977), 0};
    store.sequenceCount = 10;
    writeSequencesSection(coder, out.data(), 0, 4096, store, 0, 10);
    EXPECT_NE(coder.modes[1], 0);
}
