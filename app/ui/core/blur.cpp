#include "app/ui/core/blur.h"

#include "app/ui/core/blur_direct.h"
#include "app/ui/core/blur_halved.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <vector>

namespace quorvel {

namespace {

std::atomic<quint64> blurRuns{0};

// The Gaussian as the sum of two damped cosine pairs (a cos(wt) + b sin(wt)) e^(-lt), t in
// sigmas, run as first-order recursions in both directions: the cost per pixel does not grow
// with sigma, and the kernel stays within a thousandth of the exact one.
struct Term
{
    double a, b, omega, lambda;
};
constexpr Term gaussTerms[2] = {{1.6800, 3.7350, 0.6318, 1.7830}, {-0.6803, -0.2598, 1.9970, 1.7230}};

// One pole p = e^((-l + iw)/sigma) with its weight c = a - ib: the kernel at distance m is
// the sum of Re(c p^m) over both poles.
struct Pole
{
    double pr, pi, cr, ci;
};

struct Recursion
{
    Pole poles[2];
    double scale = 1; // one over the kernel's sum
};

Recursion recursionForSigma(double sigma)
{
    Recursion rec;
    double sum = 0;
    for (int k = 0; k < 2; ++k) {
        const Term &t = gaussTerms[k];
        const double magnitude = std::exp(-t.lambda / sigma);
        Pole &p = rec.poles[k];
        p.pr = magnitude * std::cos(t.omega / sigma);
        p.pi = magnitude * std::sin(t.omega / sigma);
        p.cr = t.a;
        p.ci = -t.b;
        // Sum over m >= 0 of c p^m is c / (1 - p); the far side (m >= 1) adds c p / (1 - p).
        const std::complex<double> pc(p.pr, p.pi), cc(p.cr, p.ci);
        sum += std::real(cc / (1.0 - pc)) + std::real(cc * pc / (1.0 - pc));
    }
    rec.scale = 1 / sum;
    return rec;
}

// Filters `Lines` lines of n four-channel samples each (`stride` floats apart) from `in`
// into `out`, the four channels side by side so each step runs on all of them at once. The
// recursion is a chain each step waits on, so several lines go through together to keep the
// core busy. The edges repeat the first and last sample, so each recursion starts in the
// state a constant run leaves.
template <int Lines>
void filterLines(const float *in, float *out, int n, size_t step, size_t stride, const Recursion &rec)
{
    float pr[2], pi[2], cr[2], ci[2];
    std::complex<float> edgeIn[2], edgeOut[2];
    for (int k = 0; k < 2; ++k) {
        pr[k] = float(rec.poles[k].pr);
        pi[k] = float(rec.poles[k].pi);
        cr[k] = float(rec.poles[k].cr);
        ci[k] = float(rec.poles[k].ci);
        const std::complex<double> p(rec.poles[k].pr, rec.poles[k].pi);
        edgeIn[k] = std::complex<float>(1.0 / (1.0 - p));
        edgeOut[k] = std::complex<float>(p / (1.0 - p));
    }
    const float scale = float(rec.scale);

    // Causal part: w = x + p w, y = Re(c w), per pole and channel.
    float wr[Lines][2][4], wi[Lines][2][4];
    for (int l = 0; l < Lines; ++l)
        for (int k = 0; k < 2; ++k)
            for (int c = 0; c < 4; ++c) {
                wr[l][k][c] = in[l * stride + c] * edgeIn[k].real();
                wi[l][k][c] = in[l * stride + c] * edgeIn[k].imag();
            }
    for (int i = 0; i < n; ++i) {
        for (int l = 0; l < Lines; ++l) {
            const float *x = in + l * stride + i * step;
            float y[4] = {0, 0, 0, 0};
            for (int k = 0; k < 2; ++k)
                for (int c = 0; c < 4; ++c) {
                    const float r = x[c] + pr[k] * wr[l][k][c] - pi[k] * wi[l][k][c];
                    const float m = pr[k] * wi[l][k][c] + pi[k] * wr[l][k][c];
                    wr[l][k][c] = r;
                    wi[l][k][c] = m;
                    y[c] += cr[k] * r - ci[k] * m;
                }
            for (int c = 0; c < 4; ++c)
                out[l * stride + i * step + c] = y[c];
        }
    }

    // Far side: v holds the sum over m >= 1 of p^m x[i + m]; v(i - 1) = p (x(i) + v(i)).
    for (int l = 0; l < Lines; ++l) {
        const float *last = in + l * stride + (n - 1) * step;
        for (int k = 0; k < 2; ++k)
            for (int c = 0; c < 4; ++c) {
                wr[l][k][c] = last[c] * edgeOut[k].real();
                wi[l][k][c] = last[c] * edgeOut[k].imag();
            }
    }
    for (int i = n - 1; i >= 0; --i) {
        for (int l = 0; l < Lines; ++l) {
            const float *x = in + l * stride + i * step;
            float *o = out + l * stride + i * step;
            float y[4] = {0, 0, 0, 0};
            for (int k = 0; k < 2; ++k)
                for (int c = 0; c < 4; ++c) {
                    y[c] += cr[k] * wr[l][k][c] - ci[k] * wi[l][k][c];
                    const float sr = x[c] + wr[l][k][c];
                    const float r = pr[k] * sr - pi[k] * wi[l][k][c];
                    const float m = pr[k] * wi[l][k][c] + pi[k] * sr;
                    wr[l][k][c] = r;
                    wi[l][k][c] = m;
                }
            for (int c = 0; c < 4; ++c)
                o[c] = (o[c] + y[c]) * scale;
        }
    }
}

// Filters every row of a w × h plane into `other`, then every column of that back into
// `plane`: columns go through four at a time, their 64 bytes side by side in each row.
void filterPlane(std::vector<float> &plane, std::vector<float> &other, int w, int h, const Recursion &rec)
{
    constexpr int together = 4;
    const size_t row = static_cast<size_t>(w) * 4;
    int y = 0;
    for (; y + together <= h; y += together)
        filterLines<together>(plane.data() + y * row, other.data() + y * row, w, 4, row, rec);
    for (; y < h; ++y)
        filterLines<1>(plane.data() + y * row, other.data() + y * row, w, 4, row, rec);
    int x = 0;
    for (; x + together <= w; x += together)
        filterLines<together>(other.data() + x * 4, plane.data() + x * 4, h, row, 4, rec);
    for (; x < w; ++x)
        filterLines<1>(other.data() + x * 4, plane.data() + x * 4, h, row, 4, rec);
}

} // namespace

double sigmaOfBlurRadius(double blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0;
}

quint64 blurRunCount()
{
    return blurRuns.load();
}

namespace {

// The blur of gaussianBlur, its result written back through the saturation matrix when one
// is given: saturating before the values are rounded to 8 bits rounds once instead of twice.
void blurAndSaturate(QImage &image, double sigma, const double *saturation)
{
    if (image.isNull() || !(sigma > 0) || !std::isfinite(sigma)) {
        if (saturation)
            saturate(image, *saturation);
        return;
    }
    ++blurRuns;
    if (!saturation && halvedBlurCovers(sigma)) {
        halvedGaussianBlur(image, sigma);
        return;
    }
    if (!saturation && directBlurCovers(sigma)) {
        directGaussianBlur(image, sigma);
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const Recursion rec = recursionForSigma(sigma);

    // Kept between blurs: a window-sized plane is large, and fresh pages cost more than the
    // work. Only grown, since growing again after a smaller blur would clear the difference.
    thread_local std::vector<float> plane, other;
    const size_t samples = static_cast<size_t>(w) * h * 4;
    if (plane.size() < samples) {
        plane.resize(samples);
        other.resize(samples);
    }
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        float *out = plane.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            out[x * 4 + 0] = qAlpha(row[x]);
            out[x * 4 + 1] = qRed(row[x]);
            out[x * 4 + 2] = qGreen(row[x]);
            out[x * 4 + 3] = qBlue(row[x]);
        }
    }
    filterPlane(plane, other, w, h, rec);

    // The matrix, row by row (red, green, blue from red, green, blue); none leaves them as they are.
    float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (saturation && *saturation != 1)
        for (int column = 0; column < 3; ++column) {
            const auto mixed = saturateRgb(column == 0, column == 1, column == 2, *saturation);
            for (int row = 0; row < 3; ++row)
                matrix[row][column] = float(mixed[size_t(row)]);
        }
    // Rounds half up; the values are never far below 0.
    const auto level = [](float v, int most) { return std::clamp(static_cast<int>(v + 0.5f), 0, most); };
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float *in = plane.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const float *p = in + x * 4;
            const int a = level(p[0], 255);
            const float r = matrix[0][0] * p[1] + matrix[0][1] * p[2] + matrix[0][2] * p[3];
            const float g = matrix[1][0] * p[1] + matrix[1][1] * p[2] + matrix[1][2] * p[3];
            const float b = matrix[2][0] * p[1] + matrix[2][1] * p[2] + matrix[2][2] * p[3];
            row[x] = qRgba(level(r, a), level(g, a), level(b, a), a);
        }
    }
}

} // namespace

void gaussianBlur(QImage &image, double sigma)
{
    blurAndSaturate(image, sigma, nullptr);
}

std::array<double, 3> saturateRgb(double red, double green, double blue, double s)
{
    constexpr double wr = 0.2126, wg = 0.7152, wb = 0.0722;
    return {
        (wr + (1 - wr) * s) * red + (wg - wg * s) * green + (wb - wb * s) * blue,
        (wr - wr * s) * red + (wg + (1 - wg) * s) * green + (wb - wb * s) * blue,
        (wr - wr * s) * red + (wg - wg * s) * green + (wb + (1 - wb) * s) * blue,
    };
}

void saturate(QImage &image, double factor)
{
    if (image.isNull() || factor == 1)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const auto level = [](double v, int most) { return v <= 0 ? 0 : std::min(static_cast<int>(v + 0.5), most); };
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            // The matrix has no offsets, so it acts on premultiplied values unchanged.
            const auto [r, g, b] = saturateRgb(qRed(p), qGreen(p), qBlue(p), factor);
            row[x] = qRgba(level(r, a), level(g, a), level(b, a), a);
        }
    }
}

void frostBackdrop(QImage &image, double sigma, double saturation)
{
    blurAndSaturate(image, sigma, &saturation);
}

} // namespace quorvel
