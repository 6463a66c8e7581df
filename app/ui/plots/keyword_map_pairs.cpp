#include "app/ui/plots/keyword_map_pairs.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// Bounds the grid for a few bubbles spread far apart; cells then stretch.
constexpr double mostCellsPerSide = 512;
} // namespace

std::vector<MapPair> nearMapPairs(const std::vector<QPointF> &centres, const std::vector<double> &padded, double most)
{
    const size_t n = centres.size();
    std::vector<MapPair> pairs;
    if (n < 2)
        return pairs;
    double left = centres[0].x(), right = left, top = centres[0].y(), bottom = top;
    for (const QPointF &c : centres) {
        left = std::min(left, c.x()), right = std::max(right, c.x());
        top = std::min(top, c.y()), bottom = std::max(bottom, c.y());
    }
    const double largest = *std::max_element(padded.begin(), padded.end());
    // Two bubbles that can meet are at most one cell apart along each axis.
    const double cell =
        std::max({2 * largest + 2 * most, (right - left) / mostCellsPerSide, (bottom - top) / mostCellsPerSide, 1.0});
    const int columns = int((right - left) / cell) + 1;
    const int rows = int((bottom - top) / cell) + 1;
    const auto columnOf = [&](const QPointF &c) { return std::min(columns - 1, int((c.x() - left) / cell)); };
    const auto rowOf = [&](const QPointF &c) { return std::min(rows - 1, int((c.y() - top) / cell)); };

    // The bubbles of each cell, in position order (a counting sort by cell).
    std::vector<int> cellStart(size_t(columns) * size_t(rows) + 1, 0);
    std::vector<int> cellOf(n);
    for (size_t k = 0; k < n; ++k) {
        cellOf[k] = rowOf(centres[k]) * columns + columnOf(centres[k]);
        ++cellStart[size_t(cellOf[k]) + 1];
    }
    for (size_t c = 1; c < cellStart.size(); ++c)
        cellStart[c] += cellStart[c - 1];
    std::vector<int> members(n);
    std::vector<int> filled(cellStart.begin(), cellStart.end() - 1);
    for (size_t k = 0; k < n; ++k)
        members[size_t(filled[size_t(cellOf[k])]++)] = int(k);

    // The later bubbles near each one. Every member of the nine cells is written and kept
    // only when it is near: a tested branch here would be mispredicted at every third one.
    std::vector<int> near(n);
    for (size_t a = 0; a < n; ++a) {
        size_t count = 0;
        const QPointF pa = centres[a];
        const double reachFromA = padded[a] + 2 * most;
        const int column = cellOf[a] % columns, row = cellOf[a] / columns;
        for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
            for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c) {
                const size_t index = size_t(r) * size_t(columns) + size_t(c);
                for (int s = cellStart[index]; s < cellStart[index + 1]; ++s) {
                    const int b = members[size_t(s)];
                    const double reach = reachFromA + padded[size_t(b)];
                    const QPointF d = centres[size_t(b)] - pa;
                    near[count] = b;
                    count += (size_t(b) > a) & (d.x() * d.x() + d.y() * d.y() < reach * reach);
                }
            }
        }
        std::sort(near.begin(), near.begin() + qsizetype(count));
        for (size_t k = 0; k < count; ++k) {
            const double target = mapPairTarget(padded[a], padded[size_t(near[k])]);
            pairs.push_back({int(a), near[k], target * target});
        }
    }
    return pairs;
}

} // namespace quorvel
