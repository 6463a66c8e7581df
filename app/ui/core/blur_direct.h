#pragma once

// The Gaussian blur of small sigmas as a direct convolution with the sampled kernel, three
// sigmas wide, in 16-bit fixed point on as many lanes as the processor has (AVX2 when it
// reports it, else SSE2). The image is read and written once, in place, and the result
// stays within a level of the exact Gaussian, rounding included.

#include <QImage>

#include <array>
#include <functional>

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

// The image goes through in strips of this many samples (128 pixels), which keep the ring of
// rows close in the cache.
constexpr int stripSamples = 128 * 4;

// The columns one pass blurs, in samples, from `begin` (a multiple of stripSamples) to `end`
// (-1: the image's end). Spans run side by side on separate threads; a span that starts or
// ends inside the image reads the widened samples past its edge from `leftKept` and
// `rightKept` (4 × radius a row, kept before any span wrote), never from the image.
struct ColumnSpan
{
    int begin = 0;
    int end = -1;
    const quint16 *leftKept = nullptr;
    const quint16 *rightKept = nullptr;
};

// The loops, one per instruction set (blur_direct_avx2.cpp holds the AVX2 one).
void blurRowsSse2(QImage &image, const DirectKernel &kernel, const ColumnSpan &span = {});
void blurRowsAvx2(QImage &image, const DirectKernel &kernel, const ColumnSpan &span = {});

// How many threads a blur of this image runs on: `asked` when above 0, else one for small
// images or a process held to one core, else up to four.
int threadsForBlur(const QImage &image, int asked);

// Runs work(0) … work(count - 1) on this thread and up to `threads` - 1 of the blur's own,
// each part once, and returns when all are done.
void runParts(int count, int threads, const std::function<void(int)> &work);

} // namespace blur_direct

// Whether the direct blur takes this sigma (the recursive one takes the others).
bool directBlurCovers(double sigma);

// Blurs an RGB32 or premultiplied ARGB32 image in place, edges repeated, keeping its
// format; other formats are converted to premultiplied ARGB32 first. Large images are split
// into column spans over up to `threads` threads (0: as many as suit this machine); the
// pixels are the same whatever the count.
void directGaussianBlur(QImage &image, double sigma, int threads = 0);

} // namespace quorvel
