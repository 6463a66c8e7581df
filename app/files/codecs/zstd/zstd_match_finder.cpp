#include "app/files/codecs/zstd/zstd_match_finder.h"

#include "app/files/codecs/zstd/zstd_bits.h"

#include <algorithm>

namespace quorvel::zstd {
namespace {

constexpr uint64_t primes[9] = {0, 0, 0, 0, 2654435761ULL, 889523592379ULL, 227718039650203ULL,
                                58295818150454627ULL, 0xcf1bbcdcb7a56463ULL};
constexpr uint64_t prime8 = 0xcf1bbcdcb7a56463ULL;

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

struct Finder {
    ZstdMatchState &ms;
    const uint8_t *b;
    int64_t start, end, low;
    ZstdSequenceStore &store;
    uint32_t first, second;
    uint32_t saved1 = 0, saved2 = 0;

    inline uint32_t hashM(int64_t p, int bits) const
    {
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

void scanSingleHash(Finder &f, uint32_t *rep)
{
    ZstdMatchState &ms = f.ms;
    uint32_t *table = ms.hashTable.data();
    const int hl = ms.hashLog;
    const int64_t ilimit = f.end - 8;
    const int target = ms.params.targetLength;
    const int64_t baseStep = target > 0 ? target : 1; // acceleration of the negative levels
    int64_t anchor = f.start;
    int64_t ip = f.begin();
    auto index = [&](int64_t p) { table[f.hashM(p, hl)] = uint32_t(p); };
    while (ip + 1 < ilimit) {
        // two positions per step, as the table is cheap to probe
        int64_t p = -1, c = -1;
        for (int k = 0; k < 2 && p < 0; ++k) {
            const int64_t q = ip + k;
            const uint32_t h = f.hashM(q, hl);
            const int64_t cand = table[h];
            table[h] = uint32_t(q);
            if (k == 1 && f.repUsable(q, f.first)) {
                int64_t length = 4 + countMatch(f.b, q + 4, q + 4 - f.first, f.end);
                int64_t s = q;
                if (s > anchor && s - f.first > f.low && f.b[s - 1] == f.b[s - 1 - f.first]) {
                    --s;
                    ++length;
                }
                storeSequence(f.store, f.b, anchor, s - anchor, 1, uint32_t(length - 3));
                ip = s + length;
                anchor = ip;
                p = -2;
                break;
            }
            if (cand >= f.low && cand < q && f.same4(cand, q)) {
                p = q;
                c = cand;
            }
        }
        if (p == -2) {
            if (ip <= ilimit) {
                index(ip - 2);
                ip = f.immediateRepeats(ip, ilimit, anchor, index);
            }
            continue;
        }
        if (p < 0) {
            ip += ((ip - anchor) >> 7) + baseStep + 1;
            continue;
        }
        int64_t length = 4 + countMatch(f.b, p + 4, c + 4, f.end);
        f.catchUp(p, c, length, anchor);
        const uint32_t offset = uint32_t(p - c);
        f.second = f.first;
        f.first = offset;
        storeSequence(f.store, f.b, anchor, p - anchor, offset + 3, uint32_t(length - 3));
        ip = p + length;
        anchor = ip;
        if (ip <= ilimit) {
            index(p + 2);
            index(ip - 2);
            ip = f.immediateRepeats(ip, ilimit, anchor, index);
        }
    }
    f.finish(rep, anchor);
}

void scanTwoHashes(Finder &f, uint32_t *rep)
{
    ZstdMatchState &ms = f.ms;
    uint32_t *longT = ms.hashTable.data();
    uint32_t *shortT = ms.chainTable.data();
    const int hl = ms.hashLog, cl = ms.chainLog;
    const int64_t ilimit = f.end - 8;
    int64_t anchor = f.start;
    int64_t ip = f.begin();
    auto index = [&](int64_t p) {
        longT[f.hash8(p, hl)] = uint32_t(p);
        shortT[f.hashM(p, cl)] = uint32_t(p);
    };
    while (ip < ilimit) {
        const uint32_t hL = f.hash8(ip, hl), hS = f.hashM(ip, cl);
        const int64_t candL = longT[hL], candS = shortT[hS];
        longT[hL] = shortT[hS] = uint32_t(ip);
        if (f.repUsable(ip + 1, f.first)) {
            const int64_t length = 4 + countMatch(f.b, ip + 5, ip + 5 - f.first, f.end);
            storeSequence(f.store, f.b, anchor, ip + 1 - anchor, 1, uint32_t(length - 3));
            ip = ip + 1 + length;
            anchor = ip;
            if (ip <= ilimit) {
                index(ip - 2);
                ip = f.immediateRepeats(ip, ilimit, anchor, index);
            }
            continue;
        }
        int64_t p = -1, c = -1, length = 0;
        if (candL >= f.low && candL < ip && f.same8(candL, ip)) {
            p = ip;
            c = candL;
            length = 8 + countMatch(f.b, ip + 8, candL + 8, f.end);
        } else if (candS >= f.low && candS < ip && f.same4(candS, ip)) {
            const uint32_t h1 = f.hash8(ip + 1, hl);
            const int64_t c3 = longT[h1];
            longT[h1] = uint32_t(ip + 1);
            if (c3 >= f.low && c3 < ip + 1 && f.same8(c3, ip + 1)) {
                p = ip + 1;
                c = c3;
                length = 8 + countMatch(f.b, ip + 9, c3 + 8, f.end);
            } else {
                p = ip;
                c = candS;
                length = 4 + countMatch(f.b, ip + 4, candS + 4, f.end);
            }
        }
        if (p < 0) {
            ip += ((ip - anchor) >> 8) + 1;
            continue;
        }
        f.catchUp(p, c, length, anchor);
        const uint32_t offset = uint32_t(p - c);
        f.second = f.first;
        f.first = offset;
        storeSequence(f.store, f.b, anchor, p - anchor, offset + 3, uint32_t(length - 3));
        const int64_t current = ip;
        ip = p + length;
        anchor = ip;
        if (ip <= ilimit) {
            index(current + 2);
            longT[f.hash8(ip - 2, hl)] = uint32_t(ip - 2);
            shortT[f.hashM(ip - 1, cl)] = uint32_t(ip - 1);
            ip = f.immediateRepeats(ip, ilimit, anchor, index);
        }
    }
    f.finish(rep, anchor);
}

// Hash chain search of the greedy and lazy strategies.
struct ChainSearch {
    Finder &f;
    int64_t chainMask;
    int64_t chainSize;

    void insertUpTo(int64_t ip)
    {
        ZstdMatchState &ms = f.ms;
        for (int64_t p = ms.nextToIndex; p < ip; ++p) {
            const uint32_t h = f.hashM(p, ms.hashLog);
            ms.chainTable[size_t(p & chainMask)] = ms.hashTable[h];
            ms.hashTable[h] = uint32_t(p + 1);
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
            if (f.b[cand + best] == f.b[ip + best] && f.same4(cand, ip)) {
                const int64_t n = countMatch(f.b, ip, cand, f.end);
                if (n > best) {
                    best = n;
                    offset = uint32_t(ip - cand);
                    if (ip + n >= f.end)
                        break;
                }
            }
            if (cand <= stop)
                break;
            --attempts;
            cand = int64_t(ms.chainTable[size_t(cand & chainMask)]) - 1;
        }
        return best;
    }
};

void lazyMatchSearch(Finder &f, uint32_t *rep, int depth)
{
    ZstdMatchState &ms = f.ms;
    if (ms.nextToIndex < f.low)
        ms.nextToIndex = f.low;
    ChainSearch cs{f, (int64_t(1) << ms.chainLog) - 1, int64_t(1) << ms.chainLog};
    const int64_t ilimit = f.end - 8;
    int64_t anchor = f.start;
    int64_t ip = f.begin();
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
            if (n > length) {
                start = ip;
                ov = off + 3;
                length = n;
            }
        }
        if (length < 4) {
            ip += ((ip - anchor) >> 8) + 1;
            continue;
        }
        while (depth >= 1 && ip < ilimit) {
            ++ip;
            if (f.repUsable(ip, f.first)) {
                const int64_t r = 4 + countMatch(f.b, ip + 4, ip + 4 - f.first, f.end);
                if (length * 3 - highBit32(ov) + 1 < r * 3) {
                    length = r;
                    ov = 1;
                    start = ip;
                }
            }
            {
                uint32_t off = 0;
                const int64_t n = cs.search(ip, off);
                if (n >= 4 && length * 4 - highBit32(ov) + 4 < n * 4 - highBit32(off + 3)) {
                    length = n;
                    ov = off + 3;
                    start = ip;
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
                if (n >= 4 && length * 4 - highBit32(ov) + 7 < n * 4 - highBit32(off + 3)) {
                    length = n;
                    ov = off + 3;
                    start = ip;
                    continue;
                }
            }
            break;
        }
        if (ov > 3) {
            const int64_t offset = ov - 3;
            while (start > anchor && start - offset > f.low && f.b[start - 1] == f.b[start - 1 - offset]) {
                --start;
                ++length;
            }
            f.second = f.first;
            f.first = uint32_t(offset);
        }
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
    hashTable.assign(size_t(1) << hashLog, 0);
    chainTable.assign(size_t(1) << chainLog, 0);
    const int m = std::max(std::min(p.minimumMatch, 8), 4);
    hashBytes = m;
    hashMultiplier = m == 8 ? primes[8] : primes[m] << (64 - 8 * m);
    searchAttempts = 1 << std::min(p.searchLog, p.matcherFamily >= 4 ? 8 : 6);
    nextToIndex = 0;
    prefixStart = 0;
    windowSize = int64_t(1) << p.windowLog;
}

int64_t ZstdMatchState::slideUnit() const
{
    // Chains are indexed by position modulo their size, so slides keep that index.
    return params.matcherFamily >= 2 ? int64_t(chainTable.size()) : 1;
}

void ZstdMatchState::reduce(int64_t correction)
{
    // Positions are kept as given (hash tables) or + 1 (chains); both stay 0 for "none".
    const bool plusOne = params.matcherFamily >= 2;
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
    if (state.nextToIndex < lowLimit)
        state.nextToIndex = lowLimit;
    if (start > state.nextToIndex + 384)
        state.nextToIndex = start - std::min<int64_t>(192, start - state.nextToIndex - 384);
    // Matches stay within the current segment and the window.
    const int64_t low = std::max({lowLimit, state.prefixStart, end - state.windowSize, int64_t(0)});
    Finder f{state, buffer, start, end, low, store, repeatOffsets[0], repeatOffsets[1]};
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
        lazyMatchSearch(f, repeatOffsets, std::min(depth, 2));
        break;
    }
    }
}

} // namespace quorvel::zstd
