#include "app/ui/plots/keyword_map_pairs.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// Bounds the grid for a few bubbles spread far apart; cells then stretch.
constexpr double mostCellsPerSide = 512;
// Cells per farthest reach.
constexpr int reachCells = 2;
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
    // Two bubbles that can meet are at most reachCells cells apart along each axis (a hair
    // more than the farthest reach, against rounding). Cells a fraction of the reach hug
    // its square closer than cells as wide as it would, so fewer far bubbles are tested.
    const double cell = std::max({(2 * largest + 2 * most) * (1 + 1e-9) / reachCells, (right - left) / mostCellsPerSide,
                                  (bottom - top) / mostCellsPerSide, 1.0});
    const int columns = int((right - left) / cell) + 1;
    const int rows = int((bottom - top) / cell) + 1;
    const auto columnOf = [&](const QPointF &c) { return std::min(columns - 1, int((c.x() - left) / cell)); };
    const auto rowOf = [&](const QPointF &c) { return std::min(rows - 1, int((c.y() - top) / cell)); };

    // The bubbles of each cell, in position order (a counting sort by cell), with what the
    // tests read side by side: the cells of one row are one stretch of memory.
    // Kept between layouts, like the pairs: fresh pages cost more than the work on them.
    thread_local std::vector<int> cellStart, cellOf, members;
    thread_local std::vector<double> memberX, memberY, memberPadded;
    cellStart.assign(size_t(columns) * size_t(rows) + 1, 0);
    cellOf.resize(n), members.resize(n), memberX.resize(n), memberY.resize(n), memberPadded.resize(n);
    for (size_t k = 0; k < n; ++k) {
        cellOf[k] = rowOf(centres[k]) * columns + columnOf(centres[k]);
        ++cellStart[size_t(cellOf[k])];
    }
    // Each cell's end, then filled from the back down to its start.
    for (size_t c = 1; c < cellStart.size(); ++c)
        cellStart[c] += cellStart[c - 1];
    for (size_t k = n; k-- > 0;) {
        const size_t slot = size_t(--cellStart[size_t(cellOf[k])]);
        members[slot] = int(k);
        memberX[slot] = centres[k].x(), memberY[slot] = centres[k].y(), memberPadded[slot] = padded[k];
    }

    // Each unordered pair of nearby bubbles is tested once: a cell with itself, with the
    // cells after it in its row and with those below it, within reachCells each way; the
    // cells of a row are tested as one stretch. Every candidate is written and kept only
    // when near: a tested branch here would be mispredicted at every third one.
    thread_local std::vector<int> lower, higher;
    size_t found = 0;
    const auto testCells = [&](int aFrom, int aTo, int bFrom, int bTo, bool same) {
        const size_t candidates = size_t(aTo - aFrom) * size_t(bTo - bFrom);
        if (lower.size() < found + candidates)
            lower.resize(std::max(2 * lower.size(), found + candidates)), higher.resize(lower.size());
        for (int sa = aFrom; sa < aTo; ++sa) {
            const int a = members[size_t(sa)];
            const double ax = memberX[size_t(sa)], ay = memberY[size_t(sa)];
            const double reachFromA = memberPadded[size_t(sa)] + 2 * most;
            // Within one cell, only the members after this one.
            for (int sb = same ? sa + 1 : bFrom; sb < bTo; ++sb) {
                const int b = members[size_t(sb)];
                const double reach = reachFromA + memberPadded[size_t(sb)];
                const double dx = memberX[size_t(sb)] - ax, dy = memberY[size_t(sb)] - ay;
                lower[found] = std::min(a, b);
                higher[found] = std::max(a, b);
                found += dx * dx + dy * dy < reach * reach;
            }
        }
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t here = size_t(r) * size_t(columns) + size_t(c);
            const int from = cellStart[here], to = cellStart[here + 1];
            if (from == to)
                continue;
            testCells(from, to, from, to, true);
            const int lastAfter = std::min(columns - 1, c + reachCells);
            testCells(from, to, to, cellStart[here + size_t(lastAfter - c) + 1], false);
            const int firstBelow = std::max(0, c - reachCells), lastBelow = std::min(columns - 1, c + reachCells);
            for (int below = r + 1; below <= std::min(rows - 1, r + reachCells); ++below) {
                const size_t rowStart = size_t(below) * size_t(columns);
                testCells(from, to, cellStart[rowStart + size_t(firstBelow)],
                          cellStart[rowStart + size_t(lastBelow) + 1], false);
            }
        }
    }

    // In order of i, then j: a counting sort by j, then a stable one by i that writes each
    // pair in its place with its target (sorting each bubble's partners apart would cost
    // more than finding them). A sort's counts do not depend on the order: they are taken
    // from the found pairs as they lie.
    thread_local std::vector<int> byJ, next;
    byJ.resize(found);
    const auto placesBy = [&](const std::vector<int> &key) {
        next.assign(n + 1, 0);
        for (size_t k = 0; k < found; ++k)
            ++next[size_t(key[k]) + 1];
        for (size_t a = 1; a <= n; ++a)
            next[a] += next[a - 1];
    };
    placesBy(higher);
    for (size_t k = 0; k < found; ++k)
        byJ[size_t(next[size_t(higher[k])]++)] = int(k);
    placesBy(lower);
    pairs.resize(found);
    for (const int k : byJ) {
        const int a = lower[size_t(k)], b = higher[size_t(k)];
        const double target = mapPairTarget(padded[size_t(a)], padded[size_t(b)]);
        pairs[size_t(next[size_t(a)]++)] = {a, b, target * target};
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
