#include "app/ui/core/blur_halved.h"

#include "app/ui/core/blur_direct.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

// Each of the two steps blurs by sigma / √2.
double stepSigma(double sigma)
{
    return sigma / std::sqrt(2.0);
}

// Whole steps of 1 / 65536 from real weights, their sum exactly `target` steps; the largest
// takes what rounding left, so flat areas stay as they are.
template <size_t N>
void quantise(const std::vector<double> &weights, long target, std::array<quint16, N> &out)
{
    double total = 0;
    for (const double g : weights)
        total += g;
    long sum = 0;
    size_t largest = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        out[i] = quint16(std::lround(weights[i] / total * double(target)));
        sum += out[i];
        if (weights[i] > weights[largest])
            largest = i;
    }
    out[largest] = quint16(out[largest] + (target - sum));
}

} // namespace

namespace blur_halved {

HalvedKernel kernelForSigma(double sigma)
{
    HalvedKernel kernel;
    const double s = stepSigma(sigma);
    const auto gauss = [s](double d) { return std::exp(-d * d / (2 * s * s)); };

    // Down: pairs out to three sigmas; what lies past them, out to four, goes to the
    // outermost pair, which keeps a hard edge's ramp closest to the exact one.
    kernel.pairs = std::clamp(int(std::ceil(3 * s)), 1, HalvedKernel::maxPairs);
    std::vector<double> down(size_t(kernel.pairs));
    for (int k = 0; k + 0.5 <= 4 * s || k < kernel.pairs; ++k)
        down[size_t(std::min(k, kernel.pairs - 1))] += gauss(k + 0.5);
    // Both pixels of a pair take its weight: the pairs' weights sum to one half.
    quantise(down, 32768, kernel.down);

    // Up: a left pixel lies ½ before its block's centre, so half-size pixel m + j is
    // 2j + ½ away from it; a right pixel's distances are its mirror.
    kernel.reach = std::clamp(int(std::ceil((3 * s - 0.5) / 2)), 1, HalvedKernel::maxReach);
    const int taps = 2 * kernel.reach + 1;
    std::vector<double> left(static_cast<size_t>(taps)), right(static_cast<size_t>(taps));
    for (int t = 0; t < taps; ++t) {
        const int j = t - kernel.reach;
        left[size_t(t)] = gauss(2 * j + 0.5);
        right[size_t(t)] = gauss(2 * j - 0.5);
    }
    quantise(left, 65536, kernel.upLeft);
    quantise(right, 65536, kernel.upRight);
    return kernel;
}

HalvedLayout layoutFor(QSize size, const HalvedKernel &kernel)
{
    const auto padded = [](int samples) {
        return (samples + HalvedLayout::step - 1) / HalvedLayout::step * HalvedLayout::step;
    };
    HalvedLayout layout;
    layout.halfW = (size.width() + 1) / 2;
    layout.halfH = (size.height() + 1) / 2;
    layout.smallW = layout.halfW + 2 * kernel.reach;
    layout.smallH = layout.halfH + 2 * kernel.reach;
    layout.smallSamples = padded(layout.smallW * 4);
    // The way up reads each row `2 × reach` pixels on from where it writes.
    layout.smallStride = layout.smallSamples + padded((2 * kernel.reach + 1) * 4);
    return layout;
}

} // namespace blur_halved

bool processorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

bool halvedBlurCovers(double sigma)
{
#if defined(__x86_64__) || defined(__i386__)
    return sigma >= 3 && std::ceil(3 * stepSigma(sigma)) <= blur_halved::HalvedKernel::maxPairs &&
        std::ceil((3 * stepSigma(sigma) - 0.5) / 2) <= blur_halved::HalvedKernel::maxReach;
#else
    Q_UNUSED(sigma);
    return false;
#endif
}

void halvedGaussianBlur(QImage &image, double sigma, int threads, bool useAvx2)
{
#if defined(__x86_64__) || defined(__i386__)
    using namespace blur_halved;
    if (image.isNull() || !halvedBlurCovers(sigma))
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const HalvedKernel kernel = kernelForSigma(sigma);
    const HalvedLayout layout = layoutFor(image.size(), kernel);
    const auto run = useAvx2 && processorHasAvx2() ? blurHalvedAvx2 : blurHalvedSse2;
    // Kept between blurs, like the loops' own lines: fresh pages cost more than the work.
    thread_local std::vector<quint16> small;
    if (small.size() < size_t(layout.smallH) * size_t(layout.smallStride))
        small.resize(size_t(layout.smallH) * size_t(layout.smallStride));
    // Named in a part, `small` would be the part's thread's own.
    quint16 *const copy = small.data();
    image.bits(); // detached here, once, not by each part
    // One band of rows a thread; each band reads a few rows past its ends again.
    const int count = blur_direct::threadsForBlur(image, threads);
    const auto inBands = [&](HalvedStep step, int rows) {
        blur_direct::runParts(count, count, [&](int part) {
            run(image, kernel, copy, step, rows * part / count, rows * (part + 1) / count);
        });
    };
    inBands(HalvedStep::down, layout.smallH);
    inBands(HalvedStep::up, layout.halfH);
#else
    Q_UNUSED(image);
    Q_UNUSED(sigma);
    Q_UNUSED(threads);
    Q_UNUSED(useAvx2);
#endif
}

} // namespace quorvel
