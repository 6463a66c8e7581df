/*
 * Turns one block of input into zstd sequences, each a run of literals followed by a copy from
 * earlier data, and leaves them in a sequence store. buildZstdSequences works out the lowest
 * position a copy may use, puts the block's bounds and the two repeat offsets into a Finder, and
 * picks one of three scans by matcher family. Each scan stores matches as it goes, then writes the
 * remaining literals and hands the repeat offsets back for the next block. The tables in
 * ZstdMatchState outlive the block, so init must size them before the first block, and reduce must
 * lower their positions whenever positions are renumbered.
 */
#include "app/files/codecs/zstd/zstd_match_finder.h"

#include "app/files/codecs/zstd/zstd_bits.h"

#include <algorithm>

namespace quorvel::codecs {
namespace {

// Indexed by the number of bytes hashed, which init keeps between 4 and 8, so the zeros are never
// picked.
constexpr uint64_t primes[9] = {
    0, 0, 0, 0, 2654435761ULL, 889523592379ULL, 227718039650203ULL, 58295818150454627ULL, 0xcf1bbcdcb7a56463ULL};
constexpr uint64_t prime8 = 0xcf1bbcdcb7a56463ULL;

// Gives how many bytes agree from p and q on, with p stopping at limit; q lies before p, so it
// needs no limit of its own. In a little-endian load the lowest differing bit belongs to the first
// differing byte: an XOR of 0x50000 has 16 trailing zeros, and 16 >> 3 gives 2 equal bytes.
inline int64_t countMatch(const uint8_t *b, int64_t p, int64_t q, int64_t limit)
{
    const int64_t startP = p;
    while (p + 8 <= limit) {
        const uint64_t x = loadLe64(b + p) ^ loadLe64(b + q);
        if (x != 0)
            return p - startP + (__builtin_ctzll(x) >> 3);
        p += 8;
        q += 8;
    }
    while (p < limit && b[p] == b[q]) {
        ++p;
        ++q;
    }
    return p - startP;
}

// State the scans share for one block. Copies may start at low but not before it, and first and
// second are the live repeat offsets, 0 meaning switched off. The hashes load 8 bytes whatever the
// match length, so positions passed to them must be at most end - 8.
struct Finder
{
    ZstdMatchState &ms;
    const uint8_t *b;
    int64_t start, end, low;
    ZstdSequenceStore &store;
    uint32_t first, second;
    uint32_t saved1 = 0, saved2 = 0;

    inline uint32_t hashM(int64_t p, int bits) const
    {
        // The multiplier was shifted left by 64 - 8 * hashBytes, so bytes past the hashed ones
        // overflow out of the product. With 4 hashed bytes the shift is 32, and bytes 4 to 7 have
        // no effect.
        return uint32_t((loadLe64(b + p) * ms.hashMultiplier) >> (64 - bits));
    }
    inline uint32_t hash8(int64_t p, int bits) const { return uint32_t((loadLe64(b + p) * prime8) >> (64 - bits)); }
    inline bool same4(int64_t p, int64_t q) const { return loadLe32(b + p) == loadLe32(b + q); }
    inline bool same8(int64_t p, int64_t q) const { return loadLe64(b + p) == loadLe64(b + q); }

    // The first byte of the usable window cannot be matched, and repeat offsets
    // that reach beyond it are off for this block.
    int64_t begin()
    {
        const int64_t ip = start == low ? start + 1 : start;
        const int64_t maxRep = ip - low;
        if (second > maxRep) {
            saved2 = second;
            second = 0;
        }
        if (first > maxRep) {
            saved1 = first;
            first = 0;
        }
        return ip;
    }
    // An offset that begin switched off comes back here unless matches replaced it. If 50 was
    // parked as first and one match at offset 7 followed, first is 7 and second is 0, so the block
    // ends with 7 and 50, as though 50 had stayed in the history.
    void finish(uint32_t *rep, int64_t anchor)
    {
        storeLastLiterals(store, b, anchor, end);
        rep[0] = first ? first : saved1;
        rep[1] = second ? second : ((saved1 && first) ? saved1 : saved2);
    }
    inline bool repUsable(int64_t q, uint32_t off) const
    {
        return off > 0 && q - int64_t(off) >= low && same4(q, q - off);
    }
    // Repeat matches at the second offset right after a match, with no literals.
    int64_t immediateRepeats(int64_t ip, int64_t ilimit, int64_t &anchor, auto &&index)
    {
        // With no literals before a match, offset value 1 means the second repeat offset in the
        // zstd format, which then becomes the first. The swap keeps this history in step with the
        // decoder's.
        while (ip <= ilimit && repUsable(ip, second)) {
            const int64_t length = 4 + countMatch(b, ip + 4, ip + 4 - second, end);
            std::swap(first, second);
            index(ip);
            storeSequence(store, b, ip, 0, 1, uint32_t(length - 3));
            ip += length;
            anchor = ip;
        }
        return ip;
    }

    void catchUp(int64_t &p, int64_t &c, int64_t &length, int64_t anchor) const
    {
        while (p > anchor && c > low && b[p - 1] == b[c - 1]) {
            --p;
            --c;
            ++length;
        }
    }
};

// Single-table scan that tests two neighbouring positions per round and a repeat further ahead.
// The table holds plain positions, so an empty cell looks like position 0; that does no harm,
// because four bytes are compared before a candidate is used.
void scanSingleHash(Finder &f, uint32_t *rep)
{
    ZstdMatchState &ms = f.ms;
    uint32_t *table = ms.hashTable.data();
    const int hl = ms.hashLog;
    const uint8_t *b = f.b;
    const int64_t prefixLow = f.low;
    const int target = ms.params.targetLength;
    // A target length of 0 gives a step of 2, so each position is tried at first; a target of 5
    // gives 6 and leaves gaps.
    const int64_t step0 = target + (target == 0 ? 1 : 0) + 1;
    const int64_t ilimit = f.end - 8;
    int64_t anchor = f.start;
    int64_t ip0 = f.begin();
    auto h = [&](int64_t p) { return f.hashM(p, hl); };
    while (ip0 + step0 + 1 < ilimit) {
        int64_t step = step0;
        int64_t nextStep = ip0 + 128;
        int64_t ip1 = ip0 + 1;
        int64_t ip2 = ip0 + step;
        uint32_t hash0 = h(ip0), hash1 = h(ip1);
        int64_t cand = table[hash0];
        int64_t current = ip0;
        int64_t p = 0, c = 0, length = 0;
        uint32_t ov = 0;
        bool found = false;
        for (;;) {
            table[hash0] = uint32_t(ip0);
            current = ip0;
            // a repeat two positions ahead, caught up by at most one byte
            if (f.first > 0 && f.same4(ip2, ip2 - f.first)) {
                // No check against low is needed: begin dropped offsets that reach too far, later
                // ones come from candidates at or above low, and the scan only moves forward.
                p = ip2;
                c = ip2 - f.first;
                length = 4;
                if (c > f.low && b[p - 1] == b[c - 1]) {
                    --p;
                    --c;
                    length = 5;
                }
                table[hash1] = uint32_t(ip1);
                // Value 1 names the first repeat offset only when literals precede the match. The
                // step is at least 2, so even after backing up one byte p is beyond anchor.
                ov = 1;
                found = true;
                break;
            }
            if (cand >= prefixLow && cand < ip0 && f.same4(cand, ip0)) {
                table[hash1] = uint32_t(ip1);
                p = ip0;
                c = cand;
                break;
            }
            cand = table[hash1];
            table[hash1] = uint32_t(ip1);
            if (cand >= prefixLow && cand < ip1 && f.same4(cand, ip1)) {
                // Up to a step of 4, ip2 is at most ip1 + 3 and so inside the match just found.
                // With a larger step it could be at or past the point where scanning resumes, and
                // the table would hold a position not yet reached.
                if (step <= 4)
                    table[h(ip2)] = uint32_t(ip2);
                p = ip1;
                c = cand;
                break;
            }
            if (ip2 + 1 + step >= ilimit) {
                // A negative p tells the outer loop that the input ran out; the bytes from anchor
                // on become the last literals.
                p = -1;
                break;
            }
            ip0 = ip2;
            ip1 = ip2 + 1;
            ip2 = ip2 + step;
            cand = table[h(ip0)];
            hash0 = h(ip0);
            hash1 = h(ip1);
            // The step grows by one for about every 128 bytes without a match, so data that does
            // not compress is crossed faster. The next match resets it to step0.
            if (ip2 >= nextStep) {
                ++step;
                nextStep += 128;
            }
        }
        if (p < 0)
            break;
        if (!found) {
            // A new offset pushes the old first into second. Values 1 to 3 are kept for repeats,
            // so real offsets are stored plus 3.
            const uint32_t offset = uint32_t(p - c);
            f.second = f.first;
            f.first = offset;
            ov = offset + 3;
            length = 4;
            while (p > anchor && c > prefixLow && b[p - 1] == b[c - 1]) {
                --p;
                --c;
                ++length;
            }
        }
        length += countMatch(b, p + length, c + length, f.end);
        storeSequence(f.store, b, anchor, p - anchor, ov, uint32_t(length - 3));
        ip0 = p + length;
        anchor = ip0;
        if (ip0 <= ilimit) {
            // Only these two positions inside the match are indexed, which keeps long matches
            // cheap. Both are behind the new ip0, since the match ends at least 4 bytes after
            // current.
            table[h(current + 2)] = uint32_t(current + 2);
            table[h(ip0 - 2)] = uint32_t(ip0 - 2);
            while (f.second > 0 && ip0 <= ilimit && f.same4(ip0, ip0 - f.second)) {
                const int64_t n = 4 + countMatch(b, ip0 + 4, ip0 + 4 - f.second, f.end);
                std::swap(f.first, f.second);
                table[h(ip0)] = uint32_t(ip0);
                storeSequence(f.store, b, ip0, 0, 1, uint32_t(n - 3));
                ip0 += n;
                anchor = ip0;
            }
        }
    }
    f.finish(rep, anchor);
}

// Scan with two tables: hashTable is keyed by 8 bytes and finds long matches, while chainTable
// serves here as a second hash table keyed by hashBytes. A long match at ip wins over a short one.
void scanTwoHashes(Finder &f, uint32_t *rep)
{
    ZstdMatchState &ms = f.ms;
    uint32_t *longT = ms.hashTable.data();
    uint32_t *shortT = ms.chainTable.data();
    const int hl = ms.hashLog, cl = ms.chainLog;
    const uint8_t *b = f.b;
    const int64_t prefixLow = f.low;
    const int64_t ilimit = f.end - 8;
    int64_t anchor = f.start;
    int64_t ip = f.begin();
    auto h8 = [&](int64_t p) { return f.hash8(p, hl); };
    auto hs = [&](int64_t p) { return f.hashM(p, cl); };
    while (ip < ilimit) {
        int64_t step = 1;
        int64_t nextStep = ip + 256;
        uint32_t hl0 = h8(ip);
        int64_t idxl0 = longT[hl0];
        int64_t current = ip;
        bool done = false;
        for (;;) {
            const int64_t ip1 = ip + step;
            const uint32_t hs0 = hs(ip);
            const int64_t idxs0 = shortT[hs0];
            longT[hl0] = shortT[hs0] = uint32_t(ip);
            current = ip;
            // Tested one byte ahead so that at least one literal comes first, which makes value 1
            // mean the first repeat offset.
            if (f.first > 0 && f.same4(ip + 1, ip + 1 - f.first)) {
                const int64_t length = 4 + countMatch(b, ip + 5, ip + 5 - f.first, f.end);
                storeSequence(f.store, b, anchor, ip + 1 - anchor, 1, uint32_t(length - 3));
                ip = ip + 1 + length;
                break;
            }
            const uint32_t hl1 = h8(ip1);
            int64_t p = -1, c = 0, length = 0;
            if (idxl0 >= prefixLow && idxl0 < ip && f.same8(idxl0, ip)) {
                p = ip;
                c = idxl0;
                length = 8 + countMatch(b, ip + 8, idxl0 + 8, f.end);
            } else {
                // Read after ip was entered above, so inside a run of one byte this can return ip
                // itself and give a match at distance step in the next round.
                const int64_t idxl1 = longT[hl1];
                if (idxs0 >= prefixLow && idxs0 < ip && f.same4(idxs0, ip)) {
                    p = ip;
                    c = idxs0;
                    length = 4 + countMatch(b, ip + 4, idxs0 + 4, f.end);
                    // A short match is worth one more look: if the next position has a longer
                    // 8-byte match, that one is taken and a literal is added.
                    if (idxl1 > prefixLow && idxl1 < ip1 && f.same8(idxl1, ip1)) {
                        const int64_t lenL = 8 + countMatch(b, ip1 + 8, idxl1 + 8, f.end);
                        if (lenL > length) {
                            p = ip1;
                            c = idxl1;
                            length = lenL;
                        }
                    }
                } else {
                    if (ip1 >= nextStep) {
                        ++step;
                        nextStep += 256;
                    }
                    if (ip1 + step > ilimit) {
                        done = true;
                        break;
                    }
                    // The long hash and candidate of the next position are already known, so they
                    // carry over instead of being computed again.
                    ip = ip1;
                    hl0 = hl1;
                    idxl0 = idxl1;
                    continue;
                }
            }
            while (p > anchor && c > prefixLow && b[p - 1] == b[c - 1]) {
                --p;
                --c;
                ++length;
            }
            // Below a step of 4, ip1 is within the bytes the match covers, so the table gets no
            // position ahead of where scanning resumes.
            if (step < 4)
                longT[hl1] = uint32_t(ip1);
            const uint32_t offset = uint32_t(p - c);
            storeSequence(f.store, b, anchor, p - anchor, offset + 3, uint32_t(length - 3));
            f.second = f.first;
            f.first = offset;
            ip = p + length;
            break;
        }
        if (done)
            break;
        anchor = ip;
        if (ip <= ilimit) {
            longT[h8(current + 2)] = uint32_t(current + 2);
            longT[h8(ip - 2)] = uint32_t(ip - 2);
            shortT[hs(current + 2)] = uint32_t(current + 2);
            shortT[hs(ip - 1)] = uint32_t(ip - 1);
            while (ip <= ilimit && f.second > 0 && f.same4(ip, ip - f.second)) {
                const int64_t length = 4 + countMatch(b, ip + 4, ip + 4 - f.second, f.end);
                shortT[hs(ip)] = uint32_t(ip);
                longT[h8(ip)] = uint32_t(ip);
                storeSequence(f.store, b, ip, 0, 1, uint32_t(length - 3));
                ip += length;
                std::swap(f.first, f.second);
                anchor = ip;
            }
        }
    }
    f.finish(rep, anchor);
}

// Hash chain search of the greedy and lazy strategies.
struct ChainSearch
{
    Finder &f;
    int64_t chainMask;
    int64_t chainSize;

    // Links every pending position below ip to the previous one with the same hash. Values are
    // position + 1, so 0 ends a chain. While skipping, only the first pending position is entered
    // and the others are passed over for good.
    void insertUpTo(int64_t ip)
    {
        ZstdMatchState &ms = f.ms;
        for (int64_t p = ms.nextToIndex; p < ip; ++p) {
            const uint32_t h = f.hashM(p, ms.hashLog);
            ms.chainTable[size_t(p & chainMask)] = ms.hashTable[h];
            ms.hashTable[h] = uint32_t(p + 1);
            if (ms.skipping)
                break;
        }
        if (ip > ms.nextToIndex)
            ms.nextToIndex = ip;
    }
    // Best match at ip; its length (3 or less: none) and offset.
    int64_t search(int64_t ip, uint32_t &offset)
    {
        ZstdMatchState &ms = f.ms;
        insertUpTo(ip);
        int64_t cand = int64_t(ms.hashTable[f.hashM(ip, ms.hashLog)]) - 1;
        int64_t best = 3;
        int attempts = ms.searchAttempts;
        const int64_t stop = std::max<int64_t>(ip - chainSize, 0);
        while (cand >= f.low && cand < ip && attempts > 0) {
            // A longer match must also agree at index best, so this one byte rejects most
            // candidates cheaply. The read stays below end because the search stops once a match
            // reaches it.
            if (f.b[cand + best] == f.b[ip + best] && f.same4(cand, ip)) {
                const int64_t n = countMatch(f.b, ip, cand, f.end);
                if (n > best) {
                    best = n;
                    offset = uint32_t(ip - cand);
                    if (ip + n >= f.end)
                        break;
                }
            }
            // Older links may have been overwritten, as cells are reused every chainSize
            // positions. With 16 cells and ip 40, stop is 24, and both positions map to cell 8.
            if (cand <= stop)
                break;
            --attempts;
            cand = int64_t(ms.chainTable[size_t(cand & chainMask)]) - 1;
        }
        return best;
    }
};

// Row search: each row keeps the latest positions of its hash with a tag byte each,
// newest first from the row's head.
struct RowSearch
{
    Finder &f;
    int rowLog;
    uint32_t rowMask;
    int shift;

    // Leaves hashLog - rowLog bits for the row above 8 bits of tag. With hashLog 17 and rowLog 4
    // the shift is 43, giving 21 bits: 13 for the row and 8 for the tag.
    inline void rowOf(int64_t p, uint32_t &row, uint8_t &tag) const
    {
        const uint64_t x = (loadLe64(f.b + p) * f.ms.hashMultiplier) >> shift;
        tag = uint8_t(x & 0xFF);
        row = uint32_t(x >> 8);
    }
    inline void insert(int64_t p)
    {
        uint32_t row;
        uint8_t tag;
        rowOf(p, row, tag);
        const size_t base = size_t(row) << rowLog;
        uint8_t *tags = f.ms.tagTable.data() + base;
        // The head moves down through the row and wraps from 1 to rowMask. Cell 0 is skipped
        // because its tag byte stores the head, so a row of 16 holds 15 positions.
        uint32_t head = (uint32_t(tags[0]) - 1) & rowMask;
        if (head == 0)
            head = rowMask;
        tags[0] = uint8_t(head);
        tags[head] = tag;
        f.ms.hashTable[base + head] = uint32_t(p + 1);
    }
    void insertUpTo(int64_t ip)
    {
        ZstdMatchState &ms = f.ms;
        int64_t from = ms.nextToIndex;
        // After a long gap only its two ends are indexed: from 1000 to 2000 that is 1000 to 1095
        // and 1968 to 1999.
        if (ip - from > 384) {
            for (int64_t p = from; p < from + 96; ++p)
                insert(p);
            from = ip - 32;
        }
        for (int64_t p = from; p < ip; ++p)
            insert(p);
        ms.nextToIndex = std::max(ms.nextToIndex, ip);
    }
    int64_t search(int64_t ip, uint32_t &offset)
    {
        ZstdMatchState &ms = f.ms;
        if (ms.skipping || ip == ms.nextToIndex)
            ms.nextToIndex = ip;
        else
            insertUpTo(ip);
        uint32_t row;
        uint8_t tag;
        rowOf(ip, row, tag);
        const size_t base = size_t(row) << rowLog;
        const uint8_t *tags = ms.tagTable.data() + base;
        const uint32_t *cells = ms.hashTable.data() + base;
        const uint32_t head = tags[0];
        int64_t best = 3;
        int attempts = ms.searchAttempts;
        for (uint32_t i = 0; i <= rowMask && attempts > 0; ++i) {
            const uint32_t cell = (head + i) & rowMask;
            if (cell == 0 || tags[cell] != tag)
                continue;
            // Only cells whose tag agrees use up an attempt. Cells run from newest to oldest, so
            // the first one below low ends the search; an empty cell gives -1 and ends it too.
            --attempts;
            const int64_t cand = int64_t(cells[cell]) - 1;
            if (cand < f.low)
                break;
            if (cand >= ip)
                continue;
            // Compares the four bytes ending at index best, which any longer match must share. At
            // best 10 these are bytes 7 to 10.
            if (loadLe32(f.b + cand + best - 3) != loadLe32(f.b + ip + best - 3))
                continue;
            const int64_t n = countMatch(f.b, ip, cand, f.end);
            if (n > best) {
                best = n;
                offset = uint32_t(ip - cand);
                if (ip + n >= f.end)
                    break;
            }
        }
        // Inserted only after the search, so that ip cannot find itself; moving nextToIndex past
        // it prevents a second insertion.
        insert(ip);
        ms.nextToIndex = ip + 1;
        return best;
    }
};

// Binary tree of earlier positions with the same hash, sorted by what follows them:
// each search walks one path and leaves the searched position as the new root.
struct TreeSearch
{
    Finder &f;
    uint32_t treeMask;

    // Inserts p; gives the best match length seen (3 or less: none) and its offset.
    int64_t insertAndFind(int64_t p, uint32_t &offset)
    {
        ZstdMatchState &ms = f.ms;
        uint32_t *tree = ms.chainTable.data();
        const uint32_t h = f.hashM(p, ms.hashLog);
        int64_t cand = int64_t(ms.hashTable[h]) - 1;
        ms.hashTable[h] = uint32_t(p + 1);
        // Each position owns two cells, the roots of its smaller and larger subtrees. These
        // pointers mark where the next subtree on each side is to be attached as the walk splits
        // the old tree.
        uint32_t *smaller = tree + 2 * (uint32_t(p) & treeMask);
        uint32_t *larger = smaller + 1;
        // Takes the closing zero when the walk stops at a position too old to follow. Without it,
        // that zero would erase the link just written to the candidate.
        uint32_t dummy = 0;
        int64_t commonSmaller = 0, commonLarger = 0;
        const int64_t treeLow = p > int64_t(treeMask) ? p - int64_t(treeMask) : 0;
        int compares = ms.searchAttempts;
        int64_t best = 3;
        while (compares-- > 0 && cand >= f.low && cand < p) {
            uint32_t *node = tree + 2 * (uint32_t(cand) & treeMask);
            // Everything left in the walk sorts between the last smaller and last larger node, so
            // it shares at least the shorter of the two common prefixes. With 5 and 9, counting
            // can start at byte 5.
            int64_t n = std::min(commonSmaller, commonLarger);
            n += countMatch(f.b, p + n, cand + n, f.end);
            if (n > best) {
                best = n;
                offset = uint32_t(p - cand);
            }
            if (p + n >= f.end)
                break; // nothing left to order the two by
            if (f.b[cand + n] < f.b[p + n]) {
                *smaller = uint32_t(cand + 1);
                commonSmaller = n;
                if (cand <= treeLow) {
                    smaller = &dummy;
                    break;
                }
                smaller = node + 1;
                cand = int64_t(node[1]) - 1;
            } else {
                *larger = uint32_t(cand + 1);
                commonLarger = n;
                if (cand <= treeLow) {
                    larger = &dummy;
                    break;
                }
                larger = node;
                cand = int64_t(node[0]) - 1;
            }
        }
        *smaller = 0;
        *larger = 0;
        return best;
    }
    void insertUpTo(int64_t ip)
    {
        ZstdMatchState &ms = f.ms;
        int64_t p = ms.nextToIndex;
        // A match of 500 bytes moves p on by 116 and one of 1000 by 192.
        while (p < ip) {
            uint32_t off = 0;
            const int64_t n = insertAndFind(p, off);
            // long repeats are indexed sparsely
            p += n > 384 ? std::min<int64_t>(192, n - 384) : 1;
        }
        ms.nextToIndex = std::max(ms.nextToIndex, ip);
    }
    int64_t search(int64_t ip, uint32_t &offset)
    {
        ZstdMatchState &ms = f.ms;
        // The position is already in the tree, and inserting it again would overwrite its links. A
        // length of 0 counts as no match.
        if (ip < ms.nextToIndex)
            return 0;
        insertUpTo(ip);
        const int64_t n = insertAndFind(ip, offset);
        ms.nextToIndex = ip + 1;
        return n;
    }
};

// Finds a match, then for depth 1 or 2 checks whether starting one or two bytes later pays better
// before storing it. Depth 0 takes the first match found.
void lazyMatchSearch(Finder &f, uint32_t *rep, int depth)
{
    ZstdMatchState &ms = f.ms;
    if (ms.nextToIndex < f.low)
        ms.nextToIndex = f.low;
    ChainSearch chain{f, (int64_t(1) << ms.chainLog) - 1, int64_t(1) << ms.chainLog};
    RowSearch rows{f, ms.rowLog, (1u << ms.rowLog) - 1, 56 + ms.rowLog - ms.hashLog};
    // Row search sets chainLog to 0, so the shift by chainLog - 1 must be evaluated only for
    // trees.
    TreeSearch tree{f, ms.treeSearch ? (1u << (ms.chainLog - 1)) - 1 : 0};
    struct Search
    {
        ChainSearch &chain;
        RowSearch &rows;
        TreeSearch &tree;
        int method;
        int64_t search(int64_t ip, uint32_t &off)
        {
            if (method == 1)
                return rows.search(ip, off);
            if (method == 2)
                return tree.search(ip, off);
            return chain.search(ip, off);
        }
    } cs{chain, rows, tree, ms.rowSearch ? 1 : (ms.treeSearch ? 2 : 0)};
    // The look-ahead moves ip on after testing it, so ip can equal ilimit; the margin keeps 8-byte
    // loads inside the block even then.
    const int64_t ilimit = f.end - (ms.rowSearch ? 16 : 8);
    int64_t anchor = f.start;
    int64_t ip = f.begin();
    // Nothing is indexed here because the next search picks up all positions from nextToIndex on.
    auto none = [](int64_t) {};
    while (ip < ilimit) {
        int64_t start = ip + 1;
        int64_t length = 0;
        uint32_t ov = 1;
        if (f.repUsable(ip + 1, f.first))
            length = 4 + countMatch(f.b, ip + 5, ip + 5 - f.first, f.end);
        if (!(length > 0 && depth == 0)) {
            uint32_t off = 0;
            const int64_t n = cs.search(ip, off);
            // A search that found nothing returns 3, which can pass this test but is rejected by
            // the length check below.
            if (n > length) {
                start = ip;
                ov = off + 3;
                length = n;
            }
        }
        if (length < 4) {
            // The stride grows by one per 256 literals. From 2048 literals on it is 9 or more, and
            // the chain and row searches stop indexing the bytes passed over.
            ms.skipping = ((ip - anchor) >> 8) + 1 > 8;
            ip += ((ip - anchor) >> 8) + 1;
            continue;
        }
        while (depth >= 1 && ip < ilimit) {
            ++ip;
            if (f.repUsable(ip, f.first)) {
                const int64_t r = 4 + countMatch(f.b, ip + 4, ip + 4 - f.first, f.end);
                // Weighs length against the size of the offset value. Against 8 bytes at offset
                // 1000, whose value 1003 has highBit32 9, the left side is 16, so a repeat of 6
                // bytes wins and one of 5 does not.
                if (length * 3 - highBit32(ov) + 1 < r * 3) {
                    length = r;
                    ov = 1;
                    start = ip;
                }
            }
            {
                uint32_t off = 0;
                const int64_t n = cs.search(ip, off);
                // The added 4 makes a later start earn its extra literal. A repeat of 5 bytes
                // gives 24, so a match at offset 1000 needs 9 bytes, for 27; 8 would give only 23.
                if (n >= 4 && length * 4 - highBit32(ov) + 4 < n * 4 - highBit32(off + 3)) {
                    length = n;
                    ov = off + 3;
                    start = ip;
                    // The better match becomes the one to beat, and the look-ahead begins again
                    // from its position.
                    continue;
                }
            }
            if (depth == 2 && ip < ilimit) {
                ++ip;
                if (f.repUsable(ip, f.first)) {
                    const int64_t r = 4 + countMatch(f.b, ip + 4, ip + 4 - f.first, f.end);
                    if (length * 4 - highBit32(ov) + 1 < r * 4) {
                        length = r;
                        ov = 1;
                        start = ip;
                    }
                }
                uint32_t off = 0;
                const int64_t n = cs.search(ip, off);
                // Two bytes ahead the margin is 7 instead of 4, as more literals would be left
                // behind.
                if (n >= 4 && length * 4 - highBit32(ov) + 7 < n * 4 - highBit32(off + 3)) {
                    length = n;
                    ov = off + 3;
                    start = ip;
                    continue;
                }
            }
            break;
        }
        // Only new offsets are extended backwards and enter the history. A repeat leaves both
        // offsets as they are and always has a literal before it.
        if (ov > 3) {
            const int64_t offset = ov - 3;
            while (start > anchor && start - offset > f.low && f.b[start - 1] == f.b[start - 1 - offset]) {
                --start;
                ++length;
            }
            f.second = f.first;
            f.first = uint32_t(offset);
        }
        ms.skipping = false;
        storeSequence(f.store, f.b, anchor, start - anchor, ov, uint32_t(length - 3));
        ip = start + length;
        anchor = ip;
        ip = f.immediateRepeats(ip, ilimit, anchor, none);
    }
    f.finish(rep, anchor);
}

} // namespace

void ZstdMatchState::init(const ZstdParams &p)
{
    params = p;
    hashLog = p.hashLog;
    chainLog = p.matcherFamily == 0 ? 0 : p.chainLog;
    rowSearch = (p.matcherFamily == 2 || p.matcherFamily == 3) && p.windowLog >= 15;
    treeSearch = p.matcherFamily >= 4;
    rowLog = std::clamp(p.searchLog, 4, 6);
    if (rowSearch) {
        chainLog = 0;
        // Guarantees at least two rows, so the row number has at least one bit.
        hashLog = std::max(hashLog, rowLog + 1);
        tagTable.assign(size_t(1) << hashLog, 0);
    } else {
        tagTable.clear();
    }
    hashTable.assign(size_t(1) << hashLog, 0);
    // A tree needs two cells per position, so this leaves room for at least two nodes.
    if (treeSearch)
        chainLog = std::max(chainLog, 2);
    chainTable.assign(size_t(1) << chainLog, 0);
    const int m = std::max(std::min(p.minimumMatch, 8), 4);
    hashBytes = m;
    hashMultiplier = m == 8 ? primes[8] : primes[m] << (64 - 8 * m);
    // Trees use the full search depth; chains and rows stop at 64 attempts.
    searchAttempts = 1 << (p.matcherFamily >= 4 ? p.searchLog : std::min(p.searchLog, 6));
    nextToIndex = 0;
    prefixStart = 0;
    windowSize = int64_t(1) << p.windowLog;
}

// Corrections passed to reduce must be multiples of this. With 8 tree nodes, position 21 uses node
// 5, and after a slide of 8 it is 13, still node 5. Tables indexed by hash alone accept any
// amount.
int64_t ZstdMatchState::slideUnit() const
{
    // Chains are indexed by position modulo their size, so slides keep that index.
    if (treeSearch)
        return int64_t(chainTable.size() / 2);
    return params.matcherFamily >= 2 && !rowSearch ? int64_t(chainTable.size()) : 1;
}

void ZstdMatchState::reduce(int64_t correction)
{
    // Positions are kept as given (hash tables) or + 1 (chains); both stay 0 for "none".
    const bool plusOne = params.matcherFamily >= 2;
    // With a correction of 1000, a stored 1001 in the + 1 form means position 1000 and becomes 1,
    // position 0, while 1000 becomes 0, none. Row tags depend on content and order, not position,
    // so they stay as they are.
    auto lower = [&](std::vector<uint32_t> &t, bool keepZero) {
        for (uint32_t &v : t) {
            if (keepZero && v == 0)
                continue;
            v = v > correction ? uint32_t(v - correction) : 0;
        }
    };
    lower(hashTable, plusOne);
    lower(chainTable, plusOne);
    nextToIndex = std::max<int64_t>(0, nextToIndex - correction);
    prefixStart = std::max<int64_t>(0, prefixStart - correction);
}

void buildZstdSequences(ZstdMatchState &state, const uint8_t *buffer, int64_t bufferSize, int64_t start, int64_t end,
                        int64_t lowLimit, ZstdSequenceStore &store, uint32_t *repeatOffsets)
{
    store.clear();
    store.sourceEnd = bufferSize;
    state.skipping = false;
    if (state.nextToIndex < lowLimit)
        state.nextToIndex = lowLimit;
    // Limits the catching up after a long unindexed stretch. With nextToIndex 0 and start 1000,
    // indexing resumes at 808; the positions before that are never entered.
    if (start > state.nextToIndex + 384)
        state.nextToIndex = start - std::min<int64_t>(192, start - state.nextToIndex - 384);
    // Matches stay within the current segment and the window.
    const int64_t low = std::max({lowLimit, state.prefixStart, end - state.windowSize, int64_t(0)});
    // The Finder works on copies of the repeat offsets, and the caller's values change only when a
    // scan finishes.
    Finder f{state, buffer, start, end, low, store, repeatOffsets[0], repeatOffsets[1]};
    // Blocks under 9 bytes leave no position to scan, and a start below low means the block is
    // larger than the window. Both become plain literals, with the repeat offsets unchanged.
    if (end - start < 9 || start < low) {
        storeLastLiterals(store, buffer, start, end);
        return;
    }
    switch (state.params.matcherFamily) {
    case 0:
        scanSingleHash(f, repeatOffsets);
        break;
    case 1:
        scanTwoHashes(f, repeatOffsets);
        break;
    default: {
        int depth = state.params.lookaheadDepth;
        if (state.params.matcherFamily == 5)
            depth = 2;
        // The cap matters because the second look-ahead step tests for a depth of exactly 2; a
        // larger value would skip it.
        lazyMatchSearch(f, repeatOffsets, std::min(depth, 2));
        break;
    }
    }
}

} // namespace quorvel::codecs
