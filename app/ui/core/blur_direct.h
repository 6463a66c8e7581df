#pragma once

// The Gaussian blur of small sigmas as a direct convolution with the sampled kernel, three
// sigmas wide, in 16-bit fixed point on as many lanes as the processor has (AVX2 when it
// reports it, else SSE2). The image is read and written once, in place, and the result
// stays within a level of the exact Gaussian, rounding included.

#include <QImage>

#include <array>

namespace quorvel {

namespace blur_direct {

// The kernel's weights from the centre out, in 65536ths, summing to exactly one over both
// sides so flat areas stay as they are.
struct DirectKernel
{
    static constexpr int maxRadius = 20;
    int radius = 0;
    std::array<quint16, maxRadius + 1> weights{};
};

DirectKernel kernelForSigma(double sigma);

// The loops, one per instruction set (blur_direct_avx2.cpp holds the AVX2 one).
void blurRowsSse2(QImage &image, const DirectKernel &kernel);
void blurRowsAvx2(QImage &image, const DirectKernel &kernel);

} // namespace blur_direct

// Whether the direct blur takes this sigma (the recursive one takes the others).
bool directBlurCovers(double sigma);

// Blurs an RGB32 or premultiplied ARGB32 image in place, edges repeated, keeping its
// format; other formats are converted to premultiplied ARGB32 first.
void directGaussianBlur(QImage &image, double sigma);

} // namespace quorvel
