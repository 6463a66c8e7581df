// Which pairs of a wave meet, and their pushes, four pairs at a time. Only the functions
// after the target switch use AVX2, and the layout calls in here only on a processor that
// reports it. AVX2 brings no fused multiply-add, so each product and sum rounds as the
// plain loops' do.
#include "app/ui/plots/keyword_map_meeting.h"

#if defined(__x86_64__) || defined(__i386__)

#include <array>
#include <cstddef>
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

void storeTwoCentres(char *centres, quint32 first, quint32 second, __m256d both)
{
    _mm_storeu_pd(reinterpret_cast<double *>(centres + first), _mm256_castpd256_pd128(both));
    _mm_storeu_pd(reinterpret_cast<double *>(centres + second), _mm256_extractf128_pd(both, 1));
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
        // The pairs stream past once a round; fetched ahead so they do not push the
        // centres, read all over, out of the nearest cache.
        _mm_prefetch(reinterpret_cast<const char *>(p + 32), _MM_HINT_NTA);
        const Places p0 = placesOf(p[0]), p1 = placesOf(p[1]), p2 = placesOf(p[2]), p3 = placesOf(p[3]);
        // (dx, dy) of pairs 0 and 1, and of pairs 2 and 3.
        const __m256d d01 = _mm256_sub_pd(twoCentres(base, p0.j, p1.j), twoCentres(base, p0.i, p1.i));
        const __m256d d23 = _mm256_sub_pd(twoCentres(base, p2.j, p3.j), twoCentres(base, p2.i, p3.i));
        // dx² + dy² of pairs 0, 2, 1, 3; their targets in the same lanes.
        const __m256d squared = _mm256_hadd_pd(_mm256_mul_pd(d01, d01), _mm256_mul_pd(d23, d23));
        const __m256d targets = _mm256_unpackhi_pd(_mm256_loadu_pd(reinterpret_cast<const double *>(p)),
                                                   _mm256_loadu_pd(reinterpret_cast<const double *>(p + 2)));
        const int mask = _mm256_movemask_pd(_mm256_cmp_pd(squared, targets, _CMP_LT_OQ));
        const __m128i offsets =
            _mm_load_si128(reinterpret_cast<const __m128i *>(compressed.offsets[size_t(mask)].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(meeting + found), _mm_add_epi32(_mm_set1_epi32(q), offsets));
        found += compressed.counts[size_t(mask)];
    }
    for (; q < to; ++q) {
        meeting[found] = q;
        found += meets(pairs[q], base);
    }
    return found;
}

void pushAvx2(const MapMeetingPair *pairs, const double *targets, const int *meeting, int count, QPointF *centres)
{
    char *const base = reinterpret_cast<char *>(centres);
    const __m256d nearlyOnePlace = _mm256_set1_pd(0.01);
    int m = 0;
    for (; m + 4 <= count; m += 4) {
        const int q0 = meeting[m], q1 = meeting[m + 1], q2 = meeting[m + 2], q3 = meeting[m + 3];
        const Places p0 = placesOf(pairs[q0]), p1 = placesOf(pairs[q1]), p2 = placesOf(pairs[q2]),
                     p3 = placesOf(pairs[q3]);
        __m256d i01 = twoCentres(base, p0.i, p1.i), j01 = twoCentres(base, p0.j, p1.j);
        __m256d i23 = twoCentres(base, p2.i, p3.i), j23 = twoCentres(base, p2.j, p3.j);
        const __m256d d01 = _mm256_sub_pd(j01, i01), d23 = _mm256_sub_pd(j23, i23);
        // Distances of pairs 0, 2, 1, 3.
        const __m256d d = _mm256_sqrt_pd(_mm256_hadd_pd(_mm256_mul_pd(d01, d01), _mm256_mul_pd(d23, d23)));
        if (_mm256_movemask_pd(_mm256_cmp_pd(d, nearlyOnePlace, _CMP_LT_OQ)) != 0) [[unlikely]] {
            for (int k = m; k < m + 4; ++k)
                push(pairs[meeting[k]], targets[meeting[k]], base);
            continue;
        }
        const __m256d target = _mm256_set_pd(targets[q3], targets[q1], targets[q2], targets[q0]);
        // Halving by a product is exact, as the plain loop's division by 2 is.
        const __m256d step =
            _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(target, d), _mm256_set1_pd(0.5)), _mm256_set1_pd(0.6));
        // Each pair's distance and step beside both its x and its y.
        const __m256d move01 =
            _mm256_mul_pd(_mm256_div_pd(d01, _mm256_unpacklo_pd(d, d)), _mm256_unpacklo_pd(step, step));
        const __m256d move23 =
            _mm256_mul_pd(_mm256_div_pd(d23, _mm256_unpackhi_pd(d, d)), _mm256_unpackhi_pd(step, step));
        i01 = _mm256_sub_pd(i01, move01), j01 = _mm256_add_pd(j01, move01);
        i23 = _mm256_sub_pd(i23, move23), j23 = _mm256_add_pd(j23, move23);
        storeTwoCentres(base, p0.i, p1.i, i01), storeTwoCentres(base, p0.j, p1.j, j01);
        storeTwoCentres(base, p2.i, p3.i, i23), storeTwoCentres(base, p2.j, p3.j, j23);
    }
    for (; m < count; ++m)
        push(pairs[meeting[m]], targets[meeting[m]], base);
}

} // namespace quorvel::map_meeting

#pragma GCC pop_options

#else

int quorvel::map_meeting::meetingAvx2(const MapMeetingPair *pairs, int from, int to, const QPointF *centres,
                                      int *meeting)
{
    return meetingPlain(pairs, from, to, centres, meeting);
}

void quorvel::map_meeting::pushAvx2(const MapMeetingPair *pairs, const double *targets, const int *meeting, int count,
                                    QPointF *centres)
{
    pushPlain(pairs, targets, meeting, count, centres);
}

#endif
