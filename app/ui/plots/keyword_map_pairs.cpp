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

    std::vector<MapPair> from;
    for (size_t a = 0; a < n; ++a) {
        from.clear();
        const QPointF pa = centres[a];
        const int column = cellOf[a] % columns, row = cellOf[a] / columns;
        for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
            for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c) {
                const size_t index = size_t(r) * size_t(columns) + size_t(c);
                for (int s = cellStart[index]; s < cellStart[index + 1]; ++s) {
                    const size_t b = size_t(members[size_t(s)]);
                    if (b <= a)
                        continue;
                    const double reach = padded[a] + padded[b] + 2 * most;
                    const QPointF d = centres[b] - pa;
                    if (d.x() * d.x() + d.y() * d.y() < reach * reach) {
                        const double target = mapPairTarget(padded[a], padded[b]);
                        from.push_back({int(a), int(b), target * target});
                    }
                }
            }
        }
        std::sort(from.begin(), from.end(), [](const MapPair &p, const MapPair &q) { return p.j < q.j; });
        pairs.insert(pairs.end(), from.begin(), from.end());
    }
    return pairs;
}

} // namespace quorvel
