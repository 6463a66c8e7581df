/*
 * Compares two images window by window and channel by channel, keeps the worst channel of each
 * window in a map, and returns the lowest average over overlapping areas of that map.
 * structuralSimilarity() settles sizes and pixel format first, since windowSimilarity() reads raw
 * lines without checks.
 */
#include "tests/app/ui/gallery/image_similarity.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace quorvel::test {

namespace {

constexpr int window = 8;
constexpr int step = 4;
// The usual constants for 8-bit channels: (0.01 L)^2 and (0.03 L)^2 with L = 255.
constexpr double c1 = 6.5025;
constexpr double c2 = 58.5225;

double channelOf(QRgb pixel, int channel)
{
    switch (channel) {
    case 0:
        return qRed(pixel);
    case 1:
        return qGreen(pixel);
    default:
        return qBlue(pixel);
    }
}

double windowSimilarity(const QImage &a, const QImage &b, int x0, int y0, int channel)
{
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
    for (int y = y0; y < y0 + window; ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = x0; x < x0 + window; ++x) {
            const double va = channelOf(lineA[x], channel);
            const double vb = channelOf(lineB[x], channel);
            sumA += va;
            sumB += vb;
            sumAA += va * va;
            sumBB += vb * vb;
            sumAB += va * vb;
        }
    }
    constexpr double n = window * window;
    const double meanA = sumA / n, meanB = sumB / n;
    // Variance as the mean of the squares less the square of the mean, so one pass over the pixels
    // is enough.
    const double varA = sumAA / n - meanA * meanA;
    const double varB = sumBB / n - meanB * meanB;
    const double cov = sumAB / n - meanA * meanB;
    // Equal windows give exactly the same product above and below, hence 1. The constants keep the
    // divisor above zero for black or flat windows. A flat 100 against a flat 110 gives 22006.5 /
    // 22106.5, about 0.995.
    return ((2 * meanA * meanB + c1) * (2 * cov + c2)) / ((meanA * meanA + meanB * meanB + c1) * (varA + varB + c2));
}

} // namespace

double structuralSimilarity(const QImage &first, const QImage &second)
{
    if (first.isNull() || second.isNull() || first.size() != second.size())
        return -1;
    // One 32-bit QRgb per pixel, which the casts in windowSimilarity() rely on.
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    // Too small for a single window, so just equality counts.
    if (a.width() < window || a.height() < window)
        return a == b ? 1 : 0;
    // The map of window values, one per step.
    const int columns = (a.width() - window) / step + 1;
    // Counts windows that fit whole: a height of 100 gives 92 / 4 + 1 = 24 rows.
    const int rows = (a.height() - window) / step + 1;
    std::vector<double> map(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            double worst = 1;
            for (int channel = 0; channel < 3; ++channel)
                worst = std::min(worst, windowSimilarity(a, b, column * step, row * step, channel));
            map[size_t(row) * size_t(columns) + size_t(column)] = worst;
        }
    }
    // Areas of areaWindows x areaWindows windows, overlapping by half.
    constexpr int areaWindows = 8;
    const int spanX = std::min(areaWindows, columns);
    const int spanY = std::min(areaWindows, rows);
    double lowest = 1;
    // Steps by half an area, and the clamp makes the last one end at the edge: 22 rows give tops
    // 0, 4, 8, 12 and 14. A span of 1 would step by 0, but then there is one row and the first
    // pass ends the loop.
    for (int top = 0;; top += spanY / 2) {
        top = std::min(top, rows - spanY);
        for (int left = 0;; left += spanX / 2) {
            left = std::min(left, columns - spanX);
            double sum = 0;
            for (int row = top; row < top + spanY; ++row)
                for (int column = left; column < left + spanX; ++column)
                    sum += map[size_t(row) * size_t(columns) + size_t(column)];
            lowest = std::min(lowest, sum / (spanX * spanY));
            if (left + spanX >= columns)
                break;
        }
        if (top + spanY >= rows)
            break;
    }
    return lowest;
}

} // namespace quorvel::test
