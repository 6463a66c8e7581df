// Which pairs of a wave meet, four pairs at a time. Only the functions after the target
// switch use AVX2, and the layout calls in here only on a processor that reports it. There
// is no fused multiply-add in AVX2, so each product and sum rounds as the plain loop's do.
#include "app/ui/plots/keyword_map_meeting.h"

#if defined(__x86_64__) || defined(__i386__)

#include <array>
#include <cstring>

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace quorvel::map_meeting {

namespace {

// The four pairs' comparisons come out in lanes 0, 2, 1, 3 (see below). For each mask of
// them: the offsets of the meeting pairs in order, and how many meet.
struct Compression
{
    alignas(16) std::array<std::array<int, 4>, 16> offsets{};
    std::array<int, 16> counts{};
};

constexpr Compression compression()
{
    constexpr int laneOf[4] = {0, 2, 1, 3};
    Compression c;
    for (int mask = 0; mask < 16; ++mask)
        for (int offset = 0; offset < 4; ++offset)
            if (mask & (1 << laneOf[offset]))
                c.offsets[size_t(mask)][size_t(c.counts[size_t(mask)]++)] = offset;
    return c;
}

constexpr Compression compressed = compression();

// Two centres, each x then y, in the two halves of one register.
__m256d twoCentres(const char *centres, quint32 first, quint32 second)
{
    const __m128d a = _mm_loadu_pd(reinterpret_cast<const double *>(centres + first));
    const __m128d b = _mm_loadu_pd(reinterpret_cast<const double *>(centres + second));
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(a), b, 1);
}

// A pair's two places in one load, not two: the loop is bound by its loads.
struct Places
{
    quint32 i, j;
};

Places placesOf(const MapMeetingPair &pair)
{
    quint64 both;
    std::memcpy(&both, &pair, sizeof both);
    return {quint32(both), quint32(both >> 32)};
}

} // namespace

int meetingAvx2(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting)
{
    static_assert(sizeof(MapMeetingPair) == 16 && offsetof(MapMeetingPair, byteJ) == 4 && sizeof(QPointF) == 16);
    const char *const base = reinterpret_cast<const char *>(centres);
    int found = 0;
    int q = from;
    for (; q + 4 <= to; q += 4) {
        const MapMeetingPair *const p = pairs + q;
        const Places p0 = placesOf(p[0]), p1 = placesOf(p[1]), p2 = placesOf(p[2]), p3 = placesOf(p[3]);
        // (dx, dy) of pairs 0 and 1, and of pairs 2 and 3.
        const __m256d d01 = _mm256_sub_pd(twoCentres(base, p0.j, p1.j), twoCentres(base, p0.i, p1.i));
        const __m256d d23 = _mm256_sub_pd(twoCentres(base, p2.j, p3.j), twoCentres(base, p2.i, p3.i));
        // dx² + dy² of pairs 0, 2, 1, 3; their targets in the same lanes.
        const __m256d squared = _mm256_hadd_pd(_mm256_mul_pd(d01, d01), _mm256_mul_pd(d23, d23));
        const __m256d targets = _mm256_unpackhi_pd(_mm256_loadu_pd(reinterpret_cast<const double *>(p)),
                                                   _mm256_loadu_pd(reinterpret_cast<const double *>(p + 2)));
        const int mask = _mm256_movemask_pd(_mm256_cmp_pd(squared, targets, _CMP_LT_OQ));
        const __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i *>(compressed.offsets[size_t(mask)].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(meeting + found), _mm_add_epi32(_mm_set1_epi32(q), offsets));
        found += compressed.counts[size_t(mask)];
    }
    for (; q < to; ++q) {
        meeting[found] = q;
        found += meets(pairs[q], base);
    }
    return found;
}

} // namespace quorvel::map_meeting

#pragma GCC pop_options

#else

int quorvel::map_meeting::meetingAvx2(const MapMeetingPair *pairs, int from, int to, const QPointF *centres,
                                      int *meeting)
{
    return meetingPlain(pairs, from, to, centres, meeting);
}

#endif
