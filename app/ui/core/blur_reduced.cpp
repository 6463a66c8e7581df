#include "app/ui/core/blur_reduced.h"

#include "app/ui/core/blur.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

namespace {

// Two 8-bit channels of a pixel spread into the two halves of a 32-bit word, so one addition
// or multiplication works on both.
constexpr quint32 evenChannels = 0x00FF00FF;

} // namespace

namespace {

#if defined(__SSE2__)
// The 16-bit channel sums of the factor × factor block starting at column x of `rows`, for
// the blocks that lie wholly inside the image and the area: two blocks of 2, or one of 4, a call.
inline __m128i sumRows(const QRgb *const *rows, int count, int x)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i low = zero, high = zero;
    for (int dy = 0; dy < count; ++dy) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[dy] + x));
        low = _mm_add_epi16(low, _mm_unpacklo_epi8(p, zero));
        high = _mm_add_epi16(high, _mm_unpackhi_epi8(p, zero));
    }
    // Neighbouring pixels side by side: (0 + 1, 2 + 3).
    return _mm_add_epi16(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
}

// Writes the means of the blocks of output columns [from, to), the inside ones, and gives
// where it stopped.
int averageInside(const QRgb *const *rows, int factor, int left, int from, int to, QRgb *out)
{
    int rx = from;
    if (factor == 2) {
        const __m128i rounding = _mm_set1_epi16(2);
        for (; rx + 2 <= to; rx += 2) {
            const __m128i sum = sumRows(rows, 2, left + rx * 2);
            const __m128i mean = _mm_srli_epi16(_mm_add_epi16(sum, rounding), 2);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + rx), _mm_packus_epi16(mean, mean));
        }
    } else if (factor == 4) {
        const __m128i rounding = _mm_set1_epi16(8);
        for (; rx < to; ++rx) {
            const __m128i pairs = sumRows(rows, 4, left + rx * 4);
            const __m128i sum = _mm_add_epi16(pairs, _mm_srli_si128(pairs, 8));
            const __m128i mean = _mm_srli_epi16(_mm_add_epi16(sum, rounding), 4);
            out[rx] = QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(mean, mean)));
        }
    }
    return rx;
}
#endif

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
    // The output columns whose blocks need neither: they are read straight.
    const int insideFrom = std::clamp((-area.left() + factor - 1) / factor, 0, rw);
    const int insideTo = std::max(insideFrom, std::min({area.width() / factor, (w - area.left()) / factor, rw}));
    const int shift = factor == 4 ? 4 : factor == 2 ? 2 : 0;
    const quint32 rounding = (quint32(factor * factor) / 2) * 0x00010001u;
    std::vector<const QRgb *> rows(static_cast<size_t>(factor));
    for (int ry = 0; ry < rh; ++ry) {
        for (int dy = 0; dy < factor; ++dy) {
            const int y = std::clamp(area.top() + std::min(ry * factor + dy, area.height() - 1), 0, h - 1);
            rows[size_t(dy)] = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        }
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(ry));
        int straightTo = insideFrom;
#if defined(__SSE2__)
        straightTo = averageInside(rows.data(), factor, area.left(), insideFrom, insideTo, row);
#endif
        // The rest, at the edges (and all of it without SSE2), block by block through the
        // table; sums of at most 16 pixels fit the 16 bits each channel has in its half.
        const auto average = [&](int from, int to) {
            for (int rx = from; rx < to; ++rx) {
                quint32 even = 0, odd = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    const int *column = columns.data() + size_t(rx) * factor;
                    for (int dx = 0; dx < factor; ++dx) {
                        const quint32 p = rows[size_t(dy)][column[dx]];
                        even += p & evenChannels;
                        odd += (p >> 8) & evenChannels;
                    }
                }
                even = ((even + rounding) >> shift) & evenChannels;
                odd = ((odd + rounding) >> shift) & evenChannels;
                row[rx] = even | (odd << 8);
            }
        };
        average(0, insideFrom);
        average(straightTo, rw);
    }
    return out;
}

namespace {

// One output position of the interpolation: the two reduced pixels it lies between and the
// weight of the second, in 256ths (never 0 or 256 for a factor of 2 or 4, so both weights
// also fit 16 bits shifted up by 8).
struct Tap
{
    int first, second;
    quint32 weight;
};

std::vector<Tap> tapsFor(int size, int smallSize, int start, int factor)
{
    std::vector<Tap> out(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const double at = (start + i + 0.5) / factor - 0.5;
        const int first = int(std::floor(at));
        const auto weight = quint32(std::lround((at - first) * 256));
        out[size_t(i)] = {std::clamp(first, 0, smallSize - 1), std::clamp(first + 1, 0, smallSize - 1), weight};
    }
    return out;
}

// The horizontal step for one reduced row: each output column's two neighbours mixed with
// 8-bit weights, kept at 16 bits a channel (blue, green, red, alpha), so the vertical step
// only blends two such rows.
inline void mixColumn(const QRgb *in, const Tap &c, quint16 *out)
{
    const quint32 a = in[c.first], b = in[c.second];
    const quint32 keep = 256 - c.weight;
    const quint32 even = (a & evenChannels) * keep + (b & evenChannels) * c.weight;
    const quint32 odd = ((a >> 8) & evenChannels) * keep + ((b >> 8) & evenChannels) * c.weight;
    out[0] = quint16(even);
    out[1] = quint16(odd);
    out[2] = quint16(even >> 16);
    out[3] = quint16(odd >> 16);
}

// Columns `factor` apart share their weight and step one reduced pixel, so away from the
// edges (where a column's two neighbours are the same clamped pixel) two of them are mixed
// at once from three neighbouring pixels.
void mixColumns(const QRgb *in, const std::vector<Tap> &columns, int factor, quint16 *out)
{
    const int w = int(columns.size());
    const auto regular = [&](int i) { return columns[size_t(i)].second == columns[size_t(i)].first + 1; };
    for (int phase = 0; phase < std::min(factor, w); ++phase) {
        int i = phase;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i keep = _mm_set1_epi16(short(256 - columns[size_t(phase)].weight));
        const __m128i weight = _mm_set1_epi16(short(columns[size_t(phase)].weight));
        while (i + factor < w) {
            if (!regular(i) || !regular(i + factor)) {
                mixColumn(in, columns[size_t(i)], out + size_t(i) * 4);
                i += factor;
                continue;
            }
            const QRgb *from = in + columns[size_t(i)].first;
            const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from)), zero);
            const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + 1)), zero);
            // At most 255 × 256 a product, so the low 16 bits hold it all.
            const __m128i mixed = _mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, weight));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + size_t(i) * 4), mixed);
            _mm_storeh_pd(reinterpret_cast<double *>(out + size_t(i + factor) * 4), _mm_castsi128_pd(mixed));
            i += 2 * factor;
        }
#endif
        for (; i < w; i += factor)
            mixColumn(in, columns[size_t(i)], out + size_t(i) * 4);
    }
}

// The vertical step: two mixed rows blended by 8-bit weights and brought back to 8 bits a
// channel with rounding, optionally through the saturation matrix. Each product keeps its
// upper 16 bits (a 256th of a level is lost at most, well inside the blur's bound).
struct RowBlend
{
    quint16 keep, weight; // in 65536ths
};

inline quint32 packLanes(quint32 blue, quint32 green, quint32 red, quint32 alpha)
{
    return blue | (green << 8) | (red << 16) | (alpha << 24);
}

void blendRowsScalar(const quint16 *top, const quint16 *bottom, RowBlend blend, QRgb *out, int from, int to)
{
    for (int x = from; x < to; ++x) {
        quint32 lane[4];
        for (int c = 0; c < 4; ++c) {
            const quint32 v =
                ((quint32(top[x * 4 + c]) * blend.keep) >> 16) + ((quint32(bottom[x * 4 + c]) * blend.weight) >> 16);
            lane[c] = std::min<quint32>((v + 128) >> 8, 255);
        }
        out[x] = packLanes(lane[0], lane[1], lane[2], lane[3]);
    }
}

void blendRows(const quint16 *top, const quint16 *bottom, RowBlend blend, QRgb *out, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi16(short(blend.keep)), weight = _mm_set1_epi16(short(blend.weight));
    const __m128i rounding = _mm_set1_epi16(128);
    const auto twoPixels = [&](int at) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + at * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + at * 4));
        __m128i v = _mm_add_epi16(_mm_mulhi_epu16(t, keep), _mm_mulhi_epu16(b, weight));
        return _mm_srli_epi16(_mm_adds_epu16(v, rounding), 8);
    };
    for (; x + 4 <= width; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(twoPixels(x), twoPixels(x + 2)));
#endif
    blendRowsScalar(top, bottom, blend, out, x, width);
}

} // namespace

void interpolateUp(const QImage &small, QImage &image, int factor, QPoint offset)
{
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || small.isNull())
        return;
    const std::vector<Tap> columns = tapsFor(w, small.width(), offset.x(), factor);
    const std::vector<Tap> rows = tapsFor(h, small.height(), offset.y(), factor);
    // Each reduced row is mixed across once, when the first output row needs it; two are
    // held at a time since the output rows walk down through the reduced ones.
    std::vector<quint16> mixed[2] = {std::vector<quint16>(size_t(w) * 4), std::vector<quint16>(size_t(w) * 4)};
    int held[2] = {-1, -1};
    const auto mixedRow = [&](int row) -> const quint16 * {
        for (int i = 0; i < 2; ++i)
            if (held[i] == row)
                return mixed[i].data();
        // Replace the one the walk has left behind.
        const int slot = held[0] < held[1] ? 0 : 1;
        mixColumns(reinterpret_cast<const QRgb *>(small.constScanLine(row)), columns, factor, mixed[slot].data());
        held[slot] = row;
        return mixed[slot].data();
    };
    for (int y = 0; y < h; ++y) {
        const Tap &r = rows[size_t(y)];
        const quint16 *top = mixedRow(r.first);
        const quint16 *bottom = r.second == r.first ? top : mixedRow(r.second);
        // A factor of 1 would give whole weights: the largest 16-bit one stands in for 1.
        const RowBlend blend{quint16(std::min(65535u, (256 - r.weight) << 8)),
                             quint16(std::min(65535u, r.weight << 8))};
        blendRows(top, bottom, blend, reinterpret_cast<QRgb *>(image.scanLine(y)), w);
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
    if (saturation)
        frostBackdrop(small, reducedSigma(sigma, factor), *saturation);
    else
        gaussianBlur(small, reducedSigma(sigma, factor));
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
