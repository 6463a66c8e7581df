// The direct blur's loops on sixteen 16-bit lanes. Only the functions after the target
// switch use AVX2; the library code included before it stays as the rest of the app has it,
// and the blur calls in here only on a processor that reports AVX2.
#include "app/ui/core/blur_direct.h"

#if defined(__x86_64__) || defined(__i386__)

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

#include "app/ui/core/blur_direct_kernel.h"
#include "app/ui/core/blur_halved_kernel.h"

namespace quorvel::blur_direct {

namespace {

// Sixteen 16-bit lanes: four pixels a register.
struct Avx2Lanes
{
    using Vector = __m256i;
    static constexpr int count = 16;
    static Vector splat(quint16 v) { return _mm256_set1_epi16(short(v)); }
    static Vector load(const quint16 *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static void store(quint16 *p, Vector v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
    static Vector add(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    static Vector mulhi(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
    static Vector sub(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    static Vector mulhiSigned(Vector a, Vector b) { return _mm256_mulhi_epi16(a, b); }
    static Vector halve(Vector a) { return _mm256_srli_epi16(a, 1); }
    static Vector widen(const uchar *p)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        return _mm256_slli_epi16(_mm256_cvtepu8_epi16(bytes), 7);
    }
    // Thirty-two 8-bit samples (eight pixels) as levels × 128, split into the even and the
    // odd pixels: within each 128-bit half one byte shuffle takes the even (or odd) pixels'
    // bytes into 16-bit lanes, and the halves come out in order.
    static void widenSplit(const uchar *p, Vector &even, Vector &odd)
    {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i evenBytes = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1, 0, -1, 1,
                                                   -1, 2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1);
        const __m256i oddBytes = _mm256_setr_epi8(4, -1, 5, -1, 6, -1, 7, -1, 12, -1, 13, -1, 14, -1, 15, -1, 4, -1, 5,
                                                  -1, 6, -1, 7, -1, 12, -1, 13, -1, 14, -1, 15, -1);
        even = _mm256_slli_epi16(_mm256_shuffle_epi8(bytes, evenBytes), 7);
        odd = _mm256_slli_epi16(_mm256_shuffle_epi8(bytes, oddBytes), 7);
    }
    // Even and odd pixels interleaved: the unpacks pair them within each 128-bit half, the
    // permutes put the halves in order.
    static void join(Vector even, Vector odd, Vector &first, Vector &second)
    {
        const __m256i low = _mm256_unpacklo_epi64(even, odd), high = _mm256_unpackhi_epi64(even, odd);
        first = _mm256_permute2x128_si256(low, high, 0x20);
        second = _mm256_permute2x128_si256(low, high, 0x31);
    }
    static void narrow(Vector sum, uchar *out, bool opaque)
    {
        const __m256i levels = _mm256_srli_epi16(sum, 7);
        // The pack works within each half; the two packed quarters are brought together.
        const __m256i packed = _mm256_packus_epi16(levels, levels);
        __m128i bytes = _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
        if (opaque) {
            bytes = _mm_or_si128(bytes, _mm_set1_epi32(int(0xFF000000u)));
        } else {
            const __m128i alphaBytes = _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
            bytes = _mm_min_epu8(bytes, _mm_shuffle_epi8(bytes, alphaBytes));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
    }
};

} // namespace

void blurRowsAvx2(QImage &image, const DirectKernel &kernel, const ColumnSpan &span)
{
    blurRows<Avx2Lanes>(image, kernel, span);
}

} // namespace quorvel::blur_direct

void quorvel::blur_halved::blurHalvedAvx2(QImage &image, const HalvedKernel &kernel, quint16 *small, HalvedStep step,
                                          int from, int to)
{
    blurHalved<blur_direct::Avx2Lanes>(image, kernel, small, step, from, to);
}

#pragma GCC pop_options

#endif
