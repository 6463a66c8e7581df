/*
 * Builds and prices the finite state entropy tables of a Zstandard encoder. Symbol counts pass
 * through optimalFseTableLog, which picks a table size, and normalizeFseCounts, which scales them
 * to shares that fill 1 << log cells; writeFseTableDescription then stores the shares and
 * buildFseEncodingTable turns them into state transitions. A share of -1 marks a rare symbol that
 * still takes one cell. The cost functions estimate what a set of counts takes under different
 * tables, so that a caller can compare them.
 */
#include "app/files/codecs/zstd/fse_tables.h"

#include "app/files/codecs/zstd/zstd_errors.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quorvel::codecs {

// Cells per code, with -1 counted as one. These add up to 64, so the table goes with log 6.
const int16_t literalLengthDefaultDistribution[36] = {4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1,  1,  2,  2,
                                                      2, 2, 2, 2, 2, 2, 2, 3, 2, 1, 1, 1, 1, 1, -1, -1, -1, -1};
const int16_t matchLengthDefaultDistribution[53] = {1, 4, 3, 2, 2, 2, 2, 2, 2, 1, 1,  1,  1,  1,  1,  1,  1, 1,
                                                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1, 1,
                                                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1};
// Adds up to 32 cells, which goes with log 5.
const int16_t offsetDefaultDistribution[29] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 1,  1,  1,  1,  1, 1,
                                               1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1};
// A length is its code's baseline plus the value of the extra bits: 21 is code 18, baseline 20,
// with its one extra bit set.
const uint32_t literalLengthBaselines[36] = {0,  1,  2,   3,   4,   5,    6,    7,    8,    9,     10,    11,
                                             12, 13, 14,  15,  16,  18,   20,   22,   24,   28,    32,    40,
                                             48, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
const uint8_t literalLengthExtraBits[36] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  1,  1,
                                            1, 1, 2, 2, 3, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint32_t matchLengthBaselines[53] = {3,  4,   5,   6,   7,    8,    9,    10,   11,    12,    13,   14, 15, 16,
                                           17, 18,  19,  20,  21,   22,   23,   24,   25,    26,    27,   28, 29, 30,
                                           31, 32,  33,  34,  35,   37,   39,   41,   43,    47,    51,   59, 67, 83,
                                           99, 131, 259, 515, 1027, 2051, 4099, 8195, 16387, 32771, 65539};
const uint8_t matchLengthExtraBits[53] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  1,  1,  1, 1,
                                          2, 2, 3, 3, 4, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

const uint8_t literalLengthCodeTable[64] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                            16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 20, 20, 21, 21, 21, 21,
                                            22, 22, 22, 22, 22, 22, 22, 22, 23, 23, 23, 23, 23, 23, 23, 23,
                                            24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24};
// Indexed by match length less 3, the shortest match. Length 38 is index 35 and code 33, whose
// baseline is 37 with one extra bit.
const uint8_t matchLengthCodeTable[128] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    26, 27, 28, 29, 30, 31, 32, 32, 33, 33, 34, 34, 35, 35, 36, 36, 36, 36, 37, 37, 37, 37, 38, 38, 38, 38,
    38, 38, 38, 38, 39, 39, 39, 39, 39, 39, 39, 39, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40,
    40, 40, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 42, 42, 42, 42, 42, 42, 42, 42,
    42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42};
// Entry i is -log2(i / 256) in units of 1/256 bit: entry 128 is 256, one bit, and entry 64 is 512,
// two bits. Entry 0 has no logarithm and holds 0.
const uint16_t inverseLog2Table[256] = {
    0,   2048, 1792, 1642, 1536, 1453, 1386, 1329, 1280, 1236, 1197, 1162, 1130, 1100, 1073, 1047, 1024, 1001, 980, 960,
    941, 923,  906,  889,  874,  859,  844,  830,  817,  804,  791,  779,  768,  756,  745,  734,  724,  714,  704, 694,
    685, 676,  667,  658,  650,  642,  633,  626,  618,  610,  603,  595,  588,  581,  574,  567,  561,  554,  548, 542,
    535, 529,  523,  517,  512,  506,  500,  495,  489,  484,  478,  473,  468,  463,  458,  453,  448,  443,  438, 434,
    429, 424,  420,  415,  411,  407,  402,  398,  394,  390,  386,  382,  377,  373,  370,  366,  362,  358,  354, 350,
    347, 343,  339,  336,  332,  329,  325,  322,  318,  315,  311,  308,  305,  302,  298,  295,  292,  289,  286, 282,
    279, 276,  273,  270,  267,  264,  261,  258,  256,  253,  250,  247,  244,  241,  239,  236,  233,  230,  228, 225,
    222, 220,  217,  215,  212,  209,  207,  204,  202,  199,  197,  194,  192,  190,  187,  185,  182,  180,  178, 175,
    173, 171,  168,  166,  164,  162,  159,  157,  155,  153,  151,  149,  146,  144,  142,  140,  138,  136,  134, 132,
    130, 128,  126,  123,  121,  119,  117,  115,  114,  112,  110,  108,  106,  104,  102,  100,  98,   96,   94,  93,
    91,  89,   87,   85,   83,   82,   80,   78,   76,   74,   73,   71,   69,   67,   66,   64,   62,   61,   59,  57,
    55,  54,   52,   50,   49,   47,   46,   44,   42,   41,   39,   37,   36,   34,   33,   31,   30,   28,   26,  25,
    23,  22,   20,   19,   17,   16,   14,   13,   11,   10,   8,    7,    5,    4,    2,    1,
};

// Gives each cell its symbol. Symbols of share -1 take single cells from the top down, the others
// are dealt out along a walk of fixed step. A decoder repeats this walk from the same shares, so
// the order and the step are part of the format. tableSize has to be a power of two.
void spreadFseSymbols(const int16_t *normalized, int largestSymbol, int tableSize, uint8_t *cellSymbols,
                      uint16_t *nextStateCounts)
{
    int high = tableSize - 1;
    for (int s = 0; s <= largestSymbol; ++s) {
        if (normalized[s] == -1) {
            if (high >= 0)
                cellSymbols[high] = uint8_t(s);
            --high;
            nextStateCounts[s] = 1;
        } else {
            nextStateCounts[s] = uint16_t(normalized[s] < 0 ? 0 : normalized[s]);
        }
    }
    const int mask = tableSize - 1;
    // Odd for sizes from 16 up, so the walk meets each cell once before it returns to 0. With 32
    // cells the step is 16 + 4 + 3 = 23, and the walk goes 0, 23, 14, 5, 28 and so on.
    const int step = (tableSize >> 1) + (tableSize >> 3) + 3;
    int position = 0;
    if (high >= 0 && tableSize <= 512) {
        // Lay the symbols out in order first, then place them: no branch per symbol.
        // Each symbol's run is written 8 bytes at a time (the 8 bytes of slack take
        // the last run's overshoot): most runs are short, and a call per run would
        // cost more than its bytes.
        uint8_t inOrder[512 + 8];
        int filled = 0;
        for (int s = 0; s <= largestSymbol; ++s) {
            const int n = normalized[s];
            if (n <= 0)
                continue;
            // Has to come before the copy: shares that add up to more than the table would run
            // past inOrder.
            if (filled + n > tableSize)
                throw ZstdFseException("Table spread did not return to its start");
            const uint64_t run = uint64_t(s) * 0x0101010101010101ULL;
            for (int k = 0; k < n; k += 8)
                std::memcpy(inOrder + filled + k, &run, 8);
            filled += n;
        }
        if (high == mask) {
            // no low-probability symbol takes the top cells: the walk skips none
            for (int i = 0; i < filled; ++i) {
                cellSymbols[position] = inOrder[i];
                position = (position + step) & mask;
            }
        } else {
            for (int i = 0; i < filled; ++i) {
                cellSymbols[position] = inOrder[i];
                // Cells above high already belong to -1 symbols, so the walk steps over them.
                do
                    position = (position + step) & mask;
                while (position > high);
            }
        }
        // Shares that fill the free cells exactly bring the walk back to 0; another position means
        // that their sum is off.
        if (position != 0)
            throw ZstdFseException("Table spread did not return to its start");
        return;
    }
    // Reached for tables above 512 cells, or when -1 symbols took all the cells; in the latter
    // case a positive share throws.
    for (int s = 0; s <= largestSymbol; ++s) {
        for (int i = 0; i < normalized[s]; ++i) {
            if (high < 0)
                throw ZstdFseException("Table spread did not return to its start");
            cellSymbols[position] = uint8_t(s);
            position = (position + step) & mask;
            while (position > high)
                position = (position + step) & mask;
        }
    }
    if (position != 0)
        throw ZstdFseException("Table spread did not return to its start");
}

namespace {

// Settles small symbols at one cell each, then divides the remaining cells among the large ones in
// proportion to their counts. total shrinks with each settled symbol, so it stays the sum of the
// counts still open.
void normalizeByRemainder(int16_t *norm, int log, const uint32_t *counts, uint64_t total, int largest, int16_t lp)
{
    const int16_t notAssigned = -2;
    uint32_t assigned = 0;
    const uint64_t lowThreshold = total >> log;
    // One and a half times the count that is worth one cell.
    uint64_t lowOne = (total * 3) >> (log + 1);
    for (int s = 0; s <= largest; ++s) {
        if (counts[s] == 0) {
            norm[s] = 0;
            continue;
        }
        if (counts[s] <= lowThreshold) {
            norm[s] = lp;
            ++assigned;
            total -= counts[s];
        } else if (counts[s] <= lowOne) {
            norm[s] = 1;
            ++assigned;
            total -= counts[s];
        } else {
            norm[s] = notAssigned;
        }
    }
    uint32_t left = (1u << log) - assigned;
    if (left == 0)
        return;
    // Settling the small symbols changes the average count per free cell. If that average now
    // exceeds the limit, an open symbol could round down to no cell at all, so the limit is raised
    // and applied once more.
    if (total / left > lowOne) {
        lowOne = (total * 3) / (uint64_t(left) * 2);
        for (int s = 0; s <= largest; ++s) {
            if (norm[s] == notAssigned && counts[s] <= lowOne) {
                norm[s] = 1;
                ++assigned;
                total -= counts[s];
            }
        }
        left = (1u << log) - assigned;
    }
    // Holds only if no count is 0 and each symbol is settled. The spare cells then go to the most
    // frequent symbol, the lowest one on a tie.
    if (assigned == uint32_t(largest + 1)) {
        int maxS = 0;
        for (int s = 1; s <= largest; ++s)
            if (counts[s] > counts[maxS])
                maxS = s;
        norm[maxS] = int16_t(norm[maxS] + left);
        return;
    }
    if (total == 0) {
        for (int s = 0; left > 0; s = (s + 1) % (largest + 1)) {
            if (norm[s] > 0) {
                --left;
                ++norm[s];
            }
        }
        return;
    }
    const int shift = 62 - log;
    const uint64_t half = (1ULL << (shift - 1)) - 1;
    const uint64_t unit = ((uint64_t(1) << shift) * left + half) / total;
    // The running sum carries each rounding error over to the next symbol. A weight is the number
    // of whole cells between two points of that sum, so the weights add up to left.
    uint64_t running = half;
    for (int s = 0; s <= largest; ++s) {
        if (norm[s] == notAssigned) {
            const uint64_t end = running + counts[s] * unit;
            const uint64_t weight = (end >> shift) - (running >> shift);
            if (weight < 1)
                throw ZstdFseEncoderException("Accuracy of " + std::to_string(log) + " is too small for " +
                                              std::to_string(largest) + " symbols");
            norm[s] = int16_t(weight);
            running = end;
        }
    }
}

} // namespace

// Scales counts, which have to add up to total, to shares of 1 << log cells, with at least one
// cell for a symbol that occurs. Counts 47, 13 and 4 at log 5 are worth 23.5, 6.5 and 2 cells;
// they become 23, 6 and 2, and the spare cell goes to the largest, giving 24, 6 and 2.
bool normalizeFseCounts(int16_t *norm, int log, const uint32_t *counts, uint64_t total, int largest,
                        bool lowProbability)
{
    static const uint32_t rounding[8] = {0, 473195, 504333, 520860, 550000, 700000, 750000, 830000};
    // One symbol that holds the whole total needs no shares. This also returns for a total of 0,
    // ahead of the division below.
    for (int s = 0; s <= largest; ++s)
        if (counts[s] == total)
            return false;
    const int16_t lp = lowProbability ? -1 : 1;
    const uint64_t lowLimit = total >> log;
    const uint64_t step = (1ULL << 62) / total;
    const int scale = 62 - log;
    const uint64_t unit = 1ULL << (scale - 20);
    int rest = 1 << log;
    int largestSymbol = 0;
    int16_t largestShare = 0;
    for (int s = 0; s <= largest; ++s) {
        if (counts[s] == 0) {
            norm[s] = 0;
            continue;
        }
        if (counts[s] <= lowLimit) {
            norm[s] = lp;
            --rest;
            continue;
        }
        int16_t share = int16_t((counts[s] * step) >> scale);
        // Small shares suffer most from rounding, so they go up only if the fraction beats their
        // entry, counted in 1/1048576 of a cell. 6.5 stays 6, as 750000 is more than half of
        // 1048576, while 2.5 becomes 3.
        if (share < 8) {
            const uint64_t toBeat = unit * rounding[share];
            if ((counts[s] * step) - (uint64_t(share) << scale) > toBeat)
                ++share;
        }
        if (share > largestShare) {
            largestShare = share;
            largestSymbol = s;
        }
        norm[s] = share;
        rest -= share;
    }
    // rest is negative when the shares took too many cells. If paying that back would cost the
    // largest symbol half its share or more, the shares are worked out anew from the counts.
    if (-rest >= (norm[largestSymbol] >> 1))
        normalizeByRemainder(norm, log, counts, total, largest, lp);
    else
        norm[largestSymbol] = int16_t(norm[largestSymbol] + rest);
    return true;
}

// Keeps the table small for short inputs yet large enough for the alphabet. With 9 allowed, a
// total of 100 and a largest symbol of 20, the input suggests 4, the minimum is min(7, 6) = 6, and
// the result is 6.
int optimalFseTableLog(int largestAllowedLog, uint64_t total, int largestSymbol)
{
    if (total <= 1)
        return 5;
    int log = largestAllowedLog;
    const int srcBits = highBit32(uint32_t(std::min<uint64_t>(total - 1, 0xFFFFFFFFu))) - 2;
    if (srcBits >= 0 && srcBits < log)
        log = srcBits;
    const int a = highBit32(uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu))) + 1;
    const int b = largestSymbol == 0 ? 1 : highBit32(uint32_t(largestSymbol)) + 2;
    const int minimum = std::min(a, b);
    log = std::max({log, minimum, 5});
    return std::min(log, largestAllowedLog);
}

// Stores the log, then each share in a field that narrows as the cells run out. Returns the bytes
// used, but the final store always touches two, so out needs one byte to spare. Throws unless the
// shares fill the table exactly.
int writeFseTableDescription(uint8_t *out, int position, const int16_t *norm, int largestSymbol, int log)
{
    const int start = position;
    const int tableSize = 1 << log;
    uint32_t bitStream = uint32_t(log - 5);
    int bitCount = 4;
    // One more than the cells still to be given out, so 1 means that the table is full.
    int remaining = tableSize + 1;
    int threshold = tableSize;
    int width = log + 1;
    int symbol = 0;
    const int alphabet = largestSymbol + 1;
    bool previousZero = false;
    auto flush2 = [&] {
        out[position] = uint8_t(bitStream);
        out[position + 1] = uint8_t(bitStream >> 8);
        position += 2;
        bitStream >>= 16;
    };
    while (symbol < alphabet && remaining > 1) {
        // After a share of 0, the number of further zeros follows in 2-bit groups, where 3 means
        // three zeros and another group. Seven more zeros are written as 3, 3, 1.
        if (previousZero) {
            int runStart = symbol;
            while (symbol < alphabet && norm[symbol] == 0)
                ++symbol;
            if (symbol == alphabet)
                break;
            while (symbol >= runStart + 24) {
                runStart += 24;
                // Eight groups of 3 at once: 24 zeros in 16 bits. flush2 takes 16 bits out again,
                // so bitCount stays as it is.
                bitStream += 0xFFFFu << bitCount;
                flush2();
            }
            while (symbol >= runStart + 3) {
                runStart += 3;
                bitStream += 3u << bitCount;
                bitCount += 2;
            }
            bitStream += uint32_t(symbol - runStart) << bitCount;
            bitCount += 2;
            if (bitCount > 16) {
                flush2();
                bitCount -= 16;
            }
        }
        int count = norm[symbol++];
        // Stored values below max take one bit less, as the full width has more values than can
        // occur. At the start of a 64-cell table max is 127 - 65 = 62: a share of 4 is stored as 5
        // in 6 bits, a share of 63 as 64 + 62 = 126 in 7 bits.
        const int max = (2 * threshold - 1) - remaining;
        remaining -= count < 0 ? -count : count;
        // Makes room for -1, which is stored as 0.
        ++count;
        if (count >= threshold)
            count += max;
        bitStream += uint32_t(count) << bitCount;
        bitCount += width;
        bitCount -= (count < max) ? 1 : 0;
        previousZero = (count == 1);
        if (remaining < 1)
            throw ZstdFseEncoderException("Probabilities overshoot the table size");
        while (remaining < threshold) {
            --width;
            threshold >>= 1;
        }
        if (bitCount > 16) {
            flush2();
            bitCount -= 16;
        }
    }
    if (remaining != 1)
        throw ZstdFseEncoderException("Probabilities do not add up to the table");
    out[position] = uint8_t(bitStream);
    out[position + 1] = uint8_t(bitStream >> 8);
    position += (bitCount + 7) / 8;
    return position - start;
}

// Lists each symbol's states in ascending order in stateTable, then gives the symbol two numbers
// that lead from the current state to a bit count and the next state. States run from size to 2 *
// size - 1. The local cells array limits log to 9.
void buildFseEncodingTable(FseEncodingTable &table, const int16_t *norm, int largestSymbol, int log)
{
    const int size = 1 << log;
    uint8_t cells[512];
    uint16_t nextCounts[256];
    uint32_t starts[257];
    table.log = log;
    table.largestSymbol = largestSymbol;
    starts[0] = 0;
    // Where each symbol's run in stateTable begins. The loop after the spread advances these
    // values, so they are run starts only until then.
    for (int s = 0; s <= largestSymbol; ++s)
        starts[s + 1] = starts[s] + uint32_t(norm[s] == -1 ? 1 : (norm[s] < 0 ? 0 : norm[s]));
    spreadFseSymbols(norm, largestSymbol, size, cells, nextCounts);
    for (int u = 0; u < size; ++u) {
        const int s = cells[u];
        table.stateTable[starts[s]++] = uint16_t(size + u);
    }
    int total = 0;
    for (int s = 0; s <= largestSymbol; ++s) {
        FseSymbolTransform &t = table.symbols[s];
        const int c = norm[s];
        if (c == 0) {
            // A symbol without a cell gets a bit count of log + 1, more than a usable symbol can
            // have; fseRepeatCost recognises it by that.
            t.deltaNbBits = ((log + 1) << 16) - size;
            t.deltaFindState = 0;
        } else if (c == -1 || c == 1) {
            t.deltaNbBits = (log << 16) - size;
            t.deltaFindState = total - 1;
            total += 1;
        } else {
            // (state + deltaNbBits) >> 16 is the bit count: out from state c << out upward, one
            // less below it. Share 3 at log 6 has out 5 and limit 96, so states 64 to 95 write 4
            // bits and 96 to 127 write 5. Shifted right by that many bits, both ranges land on 3
            // to 5, which deltaFindState moves to the symbol's run.
            const int out = log - highBit32(uint32_t(c - 1));
            t.deltaNbBits = (out << 16) - (c << out);
            t.deltaFindState = total - c;
            total += c;
        }
    }
}

// With log 0 there is a single state, 1, and coding the symbol takes (1 - 1) >> 16 = 0 bits.
void buildRleFseTable(FseEncodingTable &table, int symbol)
{
    int16_t norm[256] = {};
    norm[symbol] = 1;
    buildFseEncodingTable(table, norm, symbol, 0);
}

void buildPredefinedFseTable(FseEncodingTable &table, const int16_t *distribution, int largestSymbol, int log)
{
    buildFseEncodingTable(table, distribution, largestSymbol, log);
}

// Estimates the bits that an ideal code for these counts would need. Counts 48 and 16 of 64 look
// up entries 192 and 64: 48 * 106 + 16 * 512 = 13280, and the shift leaves 51 bits.
uint64_t fseEntropyCost(const uint32_t *counts, int largestSymbol, uint64_t total)
{
    uint64_t cost = 0;
    for (int s = 0; s <= largestSymbol; ++s) {
        if (counts[s] == 0)
            continue;
        uint64_t norm = 256 * uint64_t(counts[s]) / total;
        // Entry 0 would make a rare symbol free, and a symbol holding the whole total would land
        // on 256, past the table's end; hence the bounds 1 and 255.
        if (norm == 0)
            norm = 1;
        if (norm > 255)
            norm = 255;
        cost += uint64_t(counts[s]) * inverseLog2Table[norm];
    }
    return cost >> 8;
}

// Prices the counts under a given distribution instead of their own. Shares are scaled to 256ths:
// 4 of 64 cells is entry 16, which is 1024 or four bits. log may be at most 8, and each counted
// symbol needs a share other than 0, as entry 0 adds nothing.
uint64_t fsePredefinedCost(const int16_t *distribution, int log, const uint32_t *counts, int largestSymbol)
{
    uint64_t cost = 0;
    for (int s = 0; s <= largestSymbol; ++s) {
        const int p = distribution[s] == -1 ? 1 : distribution[s];
        const int idx = std::min(255, p << (8 - log));
        cost += uint64_t(counts[s]) * inverseLog2Table[idx];
    }
    return cost >> 8;
}

// Writes the description to a scratch buffer just to measure it. The result is in bytes, whereas
// fseEntropyCost counts bits.
int fseDescriptionCost(const uint32_t *counts, uint64_t total, int largestSymbol, int log)
{
    int16_t norm[256];
    uint8_t scratch[512];
    if (!normalizeFseCounts(norm, log, counts, total, largestSymbol, total >= 2048))
        return 1;
    return writeFseTableDescription(scratch, 0, norm, largestSymbol, log);
}

// Prices the counts under a table that is already built. -1 means that a symbol which occurs
// cannot be coded with it, being above the table's largest symbol or without a cell.
int64_t fseRepeatCost(const FseEncodingTable &table, const uint32_t *counts, int largestSymbol)
{
    if (table.largestSymbol < largestSymbol)
        return -1;
    const int L = table.log;
    const int64_t bad = int64_t(L + 1) * 256;
    int64_t cost = 0;
    for (int s = 0; s <= largestSymbol; ++s) {
        if (counts[s] == 0)
            continue;
        const int64_t d = table.symbols[s].deltaNbBits;
        const int64_t leastBits = d >> 16;
        // The number of states that write leastBits rather than one bit more. Share 3 at log 6 has
        // leastBits 4 and a gap of 32 out of 64 states, so bitCost is 5 * 256 - 128 = 1152, which
        // is 4.5 bits in units of 1/256.
        const int64_t gap = ((leastBits + 1) << 16) - (d + (int64_t(1) << L));
        const int64_t bitCost = (leastBits + 1) * 256 - ((gap << 8) >> L);
        if (bitCost >= bad)
            return -1;
        cost += int64_t(counts[s]) * bitCost;
    }
    return cost;
}

} // namespace quorvel::codecs
