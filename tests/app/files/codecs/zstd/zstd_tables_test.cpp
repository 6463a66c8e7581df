/*
 * Checks the building blocks of the zstd codec apart from any frame: the XXH64 digest, the FSE
 * tables and the parameters chosen per level. Expected values come from fixed constants, from
 * properties that must hold for random input, or from a second implementation written here. The
 * FSE tests follow the order of use: counts are normalised to a table size, the result is spread
 * over the cells, and descriptions and encoding tables are made from it. Random inputs use fixed
 * seeds, so a failure repeats.
 */
#include "app/files/codecs/zstd/fse_tables.h"
#include "app/files/codecs/zstd/xxhash64.h"
#include "app/files/codecs/zstd/zstd_errors.h"
#include "app/files/codecs/zstd/zstd_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace quorvel::codecs;

namespace {

uint64_t digestOf(const std::string &s)
{
    Xxh64State st;
    updateXxHash64(st, reinterpret_cast<const uint8_t *>(s.data()), 0, int64_t(s.size()));
    return xxHash64Digest(st);
}

// The spread as RFC 8878 (4.1.1) walks it: -1 symbols from the top cell down, then
// each symbol's cells in turn, stepping over the cells the -1 symbols took.
std::vector<uint8_t> spreadByTheFormat(const std::vector<int16_t> &norm, int log)
{
    const int size = 1 << log, mask = size - 1, step = (size >> 1) + (size >> 3) + 3;
    // 0xEE is no symbol number used here, so a cell that was never filled stands out in a
    // comparison.
    std::vector<uint8_t> cells(size_t(size), 0xEE);
    int high = size - 1;
    for (size_t s = 0; s < norm.size(); ++s)
        if (norm[s] == -1)
            cells[size_t(high--)] = uint8_t(s);
    int position = 0;
    // Symbols with -1 drop out of this pass by themselves, as the inner loop runs zero times for
    // them.
    for (size_t s = 0; s < norm.size(); ++s)
        for (int i = 0; i < norm[s]; ++i) {
            cells[size_t(position)] = uint8_t(s);
            do
                position = (position + step) & mask;
            while (position > high);
        }
    return cells;
}

} // namespace

TEST(Xxh64, KnownDigestsAndPiecewiseFeeding)
{
    EXPECT_EQ(digestOf(""), 0xEF46DB3751D8E999ULL);
    EXPECT_EQ(digestOf("abc"), 0x44BC2CF5AD770999ULL);
    // every split of a 100-byte input gives the digest of the whole, and reading the
    // digest does not disturb the state
    std::vector<uint8_t> data(100);
    std::mt19937 rng(5);
    for (auto &b : data)
        b = uint8_t(rng());
    Xxh64State whole;
    updateXxHash64(whole, data.data(), 0, 100);
    const uint64_t expected = xxHash64Digest(whole);
    // Splits 0 and 100 cover an empty first or second piece. The other splits leave partly filled
    // 32-byte stripes that the state has to carry over to the next call.
    for (int split = 0; split <= 100; ++split) {
        Xxh64State st;
        updateXxHash64(st, data.data(), 0, split);
        (void)xxHash64Digest(st);
        updateXxHash64(st, data.data(), split, 100 - split);
        // A zero-length update must leave the digest as it was.
        updateXxHash64(st, data.data(), 0, 0);
        EXPECT_EQ(xxHash64Digest(st), expected) << split;
    }
}

TEST(FseTables, CodeTablesFollowTheBaselines)
{
    for (uint32_t len = 0; len < 64; ++len) {
        const int code = literalLengthCodeTable[len];
        EXPECT_LE(literalLengthBaselines[code], len);
        // Each code covers the lengths from its baseline up to, but not including, baseline +
        // 2^extra bits, so the two checks together pin the one right code.
        EXPECT_LT(len, literalLengthBaselines[code] + (1u << literalLengthExtraBits[code]));
    }
    // The table is indexed by match length minus 3, the shortest match, while the baselines hold
    // real lengths: v = 0 stands for length 3.
    for (uint32_t v = 0; v < 128; ++v) {
        const int code = matchLengthCodeTable[v];
        EXPECT_LE(matchLengthBaselines[code], v + 3);
        EXPECT_LT(v + 3, matchLengthBaselines[code] + (1u << matchLengthExtraBits[code]));
    }
    EXPECT_EQ(inverseLog2Table[0], 0);
    // The small addend keeps exact results from being floored one too low; i = 128 must give 256,
    // not 255. Index 0 is checked on its own because the formula divides by it.
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(inverseLog2Table[i], int(std::floor(256.0 * std::log2(256.0 / i) + 1e-9))) << i;
}

TEST(FseTables, Normalisation)
{
    int16_t norm[4] = {};
    const uint32_t counts[2] = {2, 1};
    ASSERT_TRUE(normalizeFseCounts(norm, 5, counts, 3, 1, false));
    // The exact shares of 32 cells are 21.3 and 10.7. The cells must add up to 32, and the larger
    // count is expected to take the one that rounding leaves over.
    EXPECT_EQ(norm[0], 22);
    EXPECT_EQ(norm[1], 10);
    // one symbol holding every count is refused and nothing is written
    int16_t untouched[3] = {7, 7, 7};
    const uint32_t single[3] = {0, 9, 0};
    EXPECT_FALSE(normalizeFseCounts(untouched, 5, single, 9, 2, false));
    EXPECT_EQ(untouched[0], 7);
    // normalised counts always fill the table exactly
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        uint32_t c[53] = {};
        uint64_t total = 0;
        const int largest = int(rng() % 52) + 1;
        for (int s = 0; s <= largest; ++s) {
            c[s] = rng() % 3 == 0 ? 0 : rng() % (1 + rng() % 5000);
            total += c[s];
        }
        // Raising the first and the last symbol guarantees two different symbols in use, since
        // largest is at least 1. Without that a round could hold a single symbol, which
        // normalisation refuses.
        c[largest] += 1;
        c[0] += 1;
        total += 2;
        const int log = optimalFseTableLog(9, total, largest);
        int16_t n[53];
        ASSERT_TRUE(normalizeFseCounts(n, log, c, total, largest, total >= 2048));
        int sum = 0;
        for (int s = 0; s <= largest; ++s) {
            // A -1 marks a rare symbol that still occupies one whole cell.
            sum += n[s] == -1 ? 1 : n[s];
            // A symbol that occurs must keep a cell, or it could not be coded, and an absent one
            // must not use any.
            EXPECT_EQ(c[s] == 0, n[s] == 0);
        }
        EXPECT_EQ(sum, 1 << log);
    }
}

TEST(FseTables, SpreadDescriptionAndTables)
{
    // a -1 symbol takes the top cell
    const int16_t norm[3] = {-1, 20, 11};
    uint8_t cells[32];
    uint16_t next[3];
    spreadFseSymbols(norm, 2, 32, cells, next);
    EXPECT_EQ(cells[31], 0);
    EXPECT_EQ(next[0], 1);
    EXPECT_EQ(next[1], 20);
    // a spread whose counts do not fill the table does not close
    const int16_t broken[2] = {10, 11};
    EXPECT_THROW(spreadFseSymbols(broken, 1, 32, cells, next), ZstdFseException);
    // description: log 5 in the low nibble, the -1 symbol written as value 0
    uint8_t out[64] = {};
    const int size = writeFseTableDescription(out, 0, norm, 2, 5);
    EXPECT_GT(size, 1);
    // The nibble stores the log minus 5, which makes log 5 read as 0.
    EXPECT_EQ(out[0] & 15, 0);
    EXPECT_EQ((out[0] >> 4) & 15, 0); // first value (count + 1 = 0) in the low bits after the log
    // The counts must add up to exactly 32: 40 is too many here and 20, below, too few.
    const int16_t over[2] = {30, 10};
    EXPECT_THROW(writeFseTableDescription(out, 0, over, 1, 5), ZstdFseEncoderException);
    const int16_t under[2] = {10, 10};
    EXPECT_THROW(writeFseTableDescription(out, 0, under, 1, 5), ZstdFseEncoderException);

    FseEncodingTable predefined;
    buildPredefinedFseTable(predefined, offsetDefaultDistribution, 28, 5);
    EXPECT_EQ(predefined.log, 5);
    EXPECT_EQ(predefined.largestSymbol, 28);

    // an RLE table codes without bits and keeps its state
    FseEncodingTable rle;
    buildRleFseTable(rle, 7);
    uint8_t bits[16] = {};
    BitWriter w(bits, 0, 16);
    const FseSymbolTransform &t = rle.symbols[7];
    // Follows the encoder's arithmetic by hand: the first state is looked up from the symbol's
    // transform, then the bits needed to code the same symbol again are derived from that state.
    // States run from the table size to twice that, so a one-cell table has only state 1.
    const int nb0 = (t.deltaNbBits + 32768) >> 16;
    uint32_t state = rle.stateTable[((((nb0 << 16) - t.deltaNbBits) >> nb0) + t.deltaFindState)];
    const int nb = int((int32_t(state) + t.deltaNbBits) >> 16) & 63;
    EXPECT_EQ(nb0, 0);
    EXPECT_EQ(nb, 0);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(rle.log, 0);
}

TEST(ZstdParams, LevelsAndSourceSizes)
{
    // Level 0 stands for the default level 3; values outside the range are pulled to its nearest
    // end.
    EXPECT_EQ(clampZstdLevel(0), 3);
    EXPECT_EQ(clampZstdLevel(40), 22);
    EXPECT_EQ(clampZstdLevel(-200000), -131072);
    const ZstdParams one = zstdParamsForLevel(1, 1 << 20);
    EXPECT_EQ(one.strategy, 1);
    EXPECT_EQ(one.matcherFamily, 0);
    EXPECT_EQ(one.windowLog, 19);
    EXPECT_EQ(one.hashLog, 14);
    EXPECT_EQ(one.minimumMatch, 7);
    // a small source narrows the window, never below 1 KiB
    const ZstdParams small = zstdParamsForLevel(19, 100);
    EXPECT_EQ(small.windowLog, 10);
    EXPECT_LE(small.hashLog, 8);
    const ZstdParams neg = zstdParamsForLevel(-7, 1 << 20);
    // A negative level passes its magnitude on as the target length.
    EXPECT_EQ(neg.targetLength, 7);
    EXPECT_EQ(neg.matcherFamily, 0);
    // A 1 GiB source is larger than the 128 MiB window of log 27, so the source size does not
    // narrow it.
    const ZstdParams ultra = zstdParamsForLevel(22, int64_t(1) << 30);
    EXPECT_EQ(ultra.windowLog, 27);
    EXPECT_EQ(ultra.matcherFamily, 5);
    EXPECT_EQ(ultra.lookaheadDepth, 3);
}

// Counts with and without -1 symbols and zeros, from 2 symbols to 53, logs 5 to 9:
// every cell holds the symbol the format's walk puts there.
TEST(FseTables, SpreadPutsEverySymbolWhereTheFormatWalks)
{
    std::mt19937 random(31);
    for (int log = 5; log <= 9; ++log) {
        for (int lowShare : {0, 4, 20}) {
            for (int symbols : {2, 9, 36, 53}) {
                const int size = 1 << log;
                std::vector<int16_t> norm(size_t(symbols), 0);
                int left = size;
                for (int s = 0; s < symbols - 1 && left > 1; ++s) {
                    if (int(random() % 100) < lowShare) {
                        norm[size_t(s)] = -1;
                        left -= 1;
                    } else if (random() % 5 != 0) {
                        // Takes at most half of what is left, 16 of 32 cells at first, so at least
                        // one cell remains for the last symbol.
                        norm[size_t(s)] = int16_t(random() % uint32_t(left / 2 + 1));
                        left -= norm[size_t(s)];
                    }
                }
                // The last symbol takes the remainder, which makes the counts fill the table. It
                // is at least 1, so the reference walk always has a free cell.
                norm.back() = int16_t(left);
                SCOPED_TRACE("log " + std::to_string(log) + ", " + std::to_string(symbols) + " symbols, -1 share " +
                             std::to_string(lowShare) + " %");
                std::vector<uint8_t> cells(size_t(size), 0xEE);
                std::vector<uint16_t> next(size_t(symbols), 0);
                spreadFseSymbols(norm.data(), symbols - 1, size, cells.data(), next.data());
                EXPECT_EQ(cells, spreadByTheFormat(norm, log));
                for (int s = 0; s < symbols; ++s)
                    EXPECT_EQ(next[size_t(s)], norm[size_t(s)] == -1 ? 1 : norm[size_t(s)]) << "symbol " << s;
            }
        }
    }
}
