/*
 * Encodes the literals of a block as raw bytes, one repeated byte, or Huffman streams with a new
 * or the previous table. A histogram feeds the tree builder, whose depths are limited and turned
 * into codes, and the table description and streams are then written behind the section header.
 * The encoder object holds the previous table and a candidate next one. compressLiterals only
 * proposes the candidate, and commitLiteralTable makes it the previous table for later blocks.
 */
#include "app/files/codecs/zstd/zstd_literal_encoder.h"

#include "app/files/codecs/zstd/fse_tables.h"
#include "app/files/codecs/zstd/zstd_errors.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace quorvel::codecs {
namespace {

// Marks an empty rank slot. Real entries are leaf indexes up to 255, so they cannot collide with
// it.
constexpr uint32_t noRank = 0xF0000000u;

struct Node
{
    uint32_t count;
    uint16_t parent;
    uint8_t symbol;
    uint8_t depth;
};

// Sorted leaves (by decreasing count) with their code lengths after limiting.
struct Tree
{
    Node nodes[514];
    int last = 0; // index of the last leaf
};

// Symbols with a zero count get no leaf. The stable sort keeps equal counts in symbol order, so
// the same histogram gives the same table everywhere.
void sortSymbols(Tree &t, const uint32_t *histogram, int largest)
{
    int n = 0;
    for (int s = 0; s <= largest; ++s)
        if (histogram[s] > 0)
            t.nodes[n++] = Node{histogram[s], 0, uint8_t(s), 0};
    std::stable_sort(t.nodes, t.nodes + n, [](const Node &a, const Node &b) { return a.count > b.count; });
    t.last = n - 1;
}

// Two-queue Huffman construction over the sorted leaves; leaves get their depths.
void buildTree(Tree &t)
{
    Node *huff = t.nodes;
    const int last = t.last;
    // internal nodes live at 256 + k
    Node inner[258];
    // lowS walks the leaves from the rarest up, and lowN walks the inner nodes in creation order,
    // in which counts never fall, so the smallest remaining node is at one of the two heads. At
    // least two leaves are required.
    int lowS = last, lowN = 0;
    int next = 0;
    inner[0].count = huff[lowS].count + huff[lowS - 1].count;
    huff[lowS].parent = huff[lowS - 1].parent = 0;
    lowS -= 2;
    next = 1;
    // Counts 8, 4, 2, 1 give last = 3 and root = 2: the inner nodes become 3, 7 and 15, and the
    // leaves get depths 1, 2, 3 and 3.
    const int root = last - 1; // number of internal nodes - 1
    // Inner nodes not yet built look huge, so take picks a leaf while one is left.
    for (int k = 1; k <= root; ++k)
        inner[k].count = 1u << 30;
    auto take = [&](int &isLeaf) -> int {
        if (lowS >= 0 && huff[lowS].count < inner[lowN].count) {
            isLeaf = 1;
            return lowS--;
        }
        isLeaf = 0;
        return lowN++;
    };
    while (next <= root) {
        int l1, l2;
        const int a = take(l1);
        const int b = take(l2);
        inner[next].count = (l1 ? huff[a].count : inner[a].count) + (l2 ? huff[b].count : inner[b].count);
        if (l1)
            huff[a].parent = uint16_t(next);
        else
            inner[a].parent = uint16_t(next);
        if (l2)
            huff[b].parent = uint16_t(next);
        else
            inner[b].parent = uint16_t(next);
        ++next;
    }
    inner[root].depth = 0;
    // A parent is created after its children and has a higher index, so walking down meets each
    // parent's depth before it is needed.
    for (int k = root - 1; k >= 0; --k)
        inner[k].depth = uint8_t(inner[inner[k].parent].depth + 1);
    for (int i = 0; i <= last; ++i)
        huff[i].depth = uint8_t(inner[huff[i].parent].depth + 1);
}

// Cuts leaves deeper than target back to it, then repays the code space this overdraws by
// lengthening shorter codes. Depths 1, 2, 3, 4, 4 with target 3 first become 1, 2, 3, 3, 3, a debt
// of one unit; deepening the second leaf gives 1, 3, 3, 3, 3, which fills the space exactly.
// Returns the largest depth in use.
int limitLengths(Tree &t, int target)
{
    Node *h = t.nodes;
    const int largest = h[t.last].depth;
    if (largest <= target)
        return largest;
    int64_t cost = 0;
    // The debt is first counted in units of the deepest original code, so that each cut leaf adds
    // a whole number.
    const int64_t base = int64_t(1) << (largest - target);
    int n = t.last;
    while (h[n].depth > target) {
        cost += base - (int64_t(1) << (largest - h[n].depth));
        h[n].depth = uint8_t(target);
        --n;
    }
    while (n >= 0 && h[n].depth == target)
        --n;
    // From here one unit is the space of a single code of target bits.
    cost >>= (largest - target);
    uint32_t rank[14];
    std::fill(rank, rank + 14, noRank);
    {
        int current = target;
        for (int pos = n; pos >= 0; --pos) {
            if (h[pos].depth >= current)
                continue;
            current = h[pos].depth;
            // rank[i] is the rarest leaf of depth target - i, because the walk runs from rare to
            // frequent and keeps the first leaf it meets at each depth. Deepening that leaf by one
            // frees 2^(i-1) units.
            rank[target - current] = uint32_t(pos);
        }
    }
    while (cost > 0) {
        int k = bitLength(uint64_t(cost));
        for (; k > 1; --k) {
            const uint32_t high = rank[k], low = rank[k - 1];
            if (high == noRank)
                continue;
            if (low == noRank)
                break;
            // One leaf of rank k frees as much as two of rank k - 1, so it is taken when its count
            // is at most twice the lower one's, as that adds no more bits.
            if (h[high].count <= 2 * h[low].count)
                break;
        }
        // When the wanted rank is empty, a shallower leaf is used. It can free more than is owed
        // and leave cost negative.
        while (k < 14 && rank[k] == noRank)
            ++k;
        if (k >= 14)
            throw ZstdHuffmanEncoderException("No rank left to widen");
        cost -= int64_t(1) << (k - 1);
        h[rank[k]].depth++;
        if (rank[k - 1] == noRank)
            rank[k - 1] = rank[k];
        if (rank[k] == 0) {
            rank[k] = noRank;
        } else {
            rank[k]--;
            // The next more frequent leaf takes over the slot only if it has the same depth;
            // otherwise the rank is now empty.
            if (h[rank[k]].depth != target - k)
                rank[k] = noRank;
        }
    }
    // Hands back space freed in excess. Shortening one code from target to target - 1 bits uses
    // one unit, and the most frequent leaf at target depth gains the most. If there is no leaf of
    // depth target - 1, a new run of them starts at n + 1.
    while (cost < 0) {
        if (rank[1] == noRank) {
            while (h[n].depth == target)
                --n;
            h[n + 1].depth--;
            rank[1] = uint32_t(n + 1);
        } else {
            h[rank[1] + 1].depth--;
            rank[1]++;
        }
        ++cost;
    }
    return target;
}

// The longest codes get the lowest values, and symbols of equal length are numbered in symbol
// order, so the lengths alone are enough to rebuild the codes. Lengths 1, 2, 3, 3 give 1, 01, 000
// and 001. Codes of absent symbols keep stale values, and their zero length marks them unused.
void assignCodes(HuffmanEncodingTable &table, const Tree &t, int tableLog, int largestSymbol)
{
    std::memset(table.lengths, 0, sizeof(table.lengths));
    uint16_t perLength[16] = {};
    for (int i = 0; i <= t.last; ++i) {
        table.lengths[t.nodes[i].symbol] = t.nodes[i].depth;
        perLength[t.nodes[i].depth]++;
    }
    uint16_t first[16] = {};
    uint32_t next = 0;
    for (int len = tableLog; len >= 1; --len) {
        first[len] = uint16_t(next);
        next = (next + perLength[len]) >> 1;
    }
    for (int s = 0; s <= largestSymbol; ++s)
        if (table.lengths[s] > 0)
            table.codes[s] = first[table.lengths[s]]++;
    table.tableLog = tableLog;
    table.largestSymbol = largestSymbol;
}

// The result lies between 5 and 11, and floorLog keeps it large enough to give every present
// symbol a code. For n = 100 and largestSymbol = 122, start is 5 but floorLog is 7, so the result
// is 7.
int defaultTableLog(int64_t n, int largestSymbol)
{
    const int v = bitLength(uint64_t(n - 1));
    const int start = (v < 2 || v > 12) ? 11 : v - 2;
    const int floorLog = std::min(bitLength(uint64_t(n)), bitLength(uint64_t(largestSymbol)) + 1);
    return std::min(11, std::max({start, floorLog, 5}));
}

bool buildWithLimit(HuffmanEncodingTable &table, const uint32_t *histogram, int largest, int limit, int *actual)
{
    Tree t;
    sortSymbols(t, histogram, largest);
    buildTree(t);
    const int log = limitLengths(t, limit);
    if (actual)
        *actual = log;
    assignCodes(table, t, log, largest);
    return true;
}

// Codes the weights with two interleaved FSE states and returns the byte count, or 0 when the
// caller should use the plain form. State a carries the even positions and b the odd ones.
int compressHuffmanWeights(uint8_t *out, int64_t at, const uint8_t *weights, int k)
{
    if (k < 3)
        return 0;
    uint32_t counts[13] = {};
    int maxSymbol = 0;
    uint32_t maxCount = 0;
    for (int i = 0; i < k; ++i) {
        counts[weights[i]]++;
        maxSymbol = std::max<int>(maxSymbol, weights[i]);
    }
    for (int s = 0; s <= maxSymbol; ++s)
        maxCount = std::max(maxCount, counts[s]);
    // Weights that are all equal or all different are left to the plain form.
    if (maxCount == uint32_t(k) || maxCount == 1)
        return 0;
    const int log = optimalFseTableLog(6, uint64_t(k), maxSymbol);
    int16_t norm[13];
    if (!normalizeFseCounts(norm, log, counts, uint64_t(k), maxSymbol, false))
        return 0;
    const int description = writeFseTableDescription(out, int(at), norm, maxSymbol, log);
    FseEncodingTable table;
    buildFseEncodingTable(table, norm, maxSymbol, log);
    BitWriter w(out, at + description, at + description + 256);
    // The first symbol of a state only selects its starting value and emits no bits.
    auto start = [&](uint32_t &state, int s) {
        const FseSymbolTransform &tt = table.symbols[s];
        const int nb = (tt.deltaNbBits + 32768) >> 16;
        const int32_t value = (nb << 16) - tt.deltaNbBits;
        state = table.stateTable[(value >> nb) + tt.deltaFindState];
    };
    auto encode = [&](uint32_t &state, int s) {
        const FseSymbolTransform &tt = table.symbols[s];
        const int nb = int((int32_t(state) + tt.deltaNbBits) >> 16) & 63;
        w.add(state, nb);
        state = table.stateTable[(state >> nb) + uint32_t(tt.deltaFindState)];
    };
    uint32_t a = 0, b = 0;
    int i = k;
    // Weights are coded from last to first. An odd count takes one more step here so that b comes
    // next in either case.
    if (k & 1) {
        start(a, weights[--i]);
        start(b, weights[--i]);
        encode(a, weights[--i]);
    } else {
        start(b, weights[--i]);
        start(a, weights[--i]);
    }
    // Brings the remaining count to a multiple of four for the loop below. With k = 5, three
    // weights are done and these are the last two.
    if (((k - 2) & 2) != 0) {
        encode(b, weights[--i]);
        encode(a, weights[--i]);
        w.flush();
    }
    while (i > 0) {
        encode(b, weights[--i]);
        encode(a, weights[--i]);
        encode(b, weights[--i]);
        encode(a, weights[--i]);
        w.flush();
    }
    // The bits are read from the end, so a, written last, is recovered first and yields weight 0.
    w.add(b, log);
    w.add(a, log);
    const int64_t end = w.close();
    if (end < 0)
        return 0;
    return int(end - at);
}

void writeSingleStream(const HuffmanEncodingTable &table, BitWriter &w, const uint8_t *literals, int64_t from,
                       int64_t to)
{
    // Literals go in from last to first because the decoder reads the stream backwards. The n & 3
    // odd ones come first, so for n = 10 two are written and two full rounds of four follow.
    int64_t i = to;
    const int64_t n = to - from;
    // four symbols of at most 11 bits between flushes
    for (int64_t r = n & 3; r > 0; --r) {
        --i;
        w.add(table.codes[literals[i]], table.lengths[literals[i]]);
    }
    w.flush();
    while (i > from) {
        for (int k = 0; k < 4; ++k) {
            --i;
            w.add(table.codes[literals[i]], table.lengths[literals[i]]);
        }
        w.flush();
    }
}

int64_t compressStream(const HuffmanEncodingTable &table, uint8_t *out, int64_t at, int64_t capacity,
                       const uint8_t *literals, int64_t from, int64_t to)
{
    BitWriter w(out, at, capacity);
    writeSingleStream(table, w, literals, from, to);
    const int64_t end = w.close();
    if (end < 0)
        return -1;
    return end - at;
}

int64_t sampleMaxCount(const uint8_t *p, int64_t n)
{
    uint32_t counts[256] = {};
    uint32_t m = 0;
    for (int64_t i = 0; i < n; ++i)
        m = std::max(m, ++counts[p[i]]);
    return m;
}

// The limits are those of size fields of 10, 14 and 18 bits, each used twice, for the plain and
// the coded size.
int literalsHeaderSize(int64_t n)
{
    return n <= 1023 ? 3 : (n <= 16383 ? 4 : 5);
}

// Packs type, size format, plain size and coded size from the lowest bit up. Type 2 with n = 1000
// and coded = 600 gives the bytes 86 3E 96 in hex. In the 3-byte form, format 0 means one stream
// and 1 means four, so the 255 limit must match the split in huffmanCompressStreams.
void writeCompressedHeader(uint8_t *out, int type, int headerSize, int64_t n, int64_t coded)
{
    uint64_t v;
    if (headerSize == 3)
        v = uint64_t(type) | uint64_t(n > 255 ? 1 : 0) << 2 | uint64_t(n) << 4 | uint64_t(coded) << 14;
    else if (headerSize == 4)
        v = uint64_t(type) | 2u << 2 | uint64_t(n) << 4 | uint64_t(coded) << 18;
    else
        v = uint64_t(type) | 3u << 2 | uint64_t(n) << 4 | uint64_t(coded) << 22;
    for (int i = 0; i < headerSize; ++i)
        out[i] = uint8_t(v >> (8 * i));
}

// Sizes take 5, 12 or 20 bits. A raw section of 100 bytes gives 100 * 16 + 4 = 1604, stored as 44
// 06 in hex.
int64_t writeRawOrRleHeader(uint8_t *out, int type, int64_t n)
{
    if (n <= 31) {
        out[0] = uint8_t(n << 3 | type);
        return 1;
    }
    if (n <= 4095) {
        const uint32_t v = uint32_t(n << 4 | 4 | type);
        out[0] = uint8_t(v);
        out[1] = uint8_t(v >> 8);
        return 2;
    }
    const uint32_t v = uint32_t(n << 4 | 12 | type);
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    return 3;
}

// Starts again at out[0], so it also replaces any half-written compressed attempt. The caller must
// provide room for the literals and up to three header bytes.
int64_t rawLiterals(uint8_t *out, const uint8_t *literals, int64_t from, int64_t to)
{
    const int64_t h = writeRawOrRleHeader(out, 0, to - from);
    std::memcpy(out + h, literals + from, size_t(to - from));
    return h + (to - from);
}

int64_t withPrevious(ZstdLiteralEncoder &e, uint8_t *out, int64_t capacity, const uint8_t *literals, int64_t from,
                     int64_t to, int headerSize)
{
    const int64_t n = to - from;
    const int64_t u = huffmanCompressStreams(e.previous, out, headerSize, capacity, literals, from, to);
    // The streams must save more than a small share of n plus two bytes. With a shift of 6 and n =
    // 1000, u has to be below 983.
    if (u >= 0 && u < n - (n >> e.minimumGainShift) - 2) {
        writeCompressedHeader(out, 3, headerSize, n, u);
        return headerSize + u;
    }
    return rawLiterals(out, literals, from, to);
}

} // namespace

// Returns false for fewer than two distinct symbols, which cannot form a tree. With optimalDepth
// set, it tries each length limit and keeps the one with the smallest description plus payload.
bool buildHuffmanTable(HuffmanEncodingTable &table, const uint32_t *histogram, int64_t n)
{
    int largest = -1, distinct = 0;
    for (int s = 0; s < 256; ++s) {
        if (histogram[s] > 0) {
            largest = s;
            ++distinct;
        }
    }
    if (distinct < 2)
        return false;
    if (!table.optimalDepth) {
        buildWithLimit(table, histogram, largest, defaultTableLog(n, largest), nullptr);
        return true;
    }
    int best = 11;
    int64_t bestSize = int64_t(1) << 62;
    const int minLog = bitLength(uint64_t(distinct));
    for (int L = minLog; L <= 11; ++L) {
        int actual = 0;
        buildWithLimit(table, histogram, largest, L, &actual);
        // The tree did not reach the limit, so this attempt and all higher limits repeat the table
        // already measured.
        if (actual < L && L > minLog)
            break;
        const int h = writeHuffmanDescription(table, table.description, 0);
        if (h < 0)
            continue;
        int64_t bits = 0;
        for (int s = 0; s <= largest; ++s)
            bits += int64_t(histogram[s]) * table.lengths[s];
        const int64_t size = h + bits / 8;
        if (size > bestSize + 1)
            break;
        if (size < bestSize) {
            best = L;
            bestSize = size;
        }
    }
    // The table holds the last attempt, which need not be the best, so the winner is built again.
    buildWithLimit(table, histogram, largest, best, nullptr);
    return true;
}

// Stores a weight for each symbol below the largest, whose own weight follows from the sum.
// Lengths 1, 2, 3, 3 give weights 3, 2, 1, written as 130, then 32 10 in hex. Returns the bytes
// written, or -1 when neither form fits.
int writeHuffmanDescription(const HuffmanEncodingTable &table, uint8_t *out, int64_t at)
{
    const int m = table.largestSymbol;
    uint8_t weights[256];
    for (int s = 0; s < m; ++s)
        weights[s] = table.lengths[s] == 0 ? 0 : uint8_t(table.tableLog + 1 - table.lengths[s]);
    const int d = compressHuffmanWeights(out, at + 1, weights, m);
    // The first byte tells the forms apart: d stays below 128 here, while the plain form starts at
    // 128.
    if (d > 1 && d < m / 2) {
        out[at] = uint8_t(d);
        return d + 1;
    }
    // The plain form stores m + 127 in one byte, so it ends at 128 weights.
    if (m > 128)
        return -1;
    out[at] = uint8_t(m + 127);
    for (int i = 0; i < m; i += 2) {
        const uint8_t hi = weights[i];
        const uint8_t lo = i + 1 < m ? weights[i + 1] : 0;
        out[at + 1 + i / 2] = uint8_t(hi << 4 | lo);
    }
    return (m + 1) / 2 + 1;
}

int64_t huffmanCompressStreams(const HuffmanEncodingTable &table, uint8_t *out, int64_t at, int64_t capacity,
                               const uint8_t *literals, int64_t from, int64_t to)
{
    const int64_t n = to - from;
    if (n < 256)
        return compressStream(table, out, at, capacity, literals, from, to);
    // Rounding up leaves the last stream the shortest: 1001 literals split into 251, 251, 251 and
    // 248. The six bytes skipped hold the sizes of the first three, and the fourth follows from
    // the total.
    const int64_t segment = (n + 3) / 4;
    int64_t p = at + 6;
    int64_t sizes[4];
    for (int k = 0; k < 4; ++k) {
        const int64_t s = from + k * segment;
        const int64_t e = k == 3 ? to : from + (k + 1) * segment;
        const int64_t size = compressStream(table, out, p, capacity, literals, s, e);
        if (size <= 0 || (k < 3 && size > 65535))
            return -1;
        sizes[k] = size;
        p += size;
    }
    for (int k = 0; k < 3; ++k) {
        out[at + 2 * k] = uint8_t(sizes[k]);
        out[at + 2 * k + 1] = uint8_t(sizes[k] >> 8);
    }
    return p - at;
}

// Tries the cheap exits first, then weighs a new table against the previous one, and falls back to
// raw bytes whenever the gain is too small. Returns the size of the whole section.
int64_t compressLiterals(ZstdLiteralEncoder &e, uint8_t *out, int64_t capacity, const uint8_t *literals, int64_t from,
                         int64_t to, bool suspect)
{
    const int64_t n = to - from;
    // Set up front so that each early return leaves the state ready for commitLiteralTable, with
    // the previous table still in force.
    e.newTable = false;
    e.nextValid = e.previousValid;
    if (e.compressionOff || n < e.minimumLiteralCount)
        return rawLiterals(out, literals, from, to);
    if (suspect && n >= 40960) {
        // A flat spread gives 16 of each byte value in 4096, so two peaks adding up to at most 68
        // suggest data not worth a full count.
        if (sampleMaxCount(literals + from, 4096) + sampleMaxCount(literals + to - 4096, 4096) <= 68)
            return rawLiterals(out, literals, from, to);
    }
    std::fill(std::begin(e.histogram), std::end(e.histogram), 0u);
    uint32_t largest = 0;
    for (int64_t i = from; i < to; ++i)
        ++e.histogram[literals[i]];
    for (uint32_t c : e.histogram)
        largest = std::max(largest, c);
    if (int64_t(largest) == n) {
        const int64_t h = writeRawOrRleHeader(out, 1, n);
        out[h] = literals[from];
        return h + 1;
    }
    if (int64_t(largest) <= (n >> 7) + 4)
        return rawLiterals(out, literals, from, to);
    // Stays -1 when the previous table is missing or has no code for a symbol that occurs here.
    int64_t oldBits = -1;
    if (e.previousValid) {
        oldBits = 0;
        for (int s = 0; s < 256; ++s) {
            if (e.histogram[s] == 0)
                continue;
            if (s > e.previous.largestSymbol || e.previous.lengths[s] == 0) {
                oldBits = -1;
                break;
            }
            oldBits += int64_t(e.histogram[s]) * e.previous.lengths[s];
        }
    }
    const int headerSize = literalsHeaderSize(n);
    if (e.preferPrevious && n <= 1024 && oldBits >= 0)
        return withPrevious(e, out, capacity, literals, from, to, headerSize);
    if (!buildHuffmanTable(e.next, e.histogram, n))
        return rawLiterals(out, literals, from, to);
    // Written past the space kept for the header. If the previous table wins later, its streams
    // overwrite this description.
    const int t = writeHuffmanDescription(e.next, out, headerSize);
    if (t < 0)
        return rawLiterals(out, literals, from, to);
    const bool tooBig = t + 12 >= n;
    if (oldBits >= 0) {
        if (tooBig)
            return withPrevious(e, out, capacity, literals, from, to, headerSize);
        int64_t newBits = 0;
        for (int s = 0; s < 256; ++s)
            newBits += int64_t(e.histogram[s]) * e.next.lengths[s];
        if (t + newBits / 8 >= oldBits / 8)
            return withPrevious(e, out, capacity, literals, from, to, headerSize);
    }
    if (tooBig)
        return rawLiterals(out, literals, from, to);
    const int64_t u = huffmanCompressStreams(e.next, out, headerSize + t, capacity, literals, from, to);
    if (u < 0)
        return rawLiterals(out, literals, from, to);
    if (t + u < n - (n >> e.minimumGainShift) - 2) {
        e.newTable = true;
        e.nextValid = true;
        writeCompressedHeader(out, 2, headerSize, n, t + u);
        return headerSize + t + u;
    }
    return rawLiterals(out, literals, from, to);
}

// Predicts the section size by much the same choices without writing any streams. It rebuilds
// e.next, so it must not run between compressLiterals and commitLiteralTable, or the wrong table
// would be committed.
int64_t estimateLiteralsSize(ZstdLiteralEncoder &e, const uint8_t *literals, int64_t from, int64_t to)
{
    const int64_t n = to - from;
    if (n <= 63)
        return n;
    uint32_t histogram[256] = {};
    uint32_t largest = 0;
    for (int64_t i = from; i < to; ++i)
        ++histogram[literals[i]];
    for (uint32_t c : histogram)
        largest = std::max(largest, c);
    if (int64_t(largest) == n)
        return 1;
    if (int64_t(largest) <= (n >> 7) + 4)
        return n;
    int64_t oldBits = -1;
    if (e.previousValid) {
        oldBits = 0;
        for (int s = 0; s < 256; ++s) {
            if (histogram[s] == 0)
                continue;
            if (s > e.previous.largestSymbol || e.previous.lengths[s] == 0) {
                oldBits = -1;
                break;
            }
            oldBits += int64_t(histogram[s]) * e.previous.lengths[s];
        }
    }
    if (!buildHuffmanTable(e.next, histogram, n))
        return n;
    const int g = writeHuffmanDescription(e.next, e.next.description, 0);
    if (g < 0)
        return n;
    int64_t newBits = 0;
    for (int s = 0; s < 256; ++s)
        newBits += int64_t(histogram[s]) * e.next.lengths[s];
    const int64_t newSize = g + newBits / 8;
    // Four streams carry a 6-byte size table.
    const int64_t jump = n > 255 ? 6 : 0;
    const int64_t header = 3 + (n > 1023 ? 1 : 0) + (n > 16383 ? 1 : 0);
    if (oldBits >= 0 && oldBits / 8 < n && (newSize >= oldBits / 8 || g + 12 >= n))
        return oldBits / 8 + jump + header;
    if (newSize < n)
        return newSize + jump + header;
    return n;
}

// Call it once the section from compressLiterals is really used; until then the previous table
// stays unchanged. Clearing newTable keeps a second call from swapping the old table back.
void commitLiteralTable(ZstdLiteralEncoder &e)
{
    if (e.newTable) {
        std::swap(e.previous.codes, e.next.codes);
        std::swap(e.previous.lengths, e.next.lengths);
        std::swap(e.previous.tableLog, e.next.tableLog);
        std::swap(e.previous.largestSymbol, e.next.largestSymbol);
        e.newTable = false;
    }
    e.previousValid = e.nextValid;
}

} // namespace quorvel::codecs
