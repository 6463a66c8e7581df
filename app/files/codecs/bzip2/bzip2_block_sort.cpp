/*
 * Orders the rotations of a block and reports where rotation 0 ended up. RadixSort places the
 * rotations of a larger block by their first two bytes, sorts those buckets with quickSort and
 * simpleSort, and charges long comparisons to a budget. When the budget drops below zero its
 * partial order is discarded and doublingSort starts again from the block bytes. Both sorts split
 * ranges with partitionThreeWay and leave their result in `pointers`. SortFailed carries a broken
 * invariant or a full stack up to sortBzip2Rotations, which turns it into -1.
 */
#include "app/files/codecs/bzip2/bzip2_block_sort.h"

#include <algorithm>
#include <utility>

namespace quorvel::codecs {

namespace {

// Bit 21 of a bucket start marks that two-byte bucket as sorted, so block positions have to stay
// below 2097152. Once marking has begun, a start must be read through kClearMask.
constexpr uint32_t kSetMask = 1u << 21;
constexpr uint32_t kClearMask = ~kSetMask;
constexpr int kQuickSortStack = 100;
constexpr int kSmallThreshold = 20;
constexpr int kDepthThreshold = 14;
// Shell sort gaps: the next one is three times the last plus one.
constexpr int32_t kIncrements[14] = {1, 4, 13, 40, 121, 364, 1093, 3280, 9841, 29524, 88573, 265720, 797161, 2391484};

struct SortFailed
{};

// ---- Radix sort with ranks (larger blocks)

class RadixSort
{
public:
    // Keeps raw pointers into the arrays, so they must not be resized while the object lives. They
    // are not sized here either: block and quadrant need n + 34 elements, pointers n and buckets
    // 65537.
    RadixSort(Bzip2SortArrays &a, int32_t n, int64_t &budget)
        : m_block(a.block.data())
        , m_quadrant(a.quadrant.data())
        , m_ptr(a.pointers.data())
        , m_ftab(a.buckets.data())
        , m_n(n)
        , m_budget(budget)
    {}

    void run();

private:
    bool greater(int32_t i1, int32_t i2);
    void simpleSort(int32_t lo, int32_t hi, int32_t d);
    void quickSort(int32_t lo, int32_t hi, int32_t d);

    uint8_t *m_block;
    uint16_t *m_quadrant;
    uint32_t *m_ptr;
    uint32_t *m_ftab;
    int32_t m_n;
    int64_t &m_budget;
};

// Tells whether rotation i1 sorts after i2, both already moved past the bytes known to be equal.
// Bytes decide first; after twelve equal ones the ranks of finished big buckets are compared too,
// which settles long repeats early. Two identical rotations give false.
inline bool RadixSort::greater(int32_t i1, int32_t i2)
{
    if (i1 == i2)
        return false;
    // No wrap is needed here or in the first group of eight below: start n - 1, depth 15, twelve
    // bytes and seven more reach n + 33, the last copied byte.
    for (int k = 0; k < 12; ++k) {
        const uint8_t c1 = m_block[i1], c2 = m_block[i2];
        if (c1 != c2)
            return c1 > c2;
        ++i1;
        ++i2;
    }
    int32_t k = m_n + 8;
    do {
        for (int s = 0; s < 8; ++s) {
            const uint8_t c1 = m_block[i1], c2 = m_block[i2];
            if (c1 != c2)
                return c1 > c2;
            // Equal bytes put both positions in the same big bucket, so their ranks are either
            // both set or both still 0 and may be compared.
            const uint16_t q1 = m_quadrant[i1], q2 = m_quadrant[i2];
            if (q1 != q2)
                return q1 > q2;
            ++i1;
            ++i2;
        }
        if (i1 >= m_n)
            i1 -= m_n;
        if (i2 >= m_n)
            i2 -= m_n;
        k -= 8;
        // A group of eight equal bytes costs one unit, so it is repetitive blocks that use up the
        // budget.
        --m_budget;
    } while (k >= 0);
    return false;
}

// One three-way partition of ptr[lo..hi] around `med` by key(ptr[i]), in the way both
// sorts need it: afterwards ptr[lo..below] sort before `med`, ptr[above..hi] after it,
// and the entries between equal it. `allEqual` when every entry equals it (nothing
// is moved then).
struct ThreeWaySplit
{
    int32_t below;
    int32_t above;
    bool allEqual;
};

// While scanning, [lo, ltLo) and (gtHi, hi] hold entries equal to `med`, [ltLo, unLo) smaller ones
// and (unHi, gtHi] larger ones. Keys are compared as 64-bit values so that the difference of two
// 32-bit classes cannot wrap.
template <typename Key>
ThreeWaySplit partitionThreeWay(uint32_t *ptr, int32_t lo, int32_t hi, int64_t med, Key key)
{
    int32_t unLo = lo, ltLo = lo, unHi = hi, gtHi = hi;
    for (;;) {
        while (unLo <= unHi) {
            const int64_t diff = key(ptr[unLo]) - med;
            if (diff == 0) {
                std::swap(ptr[unLo], ptr[ltLo]);
                ++ltLo;
                ++unLo;
                continue;
            }
            if (diff > 0)
                break;
            ++unLo;
        }
        while (unLo <= unHi) {
            const int64_t diff = key(ptr[unHi]) - med;
            if (diff == 0) {
                std::swap(ptr[unHi], ptr[gtHi]);
                --gtHi;
                --unHi;
                continue;
            }
            if (diff < 0)
                break;
            --unHi;
        }
        if (unLo > unHi)
            break;
        std::swap(ptr[unLo], ptr[unHi]);
        ++unLo;
        --unHi;
    }
    // With neither a smaller nor a larger entry, ltLo has run to hi + 1 while gtHi is still hi.
    if (gtHi < ltLo)
        return {0, 0, true};
    // The equal entries gathered at both ends move to the middle.
    int32_t n = std::min(ltLo - lo, unLo - ltLo);
    // Taking the shorter of the two runs keeps the swapped ranges from overlapping, which
    // swap_ranges requires.
    std::swap_ranges(ptr + lo, ptr + lo + n, ptr + unLo - n);
    int32_t m = std::min(hi - gtHi, gtHi - unHi);
    std::swap_ranges(ptr + unLo, ptr + unLo + m, ptr + hi - m + 1);
    // Keys 2 1 2 3 around 2 are gathered as 2 2 1 3 and then become 1 2 2 3, giving below = 0 and
    // above = 3. A side without entries comes out as an empty range, such as below = lo - 1.
    return {lo + unLo - ltLo - 1, hi - (gtHi - unHi) + 1, false};
}

// Shell sort of ptr[lo..hi] for rotations equal in their first d bytes. It starts at the largest
// gap under the range size: 20 entries start at 13, then use 4 and 1.
void RadixSort::simpleSort(int32_t lo, int32_t hi, int32_t d)
{
    const int32_t bigN = hi - lo + 1;
    if (bigN < 2)
        return;
    int hp = 0;
    while (hp < 14 && kIncrements[hp] < bigN)
        ++hp;
    for (--hp; hp >= 0; --hp) {
        const int32_t h = kIncrements[hp];
        for (int32_t i = lo + h; i <= hi; ++i) {
            const uint32_t v = m_ptr[i];
            int32_t j = i;
            while (greater(int32_t(m_ptr[j - h]) + d, int32_t(v) + d)) {
                m_ptr[j] = m_ptr[j - h];
                j -= h;
                // One more step would read m_ptr[j - h] from before lo.
                if (j <= lo + h - 1)
                    break;
            }
            m_ptr[j] = v;
            // Checked after the entry is back in place, so the pointers are still a permutation,
            // though not yet sorted.
            if (m_budget < 0)
                return;
        }
    }
}

inline uint8_t median3(uint8_t a, uint8_t b, uint8_t c)
{
    if (a > b)
        std::swap(a, b);
    if (b > c) {
        b = c;
        if (a > b)
            b = a;
    }
    return b;
}

// Sorts ptr[lo..hi] byte by byte from depth d with an explicit stack. Short or deep ranges go to
// simpleSort, which also accepts the empty ranges a split can leave. The depth bound keeps d at 15
// or less, which the reads past the block end in greater() rely on.
void RadixSort::quickSort(int32_t loStart, int32_t hiStart, int32_t dStart)
{
    int32_t stackLo[kQuickSortStack], stackHi[kQuickSortStack], stackD[kQuickSortStack];
    int sp = 0;
    stackLo[sp] = loStart;
    stackHi[sp] = hiStart;
    stackD[sp] = dStart;
    ++sp;
    while (sp > 0) {
        // A round pops one range and pushes up to three, so it needs two free slots beyond the
        // current ones.
        if (sp >= kQuickSortStack - 2)
            throw SortFailed{};
        --sp;
        const int32_t lo = stackLo[sp], hi = stackHi[sp], d = stackD[sp];
        if (hi - lo < kSmallThreshold || d > kDepthThreshold) {
            simpleSort(lo, hi, d);
            if (m_budget < 0)
                return;
            continue;
        }
        const int32_t med = median3(m_block[m_ptr[lo] + d], m_block[m_ptr[hi] + d], m_block[m_ptr[(lo + hi) >> 1] + d]);
        const ThreeWaySplit split =
            partitionThreeWay(m_ptr, lo, hi, med, [this, d](uint32_t at) { return int64_t(m_block[at + d]); });
        // This byte separates nothing, so the same range is tried again one byte deeper.
        if (split.allEqual) {
            stackLo[sp] = lo;
            stackHi[sp] = hi;
            stackD[sp] = d + 1;
            ++sp;
            continue;
        }
        const int32_t n = split.below;
        const int32_t m = split.above;
        // The smaller and larger parts still differ at byte d; the equal middle part moves on to d
        // + 1.
        int32_t nextLo[3] = {lo, m, n + 1};
        int32_t nextHi[3] = {n, hi, m - 1};
        int32_t nextD[3] = {d, d, d + 1};
        auto swapNext = [&](int a, int b) {
            std::swap(nextLo[a], nextLo[b]);
            std::swap(nextHi[a], nextHi[b]);
            std::swap(nextD[a], nextD[b]);
        };
        auto size = [&](int a) { return nextHi[a] - nextLo[a]; };
        // Three compare-and-swap steps put the largest part first. It is pushed first and popped
        // last, which keeps the stack shallow.
        if (size(0) < size(1))
            swapNext(0, 1);
        if (size(1) < size(2))
            swapNext(1, 2);
        if (size(0) < size(1))
            swapNext(0, 1);
        for (int k = 0; k < 3; ++k) {
            stackLo[sp] = nextLo[k];
            stackHi[sp] = nextHi[k];
            stackD[sp] = nextD[k];
            ++sp;
        }
    }
}

// Counting-sorts the rotations by two bytes, then finishes the 256 big buckets (same first byte)
// from smallest to largest. A finished bucket also gives the order of the rotations starting one
// byte earlier, so much of the later work is copying. Returns early, with the order incomplete,
// when the budget is negative.
void RadixSort::run()
{
    const int32_t n = m_n;
    std::fill(m_ftab, m_ftab + 65537, 0u);
    // Seeding with block[0] gives the last position its wrapped successor. Going backwards, j
    // holds byte i in the high half and byte i + 1 in the low half: 0x61 then 0x62 counts in
    // 0x6162.
    uint32_t j = uint32_t(m_block[0]) << 8;
    for (int32_t i = n - 1; i >= 0; --i) {
        m_quadrant[i] = 0;
        j = (j >> 8) | (uint32_t(m_block[i]) << 8);
        ++m_ftab[j];
    }
    for (int i = 0; i < kBzip2Overshoot; ++i) {
        m_block[n + i] = m_block[i % n];
        m_quadrant[n + i] = 0;
    }
    // After the sums an entry is the end of its bucket; the placing loop below counts it down to
    // the start. Entry 65536 stays at n and closes the last bucket.
    for (int i = 1; i <= 65536; ++i)
        m_ftab[i] += m_ftab[i - 1];
    uint32_t s = uint32_t(m_block[0]) << 8;
    for (int32_t i = n - 1; i >= 0; --i) {
        s = (s >> 8) | (uint32_t(m_block[i]) << 8);
        const uint32_t at = --m_ftab[s];
        m_ptr[at] = uint32_t(i);
    }

    // Reads the starts unmasked, so it is valid only before the main loop sets the first sorted
    // mark.
    auto bigFreq = [&](int b) { return m_ftab[(b + 1) << 8] - m_ftab[b << 8]; };
    int order[256];
    bool done[256];
    for (int i = 0; i < 256; ++i) {
        order[i] = i;
        done[i] = false;
    }
    for (int h : {121, 40, 13, 4, 1}) {
        for (int i = h; i < 256; ++i) {
            const int v = order[i];
            int k = i;
            while (bigFreq(order[k - h]) > bigFreq(v)) {
                order[k] = order[k - h];
                k -= h;
                if (k <= h - 1)
                    break;
            }
            order[k] = v;
        }
    }

    int32_t copyStart[256], copyEnd[256];
    for (int i = 0; i < 256; ++i) {
        const int ss = order[i];
        for (int c = 0; c < 256; ++c) {
            // Bucket [ss][ss] is not sorted directly; the two scans below derive it.
            if (c == ss)
                continue;
            const int sb = (ss << 8) + c;
            if (!(m_ftab[sb] & kSetMask)) {
                const int32_t lo = int32_t(m_ftab[sb] & kClearMask);
                const int32_t hi = int32_t(m_ftab[sb + 1] & kClearMask) - 1;
                if (hi > lo) {
                    // Depth 2, because entries of one bucket share their first two bytes.
                    quickSort(lo, hi, 2);
                    if (m_budget < 0)
                        return;
                }
            }
            m_ftab[sb] |= kSetMask;
        }
        if (done[ss])
            throw SortFailed{};

        for (int c = 0; c < 256; ++c) {
            copyStart[c] = int32_t(m_ftab[(c << 8) + ss] & kClearMask);
            copyEnd[c] = int32_t(m_ftab[(c << 8) + ss + 1] & kClearMask) - 1;
        }
        // Walks the sorted rotations starting with ss and puts the one starting a byte earlier
        // into the next free slot of [c1][ss], which keeps the order. When c1 is ss the loop's own
        // bound moves, so [ss][ss] is filled and read in the same pass.
        for (int32_t k = int32_t(m_ftab[ss << 8] & kClearMask); k < copyStart[ss]; ++k) {
            int32_t p = int32_t(m_ptr[k]) - 1;
            if (p < 0)
                p += n;
            const uint8_t c1 = m_block[p];
            if (!done[c1])
                m_ptr[copyStart[c1]++] = uint32_t(p);
        }
        // The same from the top down, for the rotations that sort after [ss][ss].
        for (int32_t k = int32_t(m_ftab[(ss + 1) << 8] & kClearMask) - 1; k > copyEnd[ss]; --k) {
            int32_t p = int32_t(m_ptr[k]) - 1;
            if (p < 0)
                p += n;
            const uint8_t c1 = m_block[p];
            if (!done[c1])
                m_ptr[copyEnd[c1]--] = uint32_t(p);
        }
        // The two scans have to meet exactly inside [ss][ss]. The second case is a block of one
        // repeated byte, where neither scan has anything to start from.
        if (!(copyStart[ss] - 1 == copyEnd[ss] || (copyStart[ss] == 0 && copyEnd[ss] == n - 1)))
            throw SortFailed{};
        for (int c = 0; c < 256; ++c)
            m_ftab[(c << 8) + ss] |= kSetMask;

        done[ss] = true;
        // Ranks serve later comparisons, so the last bucket needs none.
        if (i < 255) {
            const int32_t bbStart = int32_t(m_ftab[ss << 8] & kClearMask);
            const int32_t bbSize = int32_t(m_ftab[(ss + 1) << 8] & kClearMask) - bbStart;
            int shifts = 0;
            // Scales ranks to 16 bits: a bucket of 200000 needs two shifts and its last rank is
            // 199999 >> 2 = 49999. Neighbours may then share a rank, and greater() reads on.
            while ((bbSize >> shifts) > 65534)
                ++shifts;
            for (int32_t k = bbSize - 1; k >= 0; --k) {
                const uint32_t a2 = m_ptr[bbStart + k];
                const uint16_t q = uint16_t(k >> shifts);
                m_quadrant[a2] = q;
                // Positions copied past the block end need the same rank, since greater() reads
                // there before it wraps.
                if (a2 < uint32_t(kBzip2Overshoot))
                    m_quadrant[a2 + uint32_t(n)] = q;
            }
            if (((bbSize - 1) >> shifts) > 65535)
                throw SortFailed{};
        }
    }
}

// ---- Prefix doubling (small blocks, and when the budget ran out)

void classesSimpleSort(uint32_t *fmap, const uint32_t *eclass, int32_t lo, int32_t hi)
{
    if (lo == hi)
        return;
    // A pass with gap 4 moves far-off entries first, so the plain insertion pass below has less to
    // shift.
    if (hi - lo > 3) {
        for (int32_t i = hi - 4; i >= lo; --i) {
            const uint32_t tmp = fmap[i];
            const uint32_t ec = eclass[tmp];
            int32_t j = i + 4;
            for (; j <= hi && ec > eclass[fmap[j]]; j += 4)
                fmap[j - 4] = fmap[j];
            fmap[j - 4] = tmp;
        }
    }
    for (int32_t i = hi - 1; i >= lo; --i) {
        const uint32_t tmp = fmap[i];
        const uint32_t ec = eclass[tmp];
        int32_t j = i + 1;
        for (; j <= hi && ec > eclass[fmap[j]]; ++j)
            fmap[j - 1] = fmap[j];
        fmap[j - 1] = tmp;
    }
}

// Sorts fmap[lo..hi] by class number. Entries of equal class keep no particular order, as a later
// doubling pass tells them apart.
void classesQuickSort(uint32_t *fmap, const uint32_t *eclass, int32_t loStart, int32_t hiStart)
{
    int32_t stackLo[kQuickSortStack], stackHi[kQuickSortStack];
    int sp = 0;
    uint32_t r = 0;
    stackLo[sp] = loStart;
    stackHi[sp] = hiStart;
    ++sp;
    while (sp > 0) {
        if (sp >= kQuickSortStack - 1)
            throw SortFailed{};
        --sp;
        const int32_t lo = stackLo[sp], hi = stackHi[sp];
        if (hi - lo < 10) {
            classesSimpleSort(fmap, eclass, lo, hi);
            continue;
        }
        // A fixed pseudo-random sequence picks the pivot, so results are repeatable: r is 1 at
        // first and takes the middle entry, then 7622 and takes the last.
        r = (r * 7621 + 1) % 32768;
        const uint32_t r3 = r % 3;
        const uint32_t med = r3 == 0 ? eclass[fmap[lo]] : r3 == 1 ? eclass[fmap[(lo + hi) >> 1]] : eclass[fmap[hi]];
        const ThreeWaySplit split =
            partitionThreeWay(fmap, lo, hi, int64_t(med), [eclass](uint32_t at) { return int64_t(eclass[at]); });
        if (split.allEqual)
            continue;
        const int32_t n = split.below;
        const int32_t m = split.above;
        // The larger side is pushed first, so the smaller is handled next and the stack stays
        // shallow.
        if (n - lo > hi - m) {
            stackLo[sp] = lo, stackHi[sp] = n, ++sp;
            stackLo[sp] = m, stackHi[sp] = hi, ++sp;
        } else {
            stackLo[sp] = m, stackHi[sp] = hi, ++sp;
            stackLo[sp] = lo, stackHi[sp] = n, ++sp;
        }
    }
}

// Sorts by the first byte, then doubles the sorted prefix length in each pass. A set bit in `bh`
// marks where a group of rotations still equal on that prefix begins in `fmap`. It reads just the
// n block bytes, not the copy after them.
void doublingSort(Bzip2SortArrays &a, int32_t n)
{
    uint32_t *fmap = a.pointers.data();
    a.classes.resize(size_t(n));
    uint32_t *eclass = a.classes.data();
    const uint8_t *block = a.block.data();
    const size_t words = size_t(n) / 32 + 4;
    a.headBits.assign(words, 0);
    uint32_t *bh = a.headBits.data();
    auto set = [&](int32_t z) { bh[z >> 5] |= 1u << (z & 31); };
    auto clear = [&](int32_t z) { bh[z >> 5] &= ~(1u << (z & 31)); };
    auto isSet = [&](int32_t z) { return (bh[z >> 5] & (1u << (z & 31))) != 0; };

    int32_t ftab[257] = {};
    for (int32_t i = 0; i < n; ++i)
        ++ftab[block[i]];
    for (int i = 1; i <= 256; ++i)
        ftab[i] += ftab[i - 1];
    for (int32_t i = n - 1; i >= 0; --i) {
        const int32_t k = --ftab[block[i]];
        fmap[k] = uint32_t(i);
    }
    for (int i = 0; i < 256; ++i)
        set(ftab[i]);
    // Alternating bits past n stop both the search for a clear bit and the one for a set bit,
    // including the loops that skip whole words.
    for (int i = 0; i < 32; ++i) {
        set(n + 2 * i);
        clear(n + 2 * i + 1);
    }

    for (int32_t h = 1;; h *= 2) {
        int32_t j = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (isSet(i))
                j = i;
            // Rotation k continues after h bytes as rotation fmap[i], so it takes that one's group
            // start as its class. With n = 10, h = 4 and fmap[i] = 1, k is -3 and wraps to 7.
            int32_t k = int32_t(fmap[i]) - h;
            if (k < 0)
                k += n;
            eclass[k] = uint32_t(j);
        }
        int32_t notDone = 0;
        int32_t r = -1;
        for (;;) {
            // Finds the next group of two or more: l is the last set bit before a clear one, r the
            // position before the next set bit. Bits 1 1 0 0 1 give l = 1 and r = 3.
            int32_t k = r + 1;
            while (isSet(k) && (k & 31))
                ++k;
            if (isSet(k)) {
                while (bh[k >> 5] == 0xFFFFFFFFu)
                    k += 32;
                while (isSet(k))
                    ++k;
            }
            const int32_t l = k - 1;
            if (l >= n)
                break;
            while (!isSet(k) && (k & 31))
                ++k;
            if (!isSet(k)) {
                while (bh[k >> 5] == 0)
                    k += 32;
                while (!isSet(k))
                    ++k;
            }
            r = k - 1;
            if (r >= n)
                break;
            if (r > l) {
                notDone += r - l + 1;
                classesQuickSort(fmap, eclass, l, r);
                // Entries whose class differs from the one before start a new group. The classes
                // stay unchanged during the pass, so groups split earlier do not affect later
                // ones.
                int64_t cc = -1;
                for (int32_t i = l; i <= r; ++i) {
                    const uint32_t cc1 = eclass[fmap[i]];
                    if (cc != int64_t(cc1)) {
                        set(i);
                        cc = cc1;
                    }
                }
            }
        }
        // Past n / 2 the doubled prefix covers the whole rotation, so groups still tied are
        // identical rotations.
        if (h > n / 2 || notDone == 0)
            break;
    }
}

} // namespace

int64_t sortBzip2Rotations(Bzip2SortArrays &a, int64_t length, int workFactor)
{
    const int32_t n = int32_t(length);
    if (n <= 0)
        return -1;
    try {
        if (n < 10000) {
            doublingSort(a, n);
        } else {
            // Integer division makes steps: a factor of 30 allows 9 units per byte, while 1 to 3
            // give 0, so the first charge already forces the fallback.
            int64_t budget = int64_t(n) * ((std::clamp(workFactor, 1, 100) - 1) / 3);
            RadixSort(a, n, budget).run();
            if (budget < 0)
                doublingSort(a, n);
        }
    } catch (const SortFailed &) {
        return -1;
    }
    // A linear search suffices, since the pointers are a permutation and hold 0 once.
    for (int32_t i = 0; i < n; ++i)
        if (a.pointers[size_t(i)] == 0)
            return i;
    return -1;
}

} // namespace quorvel::codecs
