#pragma once

// The pairs of bubbles near enough to meet while they are pushed apart, found through a
// grid of cells half as wide as the farthest reach, so each bubble looks at the bubbles of
// the cells within two of its own instead of every bubble on the map.

#include <QPointF>

#include <vector>

namespace quorvel {

struct MapPair
{
    int i = 0, j = 0; // positions in the list, i < j
    double targetSquared = 0; // of the distance at which the two stop overlapping

    bool operator==(const MapPair &) const = default;
};

inline double mapPairTarget(double paddedI, double paddedJ)
{
    return paddedI + paddedJ - 0.5;
}

// The pairs (i, j) whose centres lie nearer than padded[i] + padded[j] + 2 * most, in
// order of i, then j; each pair's target distance is mapPairTarget of the two.
std::vector<MapPair> nearMapPairs(const std::vector<QPointF> &centres, const std::vector<double> &padded, double most);
// The same into `pairs`, whose memory is reused.
void nearMapPairs(const std::vector<QPointF> &centres, const std::vector<double> &padded, double most,
                  std::vector<MapPair> &pairs);

// The same pairs in waves: no bubble appears twice within a wave, and two pairs that share
// a bubble keep their order. Pushing pairs apart in this order moves every bubble exactly
// as the order of i, then j does, while the pairs of one wave can be tested and pushed
// side by side.
struct MapPairWaves
{
    std::vector<MapPair> pairs; // wave after wave
    std::vector<int> starts; // where each wave begins in pairs, and the end last
};

MapPairWaves mapPairWaves(const std::vector<MapPair> &pairs, int bubbles);
void mapPairWaves(const std::vector<MapPair> &pairs, int bubbles, MapPairWaves &waves);

} // namespace quorvel
