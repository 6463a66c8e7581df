#include "app/ui/core/blur_reduced.h"

#include "app/ui/core/blur.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

// Two 8-bit channels of a pixel spread into the two halves of a 32-bit word, so one addition
// or multiplication works on both.
constexpr quint32 evenChannels = 0x00FF00FF;

} // namespace

QImage averageDown(const QImage &image, const QRect &area, int factor)
{
    const int w = image.width(), h = image.height();
    const int rw = (area.width() + factor - 1) / factor, rh = (area.height() + factor - 1) / factor;
    QImage out(rw, rh, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || area.isEmpty()) {
        out.fill(Qt::transparent);
        return out;
    }
    // The source column of each pixel of each block; past the area's own last pixel the last
    // one repeats, and past the image the image's edge.
    std::vector<int> columns(static_cast<size_t>(rw) * factor);
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = std::clamp(area.left() + std::min(int(i), area.width() - 1), 0, w - 1);
    // Sums of at most 16 pixels fit the 16 bits each channel has in its half.
    std::vector<quint32> blueRed(static_cast<size_t>(rw)), greenAlpha(static_cast<size_t>(rw));
    const int shift = factor == 4 ? 4 : factor == 2 ? 2 : 0;
    const quint32 rounding = (quint32(factor * factor) / 2) * 0x00010001u;
    for (int ry = 0; ry < rh; ++ry) {
        std::fill(blueRed.begin(), blueRed.end(), 0);
        std::fill(greenAlpha.begin(), greenAlpha.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const int y = std::clamp(area.top() + std::min(ry * factor + dy, area.height() - 1), 0, h - 1);
            const QRgb *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            const int *column = columns.data();
            for (int rx = 0; rx < rw; ++rx) {
                quint32 even = 0, odd = 0;
                for (int dx = 0; dx < factor; ++dx) {
                    const quint32 p = in[*column++];
                    even += p & evenChannels;
                    odd += (p >> 8) & evenChannels;
                }
                blueRed[size_t(rx)] += even;
                greenAlpha[size_t(rx)] += odd;
            }
        }
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(ry));
        for (int rx = 0; rx < rw; ++rx) {
            const quint32 even = ((blueRed[size_t(rx)] + rounding) >> shift) & evenChannels;
            const quint32 odd = ((greenAlpha[size_t(rx)] + rounding) >> shift) & evenChannels;
            row[rx] = even | (odd << 8);
        }
    }
    return out;
}

namespace {

// The row step of the interpolation keeps 16 bits a channel: a × (256 − weight) + b × weight
// for the two channels of each half, held apart in the two 32-bit halves of a 64-bit word.
inline quint64 spread(quint32 lanes)
{
    return (lanes & 0xFFFFu) | (quint64(lanes >> 16) << 32);
}

inline void mixRows(quint32 a, quint32 b, quint32 weight, quint64 &even, quint64 &odd)
{
    const quint32 keep = 256 - weight;
    even = spread((a & evenChannels) * keep + (b & evenChannels) * weight);
    odd = spread(((a >> 8) & evenChannels) * keep + ((b >> 8) & evenChannels) * weight);
}

// The column step, back to 8 bits a channel with rounding.
inline quint32 mixColumns(quint64 evenA, quint64 oddA, quint64 evenB, quint64 oddB, quint32 weight)
{
    const quint64 keep = 256 - weight;
    constexpr quint64 rounding = 0x0000800000008000ull;
    const quint64 even = ((evenA * keep + evenB * weight + rounding) >> 16) & 0x000000FF000000FFull;
    const quint64 odd = ((oddA * keep + oddB * weight + rounding) >> 16) & 0x000000FF000000FFull;
    const auto pack = [](quint64 lanes) { return quint32(lanes & 0xFF) | (quint32(lanes >> 32) << 16); };
    return pack(even) | (pack(odd) << 8);
}

} // namespace

void interpolateUp(const QImage &small, QImage &image, int factor, QPoint offset)
{
    const int w = image.width(), h = image.height();
    const int sw = small.width(), sh = small.height();
    struct Tap
    {
        int first, second;
        quint32 weight; // of the second, in 256ths
    };
    auto taps = [factor](int size, int smallSize, int start) {
        std::vector<Tap> out(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            const double at = (start + i + 0.5) / factor - 0.5;
            const int first = int(std::floor(at));
            const auto weight = quint32(std::lround((at - first) * 256));
            out[size_t(i)] = {std::clamp(first, 0, smallSize - 1), std::clamp(first + 1, 0, smallSize - 1), weight};
        }
        return out;
    };
    const std::vector<Tap> columns = taps(w, sw, offset.x()), rows = taps(h, sh, offset.y());
    std::vector<quint64> even(static_cast<size_t>(sw)), odd(static_cast<size_t>(sw));
    for (int y = 0; y < h; ++y) {
        const Tap &r = rows[size_t(y)];
        const QRgb *top = reinterpret_cast<const QRgb *>(small.constScanLine(r.first));
        const QRgb *bottom = reinterpret_cast<const QRgb *>(small.constScanLine(r.second));
        for (int x = 0; x < sw; ++x)
            mixRows(top[x], bottom[x], r.weight, even[size_t(x)], odd[size_t(x)]);
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const Tap &c = columns[size_t(x)];
            out[x] = mixColumns(even[size_t(c.first)], odd[size_t(c.first)], even[size_t(c.second)],
                                odd[size_t(c.second)], c.weight);
        }
    }
}

namespace {

// The blur's variance the reduction itself brings, in full-size pixels: the block mean's
// (factor² − 1) / 12, and factor² / 8 from the interpolation back up (between the
// triangle's factor² / 6 and its average over the sample phases; fitted against an exact
// Gaussian).
double reductionVariance(int factor)
{
    return (factor * factor - 1) / 12.0 + factor * factor / 8.0;
}

} // namespace

double reducedSigma(double sigma, int factor)
{
    if (factor <= 1)
        return sigma;
    return std::sqrt(sigma * sigma - reductionVariance(factor)) / factor;
}

namespace {

void reduced(QImage &image, double sigma, std::optional<double> saturation)
{
    const int factor = blurReduction(sigma);
    if (factor == 1 || image.width() < 2 * factor || image.height() < 2 * factor) {
        if (saturation)
            frostBackdrop(image, sigma, *saturation);
        else
            gaussianBlur(image, sigma);
        return;
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QImage small = averageDown(image, image.rect(), factor);
    gaussianBlur(small, reducedSigma(sigma, factor));
    if (saturation)
        saturate(small, *saturation);
    interpolateUp(small, image, factor);
}

} // namespace

int blurReduction(double sigma)
{
    // Below this many pixels of sigma at the reduced size the interpolation shows.
    constexpr double minimumReducedSigma = 2.2;
    if (!(sigma >= 5))
        return 1;
    for (const int factor : {4, 2})
        if ((sigma * sigma - reductionVariance(factor)) / (factor * factor) >=
            minimumReducedSigma * minimumReducedSigma)
            return factor;
    return 1;
}

void reducedGaussianBlur(QImage &image, double sigma)
{
    reduced(image, sigma, std::nullopt);
}

void reducedFrostBackdrop(QImage &image, double sigma, double saturation)
{
    reduced(image, sigma, saturation);
}

} // namespace quorvel
