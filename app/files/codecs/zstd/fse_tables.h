#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::codecs {

// Default distributions and code tables of the three sequence fields.
extern const int16_t literalLengthDefaultDistribution[36];
extern const int16_t matchLengthDefaultDistribution[53];
extern const int16_t offsetDefaultDistribution[29];
extern const uint8_t literalLengthCodeTable[64];
extern const uint8_t matchLengthCodeTable[128];
extern const uint8_t literalLengthExtraBits[36];
extern const uint8_t matchLengthExtraBits[53];
extern const uint32_t literalLengthBaselines[36];
extern const uint32_t matchLengthBaselines[53];
extern const uint16_t inverseLog2Table[256];

inline int highBit32(uint32_t v)
{
    return 31 - __builtin_clz(v);
} // v > 0
inline int bitLength(uint64_t v)
{
    return v == 0 ? 0 : 64 - __builtin_clzll(v);
}

// One coding transform per symbol: the bits delta and the state delta.
struct FseSymbolTransform
{
    int32_t deltaNbBits = 0;
    int32_t deltaFindState = 0;
};

struct FseEncodingTable
{
    uint16_t stateTable[512] = {};
    FseSymbolTransform symbols[256];
    int log = 0;
    int largestSymbol = -1;
};

// Spreads the symbols over 2^log cells; counts of -1 take the top cells. Fills the
// cell symbols and each symbol's next-state count. Raises ZstdFseException when the
// spread does not return to its start.
void spreadFseSymbols(const int16_t *normalized, int largestSymbol, int tableSize, uint8_t *cellSymbols,
                      uint16_t *nextStateCounts);

bool normalizeFseCounts(int16_t *normalized, int log, const uint32_t *counts, uint64_t total, int largestSymbol,
                        bool lowProbability);
int optimalFseTableLog(int largestAllowedLog, uint64_t total, int largestSymbol);
// Writes the table description at out[position...]; returns the bytes written.
int writeFseTableDescription(uint8_t *out, int position, const int16_t *normalized, int largestSymbol, int log);
void buildFseEncodingTable(FseEncodingTable &table, const int16_t *normalized, int largestSymbol, int log);
void buildRleFseTable(FseEncodingTable &table, int symbol);
void buildPredefinedFseTable(FseEncodingTable &table, const int16_t *distribution, int largestSymbol, int log);

uint64_t fseEntropyCost(const uint32_t *counts, int largestSymbol, uint64_t total);
int fseDescriptionCost(const uint32_t *counts, uint64_t total, int largestSymbol, int log);
int64_t fseRepeatCost(const FseEncodingTable &table, const uint32_t *counts, int largestSymbol);
uint64_t fsePredefinedCost(const int16_t *distribution, int log, const uint32_t *counts, int largestSymbol);

// Backward bitstream writer shared by the Huffman and sequence coders.
struct BitWriter
{
    uint8_t *out;
    int64_t pos;
    int64_t limit; // bytes available from out
    uint64_t container = 0;
    int bits = 0;
    bool overflow = false;

    BitWriter(uint8_t *o, int64_t start, int64_t lim) : out(o), pos(start), limit(lim) {}
    inline void add(uint64_t value, int n)
    {
        container |= (value & ((n >= 64) ? ~0ULL : ((1ULL << n) - 1))) << bits;
        bits += n;
    }
    inline void flush()
    {
        const int bytes = bits >> 3;
        if (pos + 8 <= limit) {
            for (int i = 0; i < 8; ++i)
                out[pos + i] = uint8_t(container >> (8 * i));
        } else {
            for (int i = 0; i < bytes; ++i) {
                if (pos + i < limit)
                    out[pos + i] = uint8_t(container >> (8 * i));
                else
                    overflow = true;
            }
        }
        pos += bytes;
        if (bytes == 8)
            container = 0;
        else
            container >>= bytes * 8;
        bits &= 7;
        if (pos > limit)
            overflow = true;
    }
    // Adds the closing 1 bit and writes the last bytes; returns the end position or -1.
    int64_t close()
    {
        add(1, 1);
        flush();
        if (bits > 0) {
            if (pos >= limit)
                return -1;
            out[pos++] = uint8_t(container);
        }
        return overflow ? -1 : pos;
    }
};

} // namespace quorvel::codecs
