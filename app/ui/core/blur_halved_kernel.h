#pragma once

// The halved blur's loops, written once over a set of 16-bit lanes (the `Lanes` of
// blur_direct_kernel.h), instantiated per instruction set like the direct blur's.
//
// Down: each row is split into its even and its odd pixels (widened to levels × 128), so
// both pixels of a pair at k + ½ from a block's centre lie in a line at the same step;
// filtered across into a ring of half-width rows, then down into the half-size copy. The
// copy reaches `reach` half-size pixels past the image on each side, read with the image's
// edges repeated, so the way up never needs an edge of its own.
// Up: each half-size row is filtered across twice (left and right pixels of the blocks)
// and interleaved into a ring of full-width rows, then filtered down into the image.

#include "app/ui/core/blur_halved.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel::blur_halved {

template <typename Lanes>
void blurHalved(QImage &image, const HalvedKernel &kernel, quint16 *small, HalvedStep step, int from, int to)
{
    using V = typename Lanes::Vector;
    constexpr int lanes = Lanes::count;
    constexpr int block = 4;
    constexpr int chunk = block * lanes; // samples one step of a filter writes
    static_assert(HalvedLayout::step % chunk == 0);
    const auto padded = [](int samples) {
        return (samples + HalvedLayout::step - 1) / HalvedLayout::step * HalvedLayout::step;
    };

    const int w = image.width(), h = image.height();
    const HalvedLayout layout = layoutFor(image.size(), kernel);
    const int pairs = kernel.pairs, reach = kernel.reach, taps = 2 * reach + 1;
    const int margin = reach; // half-size pixels past the image on each side
    const int halfW = layout.halfW;
    const bool opaque = image.format() == QImage::Format_RGB32;
    // Parts run side by side: the image was detached beforehand, and each part only reads
    // its address (detaching writes to the image's shared header).
    uchar *const pixels = const_cast<uchar *>(std::as_const(image).constBits());
    const qsizetype stride = image.bytesPerLine();

    // Row lengths in samples, rounded up to whole steps; the lines read past them by the
    // filters' offsets are longer still.
    const int smallSamples = layout.smallSamples;
    const int smallStride = layout.smallStride;
    const int halfSamples = padded(halfW * 4);
    const int fullStride = 2 * halfSamples;
    constexpr int stripSamples = 512;
    static_assert(stripSamples % HalvedLayout::step == 0);
    const int lineSamples = stripSamples + padded((2 * pairs + 2) * 4) + lanes;
    int ringRows = 1;
    while (ringRows < std::max(2 * pairs, taps) + 1)
        ringRows *= 2;

    // Kept between blurs: fresh pages cost more than the work.
    thread_local std::vector<quint16> evenLine, oddLine, downRing, upRing;
    thread_local std::vector<uchar> spareRow;
    const auto grow = [](auto &buffer, size_t size) {
        if (buffer.size() < size)
            buffer.resize(size);
    };
    grow(evenLine, size_t(lineSamples));
    grow(oddLine, size_t(lineSamples));
    grow(downRing, size_t(ringRows) * stripSamples);
    grow(spareRow, size_t(w) * 4);
    grow(upRing, size_t(ringRows) * fullStride);

    V down[HalvedKernel::maxPairs];
    for (int k = 0; k < pairs; ++k)
        down[k] = Lanes::splat(kernel.down[size_t(k)]);
    // The right pixel's weights are the left one's reversed, so the way up weighs the sum and
    // the difference of each mirrored pair of taps once for both: twice the left pixel is
    // sum × (l + r) + difference × (l − r), twice the right one the same less the second
    // product. The centre tap, the same for both, goes with the sums.
    V upSums[HalvedKernel::maxReach + 1], upDifferences[HalvedKernel::maxReach];
    for (int t = 0; t < reach; ++t) {
        const int near = kernel.upLeft[size_t(t)], far = kernel.upLeft[size_t(taps - 1 - t)];
        upSums[t] = Lanes::splat(quint16(near + far));
        upDifferences[t] = Lanes::splat(quint16(near - far));
    }
    upSums[reach] = Lanes::splat(quint16(2 * kernel.upLeft[size_t(reach)]));
    // Each product keeps its upper 16 bits; half of what that drops is added back.
    const V pairBias = Lanes::splat(quint16((pairs + 1) / 2));
    const V upBias = Lanes::splat(quint16(taps + 1)); // doubled, like the sums
    const V lastBias = Lanes::splat(quint16(taps + 1 + 128));

    // The weighted sum of `count` samples over `n` taps (each a pair of lines when `second`
    // is given), in blocks of a few registers so each weight is fetched once per block.
    const auto filter = [](const quint16 *const *first, const quint16 *const *second, const V *weights, int n,
                           int count, V bias, auto &&take) {
        for (int at = 0; at < count; at += chunk) {
            V sum[block];
#pragma GCC unroll 4
            for (int b = 0; b < block; ++b)
                sum[b] = bias;
            for (int t = 0; t < n; ++t) {
                const V weight = weights[t];
                const quint16 *a = first[t] + at;
                if (second) {
                    const quint16 *c = second[t] + at;
#pragma GCC unroll 4
                    for (int b = 0; b < block; ++b)
                        sum[b] = Lanes::add(
                            sum[b],
                            Lanes::mulhi(Lanes::add(Lanes::load(a + b * lanes), Lanes::load(c + b * lanes)), weight));
                } else {
#pragma GCC unroll 4
                    for (int b = 0; b < block; ++b)
                        sum[b] = Lanes::add(sum[b], Lanes::mulhi(Lanes::load(a + b * lanes), weight));
                }
            }
#pragma GCC unroll 4
            for (int b = 0; b < block; ++b)
                take(at + b * lanes, sum[b]);
        }
    };
    const auto storeInto = [](quint16 *out) { return [out](int at, V sum) { Lanes::store(out + at, sum); }; };
    // Both pixels of the blocks at once from the same taps, as sums and differences of the
    // mirrored pairs. The sums stay within 16 bits: twice a level × 128 at most.
    const auto filterBoth = [&](const quint16 *const *first, int count, V bias, auto &&take) {
        constexpr int half = block / 2;
        for (int at = 0; at < count; at += half * lanes) {
            V sums[half], differences[half];
#pragma GCC unroll 2
            for (int b = 0; b < half; ++b) {
                sums[b] = bias;
                differences[b] = Lanes::splat(0);
            }
            for (int t = 0; t < reach; ++t) {
                const V sumWeight = upSums[t], differenceWeight = upDifferences[t];
                const quint16 *near = first[t] + at, *far = first[taps - 1 - t] + at;
#pragma GCC unroll 2
                for (int b = 0; b < half; ++b) {
                    const V x = Lanes::load(near + b * lanes), y = Lanes::load(far + b * lanes);
                    sums[b] = Lanes::add(sums[b], Lanes::mulhi(Lanes::add(x, y), sumWeight));
                    differences[b] = Lanes::add(differences[b], Lanes::mulhiSigned(Lanes::sub(x, y), differenceWeight));
                }
            }
            const quint16 *centre = first[reach] + at;
#pragma GCC unroll 2
            for (int b = 0; b < half; ++b) {
                sums[b] = Lanes::add(sums[b], Lanes::mulhi(Lanes::load(centre + b * lanes), upSums[reach]));
                take(at + b * lanes, Lanes::halve(Lanes::add(sums[b], differences[b])),
                     Lanes::halve(Lanes::sub(sums[b], differences[b])));
            }
        }
    };
    // Down, in strips of half-size columns, so the ring of rows the way down reads stays in
    // the first-level cache. Across: in a strip from half-size pixel j0, line pixel u is the
    // image's pixel 2(j0 + u) - offset (even) or one on (odd), edges repeated, so pixel j,
    // centred between image pixels 2(j - margin) and 2(j - margin) + 1, finds its pair at
    // k + ½ at a fixed place in the lines.
    const int offset = 2 * (margin + pairs);
    const auto downRingRow = [&](int y) { return downRing.data() + size_t(y & (ringRows - 1)) * stripSamples; };
    const auto across = [&](int y, int j0, int count) {
        const uchar *in = pixels + y * stride;
        quint16 *even = evenLine.data(), *odd = oddLine.data();
        const int linePixels = count / 4 + 2 * pairs + 2;
        // Widened and split a few pixels a step inside the row; past its ends, and in the
        // pixels a step leaves, pixel by pixel with the first and last pixel repeated.
        const auto put = [&](int u) {
            const int x = 2 * (j0 + u) - offset;
            const uchar *left = in + 4 * std::clamp(x, 0, w - 1), *right = in + 4 * std::clamp(x + 1, 0, w - 1);
            for (int c = 0; c < 4; ++c) {
                even[4 * u + c] = quint16(left[c] << 7);
                odd[4 * u + c] = quint16(right[c] << 7);
            }
        };
        constexpr int stepPixels = lanes / 2; // image pixels a step splits
        int u = 0;
        for (; u < linePixels && 2 * (j0 + u) - offset < 0; ++u)
            put(u);
        for (; u + stepPixels / 2 <= linePixels && 2 * (j0 + u) - offset + stepPixels <= w; u += stepPixels / 2) {
            const uchar *from = in + 4 * (2 * (j0 + u) - offset);
            typename Lanes::Vector e, o;
            Lanes::widenSplit(from, e, o);
            Lanes::store(even + 4 * u, e);
            Lanes::store(odd + 4 * u, o);
        }
        for (; u < linePixels; ++u)
            put(u);
        const quint16 *lower[HalvedKernel::maxPairs], *upper[HalvedKernel::maxPairs];
        for (int k = 0; k < pairs; ++k) {
            const int m = k / 2;
            if (k % 2 == 0) {
                lower[k] = even + 4 * (pairs - m);
                upper[k] = odd + 4 * (pairs + m);
            } else {
                lower[k] = odd + 4 * (pairs - m - 1);
                upper[k] = even + 4 * (pairs + m + 1);
            }
        }
        filter(lower, upper, down, pairs, count, pairBias, storeInto(downRingRow(y)));
    };
    const auto smallRow = [small, smallStride](int i) { return small + size_t(i) * smallStride; };
    if (step == HalvedStep::down) {
        for (int s0 = 0; s0 < smallSamples; s0 += stripSamples) {
            const int count = std::min(stripSamples, smallSamples - s0);
            int acrossDone = std::clamp(2 * (from - margin) - pairs + 1, 0, h - 1);
            for (int i = from; i < to; ++i) {
                const int centre = 2 * (i - margin); // the block's upper row
                for (const int need = std::clamp(centre + pairs, 0, h - 1); acrossDone <= need; ++acrossDone)
                    across(acrossDone, s0 / 4, count);
                const quint16 *lower[HalvedKernel::maxPairs], *upper[HalvedKernel::maxPairs];
                for (int k = 0; k < pairs; ++k) {
                    lower[k] = downRingRow(std::clamp(centre - k, 0, h - 1));
                    upper[k] = downRingRow(std::clamp(centre + 1 + k, 0, h - 1));
                }
                filter(lower, upper, down, pairs, count, pairBias, storeInto(smallRow(i) + s0));
            }
        }
        return;
    }

    // Up, across: image pixel 2m (left of its block) and 2m + 1 take half-size pixels
    // m - reach … m + reach (m + t in the copy, which starts `margin` = `reach` early).
    const auto upRingRow = [&](int i) { return upRing.data() + size_t(i & (ringRows - 1)) * fullStride; };
    const auto up = [&](int i) {
        const quint16 *from[2 * HalvedKernel::maxReach + 1];
        for (int t = 0; t < taps; ++t)
            from[t] = smallRow(i) + 4 * t;
        quint16 *out = upRingRow(i);
        filterBoth(from, halfSamples, upBias, [out](int at, V left, V right) {
            V first, second;
            Lanes::join(left, right, first, second);
            Lanes::store(out + 2 * at, first);
            Lanes::store(out + 2 * at + lanes, second);
        });
    };
    // Up, down: image rows 2m and 2m + 1 from half-size rows m … m + 2 reach, into the image.
    int upDone = from;
    const int samples = w * 4;
    const auto narrowInto = [samples, opaque](uchar *out, int at, V sum) {
        if (at + lanes <= samples) {
            Lanes::narrow(sum, out + at, opaque);
        } else if (at < samples) {
            // The row's last samples: written whole into a spare, copied as far as the row goes.
            uchar spare[64];
            Lanes::narrow(sum, spare, opaque);
            std::memcpy(out + at, spare, size_t(samples - at));
        }
    };
    for (int m = from; m < to; ++m) {
        for (; upDone <= m + 2 * reach; ++upDone)
            up(upDone);
        const quint16 *from[2 * HalvedKernel::maxReach + 1];
        for (int t = 0; t < taps; ++t)
            from[t] = upRingRow(m + t);
        uchar *top = pixels + 2 * m * stride;
        // An odd height's last block has no lower row: its sums go to a spare row.
        uchar *bottom = 2 * m + 1 < h ? top + stride : spareRow.data();
        filterBoth(from, samples, lastBias, [&](int at, V upper, V lower) {
            narrowInto(top, at, upper);
            narrowInto(bottom, at, lower);
        });
    }
}

} // namespace quorvel::blur_halved
