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
    std::vector<MapPair> pairs;
    nearMapPairs(centres, padded, most, pairs);
    return pairs;
}

void nearMapPairs(const std::vector<QPointF> &centres, const std::vector<double> &padded, double most,
                  std::vector<MapPair> &pairs)
{
    const size_t n = centres.size();
    pairs.clear();
    if (n < 2)
        return;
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

    // Each unordered pair of nearby bubbles is tested once: a cell with itself and with
    // the four neighbours after it (right, and the three below). Every candidate is
    // written and kept only when near: a tested branch here would be mispredicted at
    // every third one.
    // Kept between layouts, like the pairs: fresh pages cost more than the work on them.
    thread_local std::vector<int> lower, higher;
    size_t found = 0;
    const auto testCells = [&](size_t cellA, size_t cellB) {
        const int aFrom = cellStart[cellA], aTo = cellStart[cellA + 1];
        const int bFrom = cellStart[cellB], bTo = cellStart[cellB + 1];
        const size_t candidates = size_t(aTo - aFrom) * size_t(bTo - bFrom);
        if (lower.size() < found + candidates)
            lower.resize(std::max(2 * lower.size(), found + candidates)), higher.resize(lower.size());
        for (int sa = aFrom; sa < aTo; ++sa) {
            const int a = members[size_t(sa)];
            const QPointF pa = centres[size_t(a)];
            const double reachFromA = padded[size_t(a)] + 2 * most;
            // Within one cell, only the members after this one.
            for (int sb = cellA == cellB ? sa + 1 : bFrom; sb < bTo; ++sb) {
                const int b = members[size_t(sb)];
                const double reach = reachFromA + padded[size_t(b)];
                const QPointF d = centres[size_t(b)] - pa;
                lower[found] = std::min(a, b);
                higher[found] = std::max(a, b);
                found += d.x() * d.x() + d.y() * d.y() < reach * reach;
            }
        }
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t here = size_t(r) * size_t(columns) + size_t(c);
            testCells(here, here);
            if (c + 1 < columns)
                testCells(here, here + 1);
            if (r + 1 < rows)
                for (int below = std::max(0, c - 1); below <= std::min(columns - 1, c + 1); ++below)
                    testCells(here, size_t(r + 1) * size_t(columns) + size_t(below));
        }
    }

    // In order of i, then j: a counting sort by j, then a stable one by i (sorting each
    // bubble's partners apart would cost more than finding them).
    thread_local std::vector<int> byJ, byIThenJ, next;
    byJ.resize(found), byIThenJ.resize(found);
    const auto sortBy = [&](const std::vector<int> &key, const auto &itemAt, std::vector<int> &sorted) {
        next.assign(n + 1, 0);
        for (size_t k = 0; k < found; ++k)
            ++next[size_t(key[size_t(itemAt(k))]) + 1];
        for (size_t a = 1; a <= n; ++a)
            next[a] += next[a - 1];
        for (size_t k = 0; k < found; ++k) {
            const int item = itemAt(k);
            sorted[size_t(next[size_t(key[size_t(item)])]++)] = item;
        }
    };
    sortBy(
        higher, [](size_t k) { return int(k); }, byJ);
    sortBy(
        lower, [&](size_t k) { return byJ[k]; }, byIThenJ);
    pairs.reserve(found);
    for (const int k : byIThenJ) {
        const int a = lower[size_t(k)], b = higher[size_t(k)];
        const double target = mapPairTarget(padded[size_t(a)], padded[size_t(b)]);
        pairs.push_back({a, b, target * target});
    }
}

MapPairWaves mapPairWaves(const std::vector<MapPair> &pairs, int bubbles)
{
    MapPairWaves waves;
    mapPairWaves(pairs, bubbles, waves);
    return waves;
}

void mapPairWaves(const std::vector<MapPair> &pairs, int bubbles, MapPairWaves &result)
{
    // A pair's wave is one after the latest wave of an earlier pair sharing a bubble.
    thread_local std::vector<int> lastWave, waveOf;
    lastWave.assign(size_t(std::max(bubbles, 0)), -1), waveOf.resize(pairs.size());
    int waves = 0;
    // The wave of a run of pairs with one i is kept in a register, not reread from memory
    // at every pair of the run.
    int current = -1, currentWave = -1;
    for (size_t q = 0; q < pairs.size(); ++q) {
        const MapPair &p = pairs[q];
        if (p.i != current) {
            if (current >= 0)
                lastWave[size_t(current)] = currentWave;
            current = p.i;
            currentWave = lastWave[size_t(p.i)];
        }
        const int wave = std::max(currentWave, lastWave[size_t(p.j)]) + 1;
        waveOf[q] = wave;
        currentWave = lastWave[size_t(p.j)] = wave;
        waves = std::max(waves, wave + 1);
    }
    // Wave by wave, each in the pairs' order (a counting sort).
    result.starts.assign(size_t(waves) + 1, 0);
    for (const int wave : waveOf)
        ++result.starts[size_t(wave) + 1];
    for (size_t w = 1; w < result.starts.size(); ++w)
        result.starts[w] += result.starts[w - 1];
    std::vector<int> next(result.starts.begin(), result.starts.end() - 1);
    result.pairs.resize(pairs.size());
    for (size_t q = 0; q < pairs.size(); ++q)
        result.pairs[size_t(next[size_t(waveOf[q])]++)] = pairs[q];
}

} // namespace quorvel
