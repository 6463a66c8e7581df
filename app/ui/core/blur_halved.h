#pragma once

// The Gaussian blur of middle sigmas through half the resolution: the image is filtered by
// a Gaussian of sigma / √2 straight into a half-size copy (one sample per 2 × 2 block), and
// that copy is brought back up through a second Gaussian of sigma / √2. The two make the
// whole sigma, and at these sigmas what the half size cannot hold is below a 10,000th of a
// level, so the result stays within the direct blur's bound of an exact Gaussian at about
// half its work. Values stay 16-bit levels × 128 until the last step rounds once.

#include <QImage>

#include <array>

namespace quorvel {

namespace blur_halved {

struct HalvedKernel
{
    static constexpr int maxPairs = 16;
    static constexpr int maxReach = 8;
    // Down: `pairs` weights for the full-size pixels k + ½ either side of a block's centre.
    int pairs = 0;
    std::array<quint16, maxPairs> down{};
    // Up: a full-size pixel takes the half-size ones from `reach` before its own to `reach`
    // after; the left and the right pixel of a block each have their weights.
    int reach = 0;
    std::array<quint16, 2 * maxReach + 1> upLeft{}, upRight{};
};

HalvedKernel kernelForSigma(double sigma);

// The half-size copy of an image: its size, past the image by `reach` on each side, and its
// rows in 16-bit samples (four a pixel), padded to whole steps of the loops.
struct HalvedLayout
{
    static constexpr int step = 64;
    int halfW = 0, halfH = 0;
    int smallW = 0, smallH = 0;
    int smallSamples = 0; // the samples of a row the way down writes
    int smallStride = 0; // the samples from one row to the next
};

HalvedLayout layoutFor(QSize size, const HalvedKernel &kernel);

// The way down writes rows `from` … `to` - 1 of the copy; the way up writes the image's
// rows 2 × `from` … 2 × `to` - 1 (the last of an odd height left out). Parts of one step run
// side by side, each on its own rows; the image is detached beforehand.
enum class HalvedStep { down, up };

// The loops, one per instruction set (blur_direct_avx2.cpp holds the AVX2 one).
void blurHalvedSse2(QImage &image, const HalvedKernel &kernel, quint16 *small, HalvedStep step, int from, int to);
void blurHalvedAvx2(QImage &image, const HalvedKernel &kernel, quint16 *small, HalvedStep step, int from, int to);

} // namespace blur_halved

// Whether the processor runs AVX2, asked once; false off x86. Loops built for it are
// chosen by this at run time, the build itself targets plain x86-64.
bool processorHasAvx2();

// Whether the halved blur takes this sigma: from 3, where the half size starts to hold all
// that matters, to the widest kernel it has.
bool halvedBlurCovers(double sigma);

// Blurs an RGB32 or premultiplied ARGB32 image in place, edges repeated, keeping its
// format; other formats are converted to premultiplied ARGB32 first. Sigmas it does not
// cover change nothing. Large images are split into bands of rows over up to `threads`
// threads (0: as many as suit this machine); the pixels are the same whatever the count.
// `useAvx2` false keeps to SSE2 where the processor has more.
void halvedGaussianBlur(QImage &image, double sigma, int threads = 0, bool useAvx2 = true);

} // namespace quorvel
