#include "app/files/codecs/zstd/zstd_literals.h"

#include "app/files/codecs/zstd/fse_tables.h"
#include "app/files/codecs/zstd/zstd_bits.h"
#include "app/files/codecs/zstd/zstd_errors.h"
#include "app/files/codecs/zstd/zstd_instruction_set.h"
#include "app/files/codecs/zstd/zstd_sequences.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quorvel::codecs {
namespace {

// Sections of this many literals or more take two symbols per look-up where they can:
// building the pair table costs about as much as a few thousand literals save.
constexpr int64_t pairsFrom = 8192;

[[noreturn]] void literalsError(const char *message)
{
    throw ZstdLiteralsException(message);
}
[[noreturn]] void huffmanError(const std::string &message)
{
    throw ZstdHuffmanException(message);
}

int64_t decodeRawOrRleLiterals(ZstdLiteralsDecoder &d, const uint8_t *content, int64_t position, int64_t end,
                               int64_t blockMaximum)
{
    const uint8_t b0 = content[position];
    const int type = b0 & 3;
    const int sizeFormat = (b0 >> 2) & 3;
    int64_t size = 0;
    int header = 1;
    if (sizeFormat == 0 || sizeFormat == 2) {
        size = b0 >> 3;
    } else if (sizeFormat == 1) {
        header = 2;
        if (position + 2 > end)
            literalsError("Literals header is truncated");
        size = (b0 >> 4) + (int64_t(content[position + 1]) << 4);
    } else {
        header = 3;
        if (position + 3 > end)
            literalsError("Literals header is truncated");
        size = (b0 >> 4) + (int64_t(content[position + 1]) << 4) + (int64_t(content[position + 2]) << 12);
    }
    if (size > blockMaximum)
        literalsError("Literals are larger than a block");
    const int64_t body = position + header;
    if (type == 1) {
        if (body >= end)
            literalsError("RLE literal byte is missing");
        std::memset(d.destination + d.destinationOffset, content[body], size_t(size));
        d.literalCount = size;
        return header + 1;
    }
    if (body + size > end)
        literalsError("Raw literals are truncated");
    std::memcpy(d.destination + d.destinationOffset, content + body, size_t(size));
    d.literalCount = size;
    return header + size;
}

inline bool ownsNoSymbolOk(const uint8_t *content, int64_t start, int64_t size)
{
    return size == 1 && content[start] == 0x01;
}

void decodeOneLiteralStream(const HuffmanDecodingTable &table, const uint8_t *content, int64_t start, int64_t size,
                            int64_t inputSize, uint8_t *dest, int64_t count)
{
    if (count == 0) {
        if (!ownsNoSymbolOk(content, start, size))
            huffmanError("Stream owes no symbol but carries bits");
        return;
    }
    BackwardBitReader r;
    if (!r.init(content, start, size, inputSize))
        huffmanError("Stream is empty or unterminated");
    for (int64_t i = 0; i < count; ++i) {
        if (r.overflow || r.consumed > r.bitLimit)
            huffmanError("Stream is shorter than its literals");
        const uint16_t cell = table.cells[peekBits(r.container, r.consumed, HuffmanDecodingTable::lookupBits)];
        dest[i] = uint8_t(cell >> 8);
        r.consumed += cell & 0xFF;
        r.refill();
    }
    if (!r.atExactEnd())
        huffmanError("Stream length does not match its literals");
}

void decodeSingleLiteralStream(const HuffmanDecodingTable &table, const uint8_t *content, int64_t start, int64_t size,
                               int64_t inputSize, uint8_t *dest, int64_t count)
{
    if (count == 0) {
        if (!ownsNoSymbolOk(content, start, size))
            huffmanError("Stream owes no symbol but carries bits");
        return;
    }
    if (size < 8) {
        decodeOneLiteralStream(table, content, start, size, inputSize, dest, count);
        return;
    }
    const int64_t end = start + size;
    const uint8_t last = content[end - 1];
    if (last == 0)
        huffmanError("Stream ends in a zero byte");
    int64_t load = end - 8;
    uint64_t container = loadLe64(content + load);
    int consumed = 8 - floorLog2(last);
    const uint16_t *cells = table.cells;
    for (int64_t i = 0; i < count; ++i) {
        const uint16_t cell = cells[peekBitsFast(container, consumed & 63, HuffmanDecodingTable::lookupBits)];
        dest[i] = uint8_t(cell >> 8);
        consumed += cell & 0xFF;
        if (consumed > 48) {
            int64_t move = consumed >> 3;
            if (load - move < start) {
                move = load - start;
                consumed -= int(8 * move);
                load = start;
                if (consumed > 64)
                    huffmanError("Stream is shorter than its literals");
            } else {
                consumed &= 7;
                load -= move;
            }
            container = loadLe64(content + load);
        }
    }
    if (load != start || consumed != 64)
        huffmanError("Stream length does not match its literals");
}

struct FastStream
{
    uint64_t container;
    int consumed;
    int64_t load;
    int64_t start;
    uint8_t *dest;

    inline void decode(const uint16_t *cells)
    {
        // at most 4 symbols of 11 bits since the last refill: consumed stays below 64
        const uint16_t cell = cells[peekBitsFast(container, consumed & 63, HuffmanDecodingTable::lookupBits)];
        *dest++ = uint8_t(cell >> 8);
        consumed += cell & 0xFF;
    }
    inline void refill(const uint8_t *content)
    {
        int64_t move = consumed >> 3;
        if (load - move < start) {
            move = load - start;
            consumed -= int(8 * move);
            load = start;
        } else {
            consumed &= 7;
            load -= move;
        }
        container = loadLe64(content + load);
        if (consumed > 64)
            huffmanError("A stream is shorter than its literals");
    }
};

// The bulk of four streams, all in step (they start together and each round takes 5
// symbols from each), leaving each stream's state for the careful loop to end. The
// loop keeps the streams in locals (stores of decoded bytes could otherwise alias the
// stream state and force it back to memory).
//
// Each container holds its unread bits at the top, so a look-up is one constant shift
// and a symbol's bits leave by a shift of the container. Below the unread bits sits a
// marker bit that the shifts carry up with them: its place tells how many bits were
// used since the word was loaded, without counting them per symbol. A refill leaves
// 1 to 8 bits used, so 5 symbols of at most 11 bits each end within the 64 loaded and
// every look-up sees only the stream's bits; the next refill then moves at most 7
// bytes back. The rounds run in runs that no stream's bytes before its start nor the
// shortest part can cut short, so no refill reaches before a stream and no stream
// writes into the next one's part.
[[gnu::always_inline]] inline void decodeFourStreamsFastBody(const uint16_t *cells, const uint8_t *content,
                                                             FastStream *st, int64_t shortest, int64_t segment)
{
    constexpr int lookupShift = 64 - HuffmanDecodingTable::lookupBits;
    constexpr int perRound = 5;
    constexpr int maximumBack = 7;
    // used bits 1..8 of the word at l, marked
    auto start = [](const uint8_t *l, int used) { return (loadLe64(l) << used) | (uint64_t(1) << (used - 1)); };
    auto refill = [&start](uint64_t &c, const uint8_t *&l) {
        const int used = __builtin_ctzll(c); // one less than the bits used
        l -= used >> 3;
        c = start(l, (used & 7) + 1);
    };
    auto take = [cells](uint64_t &c, uint8_t *out) {
        const uint16_t cell = cells[c >> lookupShift];
        *out = uint8_t(cell >> 8);
        c <<= cell & 63;
    };
    const uint8_t *load[4];
    uint64_t c[4];
    for (int k = 0; k < 4; ++k) {
        load[k] = content + st[k].load;
        c[k] = start(load[k], st[k].consumed);
    }
    uint64_t c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    uint8_t *d0 = st[0].dest;
    uint8_t *d3 = st[3].dest;
    uint8_t *const stop = d0 + shortest;
    for (;;) {
        int64_t rounds = (stop - d0) / perRound;
        for (int k = 0; k < 4; ++k)
            rounds = std::min<int64_t>(rounds, (load[k] - (content + st[k].start)) / maximumBack);
        if (rounds <= 0)
            break;
        const uint8_t *l0 = load[0], *l1 = load[1], *l2 = load[2], *l3 = load[3];
        auto round = [&](int r) {
            take(c0, d0 + r);
            take(c1, d0 + segment + r);
            take(c2, d0 + 2 * segment + r);
            take(c3, d3 + r);
        };
        for (; rounds > 0; --rounds) {
            round(0);
            round(1);
            round(2);
            round(3);
            round(4);
            d0 += perRound;
            d3 += perRound;
            refill(c0, l0);
            refill(c1, l1);
            refill(c2, l2);
            refill(c3, l3);
        }
        load[0] = l0, load[1] = l1, load[2] = l2, load[3] = l3;
    }
    c[0] = c0, c[1] = c1, c[2] = c2, c[3] = c3;
    for (int k = 0; k < 4; ++k) {
        st[k].load = load[k] - content;
        st[k].container = loadLe64(load[k]);
        st[k].consumed = __builtin_ctzll(c[k]) + 1;
        st[k].dest = d0 + k * segment;
    }
}

void decodeFourStreamsFastPlain(const uint16_t *cells, const uint8_t *content, FastStream *st, int64_t shortest,
                                int64_t segment)
{
    decodeFourStreamsFastBody(cells, content, st, shortest, segment);
}

// Each symbol leaves its container by a shift of a variable count: one instruction
// with BMI2.
[[gnu::target("bmi2")]] void decodeFourStreamsFastBmi2(const uint16_t *cells, const uint8_t *content, FastStream *st,
                                                       int64_t shortest, int64_t segment)
{
    decodeFourStreamsFastBody(cells, content, st, shortest, segment);
}

void decodeFourStreamsFast(const uint16_t *cells, const uint8_t *content, FastStream *st, int64_t shortest,
                           int64_t segment)
{
    if (zstdUsesBmi2())
        decodeFourStreamsFastBmi2(cells, content, st, shortest, segment);
    else
        decodeFourStreamsFastPlain(cells, content, st, shortest, segment);
}

// The four streams' bulk as above, taking up to two symbols per look-up. The streams
// then run apart, each with its own output, and a round writes up to 10 bytes to each:
// the runs stop while each stream has that room left in its own part.
[[gnu::always_inline]] inline void decodeFourStreamsPairsBody(const uint32_t *pairs, const uint8_t *content,
                                                              FastStream *st, uint8_t *const *ends, int lookupShift)
{
    constexpr int perRound = 5;
    constexpr int mostPerRound = 2 * perRound;
    constexpr int maximumBack = 7;
    auto start = [](const uint8_t *l, int used) { return (loadLe64(l) << used) | (uint64_t(1) << (used - 1)); };
    auto refill = [&start](uint64_t &c, const uint8_t *&l) {
        const int used = __builtin_ctzll(c);
        l -= used >> 3;
        c = start(l, (used & 7) + 1);
    };
    // A cell's parts by three loads of its bytes rather than one load and two shifts:
    // the loads go to ports the shifts of the four streams leave idle.
    auto take = [pairs, lookupShift](uint64_t &c, uint8_t *&out) {
        const uint8_t *const cell = reinterpret_cast<const uint8_t *>(pairs + (c >> lookupShift));
        uint16_t symbols;
        std::memcpy(&symbols, cell, 2);
        std::memcpy(out, &symbols, 2);
        c <<= cell[2] & 63;
        out += cell[3];
    };
    const uint8_t *load[4];
    uint64_t c[4];
    uint8_t *d[4];
    for (int k = 0; k < 4; ++k) {
        load[k] = content + st[k].load;
        c[k] = start(load[k], st[k].consumed);
        d[k] = st[k].dest;
    }
    for (;;) {
        int64_t rounds = INT64_MAX;
        for (int k = 0; k < 4; ++k) {
            rounds = std::min<int64_t>(rounds, (ends[k] - d[k]) / mostPerRound);
            rounds = std::min<int64_t>(rounds, (load[k] - (content + st[k].start)) / maximumBack);
        }
        if (rounds <= 0)
            break;
        uint64_t c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
        const uint8_t *l0 = load[0], *l1 = load[1], *l2 = load[2], *l3 = load[3];
        uint8_t *d0 = d[0], *d1 = d[1], *d2 = d[2], *d3 = d[3];
        for (; rounds > 0; --rounds) {
            // written out: a counted loop here costs a counter and a register
#pragma GCC unroll 5
            for (int r = 0; r < perRound; ++r) {
                take(c0, d0);
                take(c1, d1);
                take(c2, d2);
                take(c3, d3);
            }
            refill(c0, l0);
            refill(c1, l1);
            refill(c2, l2);
            refill(c3, l3);
        }
        c[0] = c0, c[1] = c1, c[2] = c2, c[3] = c3;
        load[0] = l0, load[1] = l1, load[2] = l2, load[3] = l3;
        d[0] = d0, d[1] = d1, d[2] = d2, d[3] = d3;
    }
    // The first stream to near its part's end stops the others, which may be far from
    // theirs: each goes on alone as far as its own room and bytes allow.
    for (int k = 0; k < 4; ++k) {
        uint64_t ck = c[k];
        const uint8_t *lk = load[k];
        uint8_t *dk = d[k];
        for (;;) {
            int64_t rounds =
                std::min<int64_t>((ends[k] - dk) / mostPerRound, (lk - (content + st[k].start)) / maximumBack);
            if (rounds <= 0)
                break;
            for (; rounds > 0; --rounds) {
                for (int r = 0; r < perRound; ++r)
                    take(ck, dk);
                refill(ck, lk);
            }
        }
        c[k] = ck, load[k] = lk, d[k] = dk;
    }
    for (int k = 0; k < 4; ++k) {
        st[k].load = load[k] - content;
        st[k].container = loadLe64(load[k]);
        st[k].consumed = __builtin_ctzll(c[k]) + 1;
        st[k].dest = d[k];
    }
}

void decodeFourStreamsPairsPlain(const uint32_t *pairs, const uint8_t *content, FastStream *st, uint8_t *const *ends)
{
    decodeFourStreamsPairsBody(pairs, content, st, ends, 64 - HuffmanDecodingTable::lookupBits);
}

// The look-ups' shift comes as an argument the compiler does not see through (GCC's
// noipa keeps it from making a copy for the one value passed; clang, which builds only
// the fuzz targets here, has no such attribute): each look-up then takes its index with
// one BMI2 shift by a register, which leaves the container in place, rather than with
// a copy and a shift by a constant.
#if defined(__clang__)
#define QUORVEL_ARGUMENTS_KEPT
#else
#define QUORVEL_ARGUMENTS_KEPT [[gnu::noipa]]
#endif
QUORVEL_ARGUMENTS_KEPT [[gnu::target("bmi2")]] void decodeFourStreamsPairsBmi2(const uint32_t *pairs,
                                                                               const uint8_t *content, FastStream *st,
                                                                               uint8_t *const *ends, int lookupShift)
{
    decodeFourStreamsPairsBody(pairs, content, st, ends, lookupShift);
}
#undef QUORVEL_ARGUMENTS_KEPT

void decodeFourStreamsPairs(const uint32_t *pairs, const uint8_t *content, FastStream *st, uint8_t *const *ends)
{
    if (zstdUsesBmi2())
        decodeFourStreamsPairsBmi2(pairs, content, st, ends, 64 - HuffmanDecodingTable::lookupBits);
    else
        decodeFourStreamsPairsPlain(pairs, content, st, ends);
}

void decodeFourLiteralStreams(ZstdLiteralsDecoder &d, const uint8_t *content, int64_t p, int64_t q, int64_t regenerated,
                              int64_t inputSize)
{
    const int64_t total = q - p;
    if (total < 10)
        literalsError("Four streams need at least ten bytes");
    if (regenerated < 6)
        literalsError("Four streams need at least six literals");
    const int64_t s1 = content[p] | (int64_t(content[p + 1]) << 8);
    const int64_t s2 = content[p + 2] | (int64_t(content[p + 3]) << 8);
    const int64_t s3 = content[p + 4] | (int64_t(content[p + 5]) << 8);
    if (s1 == 0 || s2 == 0 || s3 == 0)
        literalsError("Jump table declares an empty stream");
    if (s1 + s2 + s3 + 6 >= total)
        literalsError("Jump table overruns the streams");
    const int64_t s4 = total - 6 - s1 - s2 - s3;
    const int64_t starts[4] = {p + 6, p + 6 + s1, p + 6 + s1 + s2, p + 6 + s1 + s2 + s3};
    const int64_t sizes[4] = {s1, s2, s3, s4};
    const int64_t segment = (regenerated + 3) / 4;
    const int64_t counts[4] = {segment, segment, segment, regenerated - 3 * segment};
    uint8_t *base = d.destination + d.destinationOffset;
    const HuffmanDecodingTable &table = d.table;
    if (s1 < 8 || s2 < 8 || s3 < 8 || s4 < 8) {
        for (int k = 0; k < 4; ++k)
            decodeOneLiteralStream(table, content, starts[k], sizes[k], inputSize, base + k * segment, counts[k]);
        return;
    }
    FastStream st[4];
    uint8_t *ends[4];
    for (int k = 0; k < 4; ++k) {
        const int64_t end = starts[k] + sizes[k];
        const uint8_t last = content[end - 1];
        if (last == 0)
            huffmanError("Stream ends in a zero byte");
        st[k].load = end - 8;
        st[k].container = loadLe64(content + st[k].load);
        st[k].consumed = 8 - floorLog2(last);
        st[k].start = starts[k];
        st[k].dest = base + k * segment;
        ends[k] = st[k].dest + counts[k];
    }
    const uint16_t *cells = table.cells;
    if (regenerated >= pairsFrom) {
        if (!d.pairsBuilt) {
            buildHuffmanPairTable(d.pairs, table);
            d.pairsBuilt = true;
        }
        decodeFourStreamsPairs(d.pairs.cells, content, st, ends);
    } else {
        decodeFourStreamsFast(table.cells, content, st, counts[3], segment);
    }
    // The rest of each stream one symbol per look-up, the stream in locals (the stores
    // of its bytes could otherwise alias its state in memory).
    for (int k = 0; k < 4; ++k) {
        FastStream stream = st[k];
        int sinceRefill = 0;
        while (stream.dest < ends[k]) {
            stream.decode(cells);
            if (++sinceRefill == 4) {
                stream.refill(content);
                sinceRefill = 0;
            }
        }
        st[k] = stream;
    }
    for (int k = 0; k < 4; ++k) {
        // a final refill brings each stream to its start when it was read to the end
        int64_t move = st[k].consumed >> 3;
        if (st[k].load - move < st[k].start) {
            move = st[k].load - st[k].start;
            st[k].consumed -= int(8 * move);
            st[k].load = st[k].start;
        } else {
            st[k].consumed &= 7;
            st[k].load -= move;
        }
        // an overrun reads the same whichever refill would have met it first
        if (st[k].load == st[k].start && st[k].consumed > 64)
            huffmanError("A stream is shorter than its literals");
        if (st[k].load != st[k].start || st[k].consumed != 64)
            huffmanError("A stream was not consumed to its end");
    }
}

int decodeFseWeights(const uint8_t *content, int64_t position, int64_t size, uint8_t *weights)
{
    int16_t norm[256];
    const FseTableDescription desc = readFseTableDescription(content, position, position + size, norm, 255, 6);
    const int log = desc.accuracyLog;
    const int tableSize = 1 << log;
    uint8_t spread[64];
    uint16_t next[256];
    spreadFseSymbols(norm, desc.lastSymbol, tableSize, spread, next);
    uint8_t symbol[64], nbBits[64];
    uint16_t baseOf[64];
    for (int j = 0; j < tableSize; ++j) {
        const int s = spread[j];
        const uint32_t n = next[s]++;
        const int bits = log - floorLog2(n);
        symbol[j] = uint8_t(s);
        nbBits[j] = uint8_t(bits);
        baseOf[j] = uint16_t((n << bits) - uint32_t(tableSize));
    }
    BackwardBitReader r;
    if (!r.init(content, position + desc.bytesUsed, size - desc.bytesUsed, position + size))
        huffmanError("Weight bitstream is empty or unterminated");
    uint32_t state1 = uint32_t(r.read(log));
    uint32_t state2 = uint32_t(r.read(log));
    if (r.overflow || r.consumed > r.bitLimit)
        huffmanError("Weight bitstream lacks its two initial states");
    r.refill();
    int count = 0;
    auto emit = [&](uint32_t state, bool closing) {
        if (count >= (closing ? 255 : 254))
            huffmanError("Too many weights");
        weights[count++] = symbol[state];
    };
    for (;;) {
        emit(state1, false);
        state1 = baseOf[state1] + uint32_t(r.read(nbBits[state1]));
        r.refill();
        if (r.overflow) {
            emit(state2, true);
            break;
        }
        emit(state2, false);
        state2 = baseOf[state2] + uint32_t(r.read(nbBits[state2]));
        r.refill();
        if (r.overflow) {
            emit(state1, true);
            break;
        }
    }
    return count;
}

int64_t decodeHuffmanLiterals(ZstdLiteralsDecoder &d, const uint8_t *content, int64_t position, int64_t end,
                              int64_t blockMaximum)
{
    const uint8_t b0 = content[position];
    const int type = b0 & 3;
    const int sizeFormat = (b0 >> 2) & 3;
    int header, width;
    if (sizeFormat <= 1) {
        header = 3;
        width = 10;
    } else if (sizeFormat == 2) {
        header = 4;
        width = 14;
    } else {
        header = 5;
        width = 18;
    }
    if (position + header > end)
        literalsError("Literals header is truncated");
    uint64_t h = 0;
    for (int i = header - 1; i >= 0; --i)
        h = (h << 8) | content[position + i];
    const uint64_t mask = (1ULL << width) - 1;
    const int64_t regenerated = int64_t((h >> 4) & mask);
    const int64_t compressed = int64_t((h >> (4 + width)) & mask);
    if (regenerated > blockMaximum)
        literalsError("Literals are larger than a block");
    int64_t p = position + header;
    if (compressed == 0 || compressed > end - p)
        literalsError("Coded literals are truncated");
    const int64_t q = p + compressed;
    if (type == 2) {
        p += readHuffmanTreeDescription(content, p, q, d.table);
        d.treePresent = true;
        d.pairsBuilt = false;
    } else if (!d.treePresent) {
        literalsError("Treeless literals without an earlier tree");
    }
    if (p == q)
        literalsError("Literal streams are missing");
    if (sizeFormat == 0)
        decodeSingleLiteralStream(d.table, content, p, q - p, q, d.destination + d.destinationOffset, regenerated);
    else
        decodeFourLiteralStreams(d, content, p, q, regenerated, q);
    d.literalCount = regenerated;
    return header + compressed;
}

} // namespace

int64_t decodeLiteralsSection(ZstdLiteralsDecoder &decoder, const uint8_t *content, int64_t position, int64_t end,
                              int64_t blockMaximum, uint8_t *destination, int64_t destinationOffset)
{
    decoder.destination = destination;
    decoder.destinationOffset = destinationOffset;
    if (position >= end)
        literalsError("Literals section is empty");
    const int type = content[position] & 3;
    if (type <= 1)
        return decodeRawOrRleLiterals(decoder, content, position, end, blockMaximum);
    return decodeHuffmanLiterals(decoder, content, position, end, blockMaximum);
}

int64_t readHuffmanTreeDescription(const uint8_t *content, int64_t position, int64_t end, HuffmanDecodingTable &table)
{
    uint8_t weights[256];
    int count;
    int64_t used;
    const int h = content[position];
    if (h < 128) {
        if (end - (position + 1) < h)
            huffmanError("Compressed weights are truncated");
        count = decodeFseWeights(content, position + 1, h, weights);
        used = 1 + h;
    } else {
        count = h - 127;
        const int64_t bytes = (h - 126) / 2;
        if (end - (position + 1) < bytes)
            huffmanError("Direct weights are truncated");
        for (int i = 0; i < count; ++i) {
            const uint8_t b = content[position + 1 + i / 2];
            weights[i] = (i & 1) ? (b & 15) : (b >> 4);
        }
        used = 1 + bytes;
    }
    buildHuffmanDecodingTable(table, weights, count);
    return used;
}

void buildHuffmanPairTable(HuffmanPairTable &pairs, const HuffmanDecodingTable &table)
{
    constexpr int bits = HuffmanDecodingTable::lookupBits;
    constexpr uint32_t all = (1u << bits) - 1;
    // A code of b bits covers an aligned run of 2^(11 - b) cells, and the cell r of
    // the run looks its second symbol up at r << b whatever the first symbol: the
    // part a second symbol adds depends on b alone. Each length's part is made once,
    // in seconds[2^(11 - b)..2^(12 - b)), and every run takes it with its own symbol.
    uint32_t seconds[1 << bits];
    uint32_t made = 0; // the code lengths whose parts are made, as bits
    for (uint32_t i = 0; i <= all;) {
        const uint32_t first = table.cells[i];
        const uint32_t firstBits = first & 0xFF;
        const uint32_t run = (all + 1) >> firstBits;
        uint32_t *const part = seconds + run;
        if (!(made >> firstBits & 1)) {
            made |= 1u << firstBits;
            for (uint32_t r = 0; r < run; ++r) {
                // the bits after the first code, with zeros where the look-up runs out:
                // they name the second symbol only if its whole code lies within them
                const uint32_t second = table.cells[r << firstBits];
                const uint32_t total = firstBits + (second & 0xFF);
                part[r] =
                    total <= uint32_t(bits) ? (second & 0xFF00) | total << 16 | 2u << 24 : firstBits << 16 | 1u << 24;
            }
        }
        const uint32_t symbol = first >> 8;
        uint32_t *const cells = pairs.cells + i;
        if (run >= 4) {
            // four at a time: the compiler makes each four one vector operation
            for (uint32_t r = 0; r < run; r += 4)
                for (uint32_t k = 0; k < 4; ++k)
                    cells[r + k] = symbol | part[r + k];
        } else {
            for (uint32_t r = 0; r < run; ++r)
                cells[r] = symbol | part[r];
        }
        i += run;
    }
}

void buildHuffmanDecodingTable(HuffmanDecodingTable &table, const uint8_t *weightsIn, int count)
{
    uint8_t weights[256];
    std::memcpy(weights, weightsIn, size_t(count));
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if (weights[i] > 11)
            huffmanError("Weight " + std::to_string(weights[i]) + " exceeds the longest code allowed");
        if (weights[i] > 0)
            sum += 1u << (weights[i] - 1);
    }
    if (sum == 0)
        huffmanError("Every weight is zero");
    const int tableLog = bitLength(sum);
    if (tableLog > 11)
        huffmanError("Table log " + std::to_string(tableLog) + " is too large");
    const uint32_t rest = (1u << tableLog) - sum;
    if (rest == 0 || (rest & (rest - 1)) != 0)
        huffmanError("Weights do not complete a Huffman tree");
    weights[count] = uint8_t(floorLog2(rest) + 1);
    const int symbols = count + 1;
    uint32_t rankCells[13] = {};
    for (int i = 0; i < symbols; ++i)
        if (weights[i] > 0)
            rankCells[weights[i]] += 1u << (weights[i] - 1);
    if (rankCells[1] < 2 || (rankCells[1] & 1) != 0)
        huffmanError("A complete tree needs an even count of two or more longest codes, not " +
                     std::to_string(rankCells[1]));
    uint32_t next = 0;
    uint32_t rankStart[13] = {};
    for (int w = 1; w <= 12; ++w) {
        rankStart[w] = next;
        next += rankCells[w];
    }
    // Each symbol's cells at tableLog bits, widened to the 11 looked up: a code of
    // weight w covers 2^(w-1) cells of tableLog bits. The symbols go weight by weight,
    // each in the order of its symbols, so that every run of one weight has the same
    // length and the filling loop takes the same turns for all of them.
    const int widen = HuffmanDecodingTable::lookupBits - tableLog;
    uint8_t byWeight[256];
    uint32_t weightStart[13] = {};
    for (int i = 0; i < symbols; ++i)
        ++weightStart[weights[i]];
    for (int w = 12, at = symbols; w >= 0; --w) {
        at -= int(weightStart[w]);
        weightStart[w] = uint32_t(at);
    }
    uint32_t placed[13];
    std::copy_n(weightStart, 13, placed);
    for (int i = 0; i < symbols; ++i)
        byWeight[placed[weights[i]]++] = uint8_t(i);
    for (int w = 1; w <= 12; ++w) {
        const uint32_t length = (1u << (w - 1)) << widen;
        uint16_t *cells = table.cells + (rankStart[w] << widen);
        for (uint32_t k = weightStart[w]; k < placed[w]; ++k) {
            const uint16_t cell = uint16_t((tableLog + 1 - w) | byWeight[k] << 8);
            if (length >= 4) {
                const uint64_t four = cell * 0x0001000100010001ULL;
                for (uint32_t j = 0; j < length; j += 4)
                    std::memcpy(cells + j, &four, 8);
            } else {
                for (uint32_t j = 0; j < length; ++j)
                    cells[j] = cell;
            }
            cells += length;
        }
    }
    table.tableLog = tableLog;
}

} // namespace quorvel::codecs
