#include "app/ui/core/blur_halved.h"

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

} // namespace blur_halved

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

void halvedGaussianBlur(QImage &image, double sigma)
{
#if defined(__x86_64__) || defined(__i386__)
    if (image.isNull() || !halvedBlurCovers(sigma))
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const blur_halved::HalvedKernel kernel = blur_halved::kernelForSigma(sigma);
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        blur_halved::blurHalvedAvx2(image, kernel);
    else
        blur_halved::blurHalvedSse2(image, kernel);
#else
    Q_UNUSED(image);
    Q_UNUSED(sigma);
#endif
}

} // namespace quorvel
