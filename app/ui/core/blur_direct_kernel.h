#pragma once

// The direct blur's loops, written once over a set of 16-bit lanes (`Lanes`: a register
// type and its load, store, add and high-multiply). Each file that instantiates them is
// built for its own instruction set, and each instantiation names its own lane type, so
// the copies never mix.
//
// Values are 16-bit levels × 128. A span of the image goes through in strips of columns; in each,
// a row is widened into a line padded with its edge pixels, filtered across into a ring of
// rows, and once the ring holds every row an output row needs, filtered down into that row
// of the image. The ring stays in the first-level cache, and the image is read and written
// in place, once.
// Each product keeps its upper 16 bits, so every term drops up to one 128th of a level;
// half of that per term is added back.

#include "app/ui/core/blur_direct.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace quorvel::blur_direct {

template <typename Lanes>
void blurRows(QImage &image, const DirectKernel &kernel, const ColumnSpan &span)
{
    using V = typename Lanes::Vector;
    constexpr int lanes = Lanes::count;
    const int w = image.width(), h = image.height(), r = kernel.radius;
    const int samples = w * 4;
    const int spanBegin = span.begin, spanEnd = span.end < 0 ? samples : span.end;
    const int reach = 4 * r; // samples each side a filtered sample reads
    const bool opaque = image.format() == QImage::Format_RGB32;
    // A pass over the whole image detaches it here. Spans side by side have it detached
    // beforehand and only read its address: detaching writes to the image's shared header.
    uchar *const pixels =
        span.leftKept || span.rightKept ? const_cast<uchar *>(std::as_const(image).constBits()) : image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto row = [pixels, stride](int y) { return pixels + y * stride; };

    V weights[DirectKernel::maxRadius + 1];
    for (int k = 0; k <= r; ++k)
        weights[k] = Lanes::splat(kernel.weights[size_t(k)]);
    const V acrossBias = Lanes::splat(quint16((r + 1) / 2));
    const V downBias = Lanes::splat(quint16((r + 1) / 2 + 64));

    // The widened part of a row a strip reads, from `reach` before it to past its end.
    std::vector<quint16> line(size_t(stripSamples + 2 * reach + lanes));
    // A power of two of rows at least 2r + 1, so a row's place is a mask away.
    int ringRows = 1;
    while (ringRows < 2 * r + 1)
        ringRows *= 2;
    std::vector<quint16> ring(size_t(ringRows) * stripSamples);
    const auto ringRow = [&](int y) { return ring.data() + size_t(y & (ringRows - 1)) * stripSamples; };

    // The filter over `count` samples from `centre`, its taps `step` samples apart, in blocks
    // of a few registers so each weight and pair of rows is fetched once per block.
    constexpr int block = 4;
    constexpr int prefetchRows = 3;
    const auto filter = [&](const quint16 *const *lower, const quint16 *centre, const quint16 *const *upper, int count,
                            V bias, auto &&take) {
        for (int at = 0; at < count; at += block * lanes) {
            V sum[block];
#pragma GCC unroll 4
            for (int b = 0; b < block; ++b)
                sum[b] = Lanes::add(bias, Lanes::mulhi(Lanes::load(centre + at + b * lanes), weights[0]));
            for (int k = 1; k <= r; ++k) {
                const V weight = weights[k];
                const quint16 *below = lower[k] + at, *above = upper[k] + at;
#pragma GCC unroll 4
                for (int b = 0; b < block; ++b)
                    sum[b] = Lanes::add(
                        sum[b],
                        Lanes::mulhi(Lanes::add(Lanes::load(below + b * lanes), Lanes::load(above + b * lanes)),
                                     weight));
            }
#pragma GCC unroll 4
            for (int b = 0; b < block; ++b)
                take(at + b * lanes, sum[b]);
        }
    };
    // The strip to the left has already written its blur over the samples this strip reads
    // before its start: it keeps their widened originals aside, row by row, before it does.
    // A span that starts inside the image is handed the same, kept before any span wrote.
    std::vector<quint16> left(size_t(h) * reach), nextLeft(size_t(h) * reach);
    const size_t keptBytes = size_t(reach) * sizeof(quint16);
    if (span.leftKept)
        std::memcpy(left.data(), span.leftKept, size_t(h) * keptBytes);

    const auto across = [&](int y, int x0, int x1) {
        const uchar *in = row(y);
        quint16 *middle = line.data() + reach;
        if (x0 > 0) {
            std::memcpy(line.data(), left.data() + size_t(y) * reach, keptBytes);
        } else {
            // At the image's edge the first pixel repeats.
            for (int i = -reach; i < 0; ++i)
                middle[i] = quint16(in[(i % 4 + 4) % 4] << 7);
        }
        // Past a span's end another span may be writing: what lies there was kept beforehand.
        const bool keptRight = span.rightKept && x1 == spanEnd;
        const int readTo = keptRight ? x1 : std::min(x1 + reach, samples);
        // Rows are far apart in memory and a strip reads only a little of each: the part a
        // few rows on is asked for now, so it is in the cache when its turn comes.
        if (y + prefetchRows < h) {
            const uchar *ahead = row(y + prefetchRows);
            for (int at = x0 - reach > 0 ? x0 - reach : 0; at < readTo; at += 64)
                __builtin_prefetch(ahead + at);
        }
        int i = x0;
        for (; i + lanes <= readTo; i += lanes)
            Lanes::store(middle + (i - x0), Lanes::widen(in + i));
        for (; i < readTo; ++i)
            middle[i - x0] = quint16(in[i] << 7);
        // Past the image's end the last pixel repeats, as far as the last block reads.
        const int blocks = (x1 - x0 + block * lanes - 1) / (block * lanes) * (block * lanes);
        if (keptRight)
            std::memcpy(middle + (x1 - x0), span.rightKept + size_t(y) * reach, keptBytes);
        else
            for (int at = readTo - x0; at < blocks + reach; ++at)
                middle[at] = quint16(in[samples - 4 + at % 4] << 7);
        if (x1 < samples)
            std::memcpy(nextLeft.data() + size_t(y) * reach, middle + (x1 - x0) - reach, keptBytes);
        const quint16 *lower[DirectKernel::maxRadius + 1], *upper[DirectKernel::maxRadius + 1];
        for (int k = 1; k <= r; ++k) {
            lower[k] = middle - 4 * k;
            upper[k] = middle + 4 * k;
        }
        quint16 *out = ringRow(y);
        filter(lower, middle, upper, x1 - x0, acrossBias, [out](int at, V sum) { Lanes::store(out + at, sum); });
    };

    const auto down = [&](int y, int x0, int x1) {
        const quint16 *lower[DirectKernel::maxRadius + 1], *upper[DirectKernel::maxRadius + 1];
        for (int k = 1; k <= r; ++k) {
            lower[k] = ringRow(std::max(y - k, 0));
            upper[k] = ringRow(std::min(y + k, h - 1));
        }
        uchar *out = row(y) + x0;
        const int count = x1 - x0;
        filter(lower, ringRow(y), upper, count, downBias, [out, count, opaque](int at, V sum) {
            if (at + lanes <= count) {
                Lanes::narrow(sum, out + at, opaque);
            } else if (at < count) {
                // The row's last samples: written whole into a spare, copied as far as the row goes.
                uchar spare[64];
                Lanes::narrow(sum, spare, opaque);
                std::memcpy(out + at, spare, size_t(count - at));
            }
        });
    };

    for (int x0 = spanBegin; x0 < spanEnd; x0 += stripSamples) {
        const int x1 = std::min(x0 + stripSamples, spanEnd);
        // Each output row once the rows r below it have been filtered across.
        for (int y = 0; y < h; ++y) {
            across(y, x0, x1);
            if (y >= r)
                down(y - r, x0, x1);
        }
        for (int y = std::max(0, h - r); y < h; ++y)
            down(y, x0, x1);
        std::swap(left, nextLeft);
    }
}

} // namespace quorvel::blur_direct
