#include "app/files/codecs/zstd/zstd_literals.h"

#include "app/files/codecs/zstd/fse_tables.h"
#include "app/files/codecs/zstd/zstd_bits.h"
#include "app/files/codecs/zstd/zstd_errors.h"
#include "app/files/codecs/zstd/zstd_sequences.h"

#include <cstring>
#include <string>

namespace quorvel::codecs {
namespace {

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
    const int tl = table.tableLog;
    for (int64_t i = 0; i < count; ++i) {
        if (r.overflow || r.consumed > r.bitLimit)
            huffmanError("Stream is shorter than its literals");
        const uint16_t cell = table.cells[peekBits(r.container, r.consumed, tl)];
        dest[i] = uint8_t(cell);
        r.consumed += cell >> 8;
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
    const int tl = table.tableLog;
    const uint16_t *cells = table.cells;
    for (int64_t i = 0; i < count; ++i) {
        const uint16_t cell = cells[peekBitsFast(container, consumed & 63, tl)];
        dest[i] = uint8_t(cell);
        consumed += cell >> 8;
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

    inline void decode(const uint16_t *cells, int tl)
    {
        // at most 4 symbols of 11 bits since the last refill: consumed stays below 64
        const uint16_t cell = cells[peekBitsFast(container, consumed & 63, tl)];
        *dest++ = uint8_t(cell);
        consumed += cell >> 8;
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
    const uint32_t *pairs = table.pairs;
    const int tl = table.tableLog;
    {
        // The hot loop keeps the four streams in locals (stores of decoded bytes could
        // otherwise alias the stream state and force it back to memory) and reads up to
        // two symbols per look-up. Each round writes at most 10 bytes a stream, so it
        // runs while every stream has 10 or more symbols to go: no stream writes into
        // the next one's part.
        uint64_t c0 = st[0].container, c1 = st[1].container, c2 = st[2].container, c3 = st[3].container;
        int n0 = st[0].consumed, n1 = st[1].consumed, n2 = st[2].consumed, n3 = st[3].consumed;
        uint8_t *d0 = st[0].dest, *d1 = st[1].dest, *d2 = st[2].dest, *d3 = st[3].dest;
        auto refillOne = [&](uint64_t &c, int &n, FastStream &s) {
            s.container = c;
            s.consumed = n;
            s.refill(content);
            c = s.container;
            n = s.consumed;
        };
        auto take = [pairs, tl](uint64_t c, int &n, uint8_t *&d) {
            const uint32_t e = pairs[peekBitsFast(c, n & 63, tl)];
            const uint16_t two = uint16_t(e);
            std::memcpy(d, &two, 2);
            n += int(e >> 16) & 0xFF;
            d += e >> 24;
        };
        while (d0 + 10 <= ends[0] && d1 + 10 <= ends[1] && d2 + 10 <= ends[2] && d3 + 10 <= ends[3]) {
            // a refill leaves at most 7 bits used, and 5 look-ups of at most 11 bits
            // each then end within the 64 loaded
            for (int r = 0; r < 5; ++r) {
                take(c0, n0, d0);
                take(c1, n1, d1);
                take(c2, n2, d2);
                take(c3, n3, d3);
            }
            refillOne(c0, n0, st[0]);
            refillOne(c1, n1, st[1]);
            refillOne(c2, n2, st[2]);
            refillOne(c3, n3, st[3]);
        }
        st[0].container = c0, st[1].container = c1, st[2].container = c2, st[3].container = c3;
        st[0].consumed = n0, st[1].consumed = n1, st[2].consumed = n2, st[3].consumed = n3;
        st[0].dest = d0, st[1].dest = d1, st[2].dest = d2, st[3].dest = d3;
    }
    // The rest of each stream one symbol per look-up.
    for (int k = 0; k < 4; ++k) {
        int sinceRefill = 0;
        while (st[k].dest < ends[k]) {
            st[k].decode(cells, tl);
            if (++sinceRefill == 4) {
                st[k].refill(content);
                sinceRefill = 0;
            }
        }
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
    for (int i = 0; i < symbols; ++i) {
        const int w = weights[i];
        if (w == 0)
            continue;
        const uint16_t cell = uint16_t(i | ((tableLog + 1 - w) << 8));
        const uint32_t n = 1u << (w - 1);
        for (uint32_t k = 0; k < n; ++k)
            table.cells[rankStart[w] + k] = cell;
        rankStart[w] += n;
    }
    table.tableLog = tableLog;
    const uint32_t size = 1u << tableLog;
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t first = table.cells[i];
        const uint32_t firstLength = first >> 8;
        // the bits after the first code, at the top of a lookup index
        const uint32_t second = table.cells[(i << firstLength) & (size - 1)];
        const uint32_t secondLength = second >> 8;
        if (firstLength + secondLength <= uint32_t(tableLog))
            table.pairs[i] = (first & 0xFF) | (second & 0xFF) << 8 | (firstLength + secondLength) << 16 | 2u << 24;
        else
            table.pairs[i] = (first & 0xFF) | firstLength << 16 | 1u << 24;
    }
}

} // namespace quorvel::codecs
