#include "app/ui/core/blur_direct.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include "app/ui/core/blur_direct_kernel.h"
#include "app/ui/core/blur_halved_kernel.h"

#include <emmintrin.h>
#define QUORVEL_DIRECT_BLUR 1
#endif

namespace quorvel {

namespace blur_direct {

DirectKernel kernelForSigma(double sigma)
{
    DirectKernel kernel;
    kernel.radius = std::min(int(std::ceil(3 * sigma)), DirectKernel::maxRadius);
    // The sampled Gaussian out to four sigmas, as the exact blur takes it; what lies past the
    // radius is added to the outermost weight, which keeps a hard edge's ramp closest to it.
    const int reach = int(4 * sigma + 0.5);
    std::vector<double> g(size_t(std::max(reach, kernel.radius)) + 1);
    double sum = 0;
    for (size_t k = 0; k < g.size(); ++k) {
        g[k] = std::exp(-double(k * k) / (2 * sigma * sigma));
        sum += k == 0 ? g[k] : 2 * g[k];
    }
    for (size_t k = size_t(kernel.radius) + 1; k < g.size(); ++k)
        g[size_t(kernel.radius)] += g[k];
    int sides = 0;
    for (int k = 1; k <= kernel.radius; ++k) {
        kernel.weights[size_t(k)] = quint16(std::lround(g[size_t(k)] / sum * 65536));
        sides += 2 * kernel.weights[size_t(k)];
    }
    kernel.weights[0] = quint16(65536 - sides);
    return kernel;
}

#if defined(QUORVEL_DIRECT_BLUR)

namespace {

// Eight 16-bit lanes: two pixels a register.
struct Sse2Lanes
{
    using Vector = __m128i;
    static constexpr int count = 8;
    static Vector splat(quint16 v) { return _mm_set1_epi16(short(v)); }
    static Vector load(const quint16 *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static void store(quint16 *p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    static Vector add(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    static Vector mulhi(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
    static Vector sub(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static Vector mulhiSigned(Vector a, Vector b) { return _mm_mulhi_epi16(a, b); }
    static Vector halve(Vector a) { return _mm_srli_epi16(a, 1); }
    // Eight 8-bit samples as levels × 128.
    static Vector widen(const uchar *p)
    {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
        return _mm_slli_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), 7);
    }
    // Sixteen 8-bit samples (four pixels) as levels × 128, split into the even and the odd pixels.
    static void widenSplit(const uchar *p, Vector &even, Vector &odd)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i low = _mm_slli_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), 7);
        const __m128i high = _mm_slli_epi16(_mm_unpackhi_epi8(bytes, _mm_setzero_si128()), 7);
        split(low, high, even, odd);
    }
    // Two registers of pixels (a pixel is four lanes) split into the even and the odd ones.
    static void split(Vector first, Vector second, Vector &even, Vector &odd)
    {
        even = _mm_unpacklo_epi64(first, second);
        odd = _mm_unpackhi_epi64(first, second);
    }
    // The reverse: even and odd pixels interleaved into two registers.
    static void join(Vector even, Vector odd, Vector &first, Vector &second)
    {
        first = _mm_unpacklo_epi64(even, odd);
        second = _mm_unpackhi_epi64(even, odd);
    }
    // Back to 8 bits; opaque pixels get a full alpha, premultiplied ones no channel above it.
    static void narrow(Vector sum, uchar *out, bool opaque)
    {
        const __m128i levels = _mm_srli_epi16(sum, 7);
        __m128i bytes = _mm_packus_epi16(levels, levels);
        if (opaque) {
            bytes = _mm_or_si128(bytes, _mm_set1_epi32(int(0xFF000000u)));
        } else {
            __m128i alpha = _mm_srli_epi32(bytes, 24);
            alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
            alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
            bytes = _mm_min_epu8(bytes, alpha);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
    }
};

using BlurRows = void (*)(QImage &, const DirectKernel &, const ColumnSpan &);

// Below this many pixels a blur takes less time than handing work to another thread.
constexpr qsizetype smallestSplitPixels = 256 * 256;

// The cores this process may run on: a process held to one core gains nothing from threads
// but their switches, and Qt's count is of the whole machine.
int usableCores()
{
#if defined(Q_OS_LINUX)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, QThread::idealThreadCount());
}

// The blur's own threads: the shared pool may be busy with work that waits on the window.
QThreadPool &blurPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, std::min(usableCores(), 4) - 1));
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace

int threadsForBlur(const QImage &image, int asked)
{
    if (asked > 0)
        return asked;
    if (qsizetype(image.width()) * image.height() < smallestSplitPixels || usableCores() == 1)
        return 1;
    return blurPool().maxThreadCount() + 1;
}

void runParts(int count, int threads, const std::function<void(int)> &work)
{
    std::atomic<int> next{0};
    const auto takeParts = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    const int helpers = std::max(0, std::min(threads, count) - 1);
    QSemaphore done;
    for (int i = 0; i < helpers; ++i) {
        blurPool().start([&takeParts, &done] {
            takeParts();
            done.release();
        });
    }
    takeParts();
    done.acquire(helpers);
}

namespace {

// The widened samples from `from` to `to` of every row, the image's last pixel repeated past
// its end, as a span reads them next to its edge.
std::vector<quint16> keptColumns(const QImage &image, int from, int to)
{
    const int samples = image.width() * 4;
    std::vector<quint16> kept(size_t(image.height()) * size_t(to - from));
    quint16 *out = kept.data();
    for (int y = 0; y < image.height(); ++y) {
        const uchar *in = image.constScanLine(y);
        for (int s = from; s < to; ++s)
            *out++ = quint16((s < samples ? in[s] : in[samples - 4 + s % 4]) << 7);
    }
    return kept;
}

// Splits the strips into spans of whole strips, two for each thread, keeps what each reads
// past its edges, and lets this thread and the pool's take the spans one by one: a thread
// slowed by other work on its core takes fewer, and the others do the rest.
void blurInSpans(QImage &image, const DirectKernel &kernel, int threads, BlurRows rows)
{
    const int samples = image.width() * 4;
    const int strips = (samples + stripSamples - 1) / stripSamples;
    const int count = std::min(2 * threads, strips);
    if (threads <= 1 || count <= 1) {
        rows(image, kernel, {});
        return;
    }
    image.bits(); // detached here, once, not by each thread's first write
    const int reach = 4 * kernel.radius;
    std::vector<ColumnSpan> spans(static_cast<size_t>(count));
    std::vector<std::vector<quint16>> before(static_cast<size_t>(count)), after(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        spans[size_t(i)].begin = strips * i / count * stripSamples;
        spans[size_t(i)].end = i + 1 < count ? strips * (i + 1) / count * stripSamples : samples;
    }
    for (size_t i = 1; i < spans.size(); ++i) {
        const int edge = spans[i].begin;
        before[i] = keptColumns(image, edge - reach, edge);
        after[i - 1] = keptColumns(image, edge, edge + reach);
        spans[i].leftKept = before[i].data();
        spans[i - 1].rightKept = after[i - 1].data();
    }
    runParts(count, threads, [&](int i) { rows(image, kernel, spans[size_t(i)]); });
}

} // namespace

void blurRowsSse2(QImage &image, const DirectKernel &kernel, const ColumnSpan &span)
{
    blurRows<Sse2Lanes>(image, kernel, span);
}

#endif

} // namespace blur_direct

#if defined(QUORVEL_DIRECT_BLUR)
void blur_halved::blurHalvedSse2(QImage &image, const HalvedKernel &kernel, quint16 *small, HalvedStep step, int from,
                                 int to)
{
    blurHalved<blur_direct::Sse2Lanes>(image, kernel, small, step, from, to);
}
#endif

bool directBlurCovers(double sigma)
{
#if defined(QUORVEL_DIRECT_BLUR)
    // Below this the centre weight no longer fits 16 bits; past the widest kernel the
    // recursive blur, whose cost does not grow with sigma, takes over.
    return sigma >= 0.7 && std::ceil(3 * sigma) <= blur_direct::DirectKernel::maxRadius;
#else
    Q_UNUSED(sigma);
    return false;
#endif
}

void directGaussianBlur(QImage &image, double sigma, int threads)
{
#if defined(QUORVEL_DIRECT_BLUR)
    if (image.isNull() || !directBlurCovers(sigma))
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const blur_direct::DirectKernel kernel = blur_direct::kernelForSigma(sigma);
    static const bool avx2 = __builtin_cpu_supports("avx2");
    blur_direct::blurInSpans(image, kernel, blur_direct::threadsForBlur(image, threads),
                             avx2 ? blur_direct::blurRowsAvx2 : blur_direct::blurRowsSse2);
#else
    Q_UNUSED(image);
    Q_UNUSED(sigma);
    Q_UNUSED(threads);
#endif
}

} // namespace quorvel
