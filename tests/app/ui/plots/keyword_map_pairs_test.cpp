/*
 * Checks the search for near bubble pairs and the split of those pairs into waves. A loop over all
 * pairs gives the expected list, and nearMapPairs must return an equal one, order included. The
 * pairs then go to mapPairWaves, whose result is walked wave by wave through its starts and traced
 * back to the input. Both tests end by requiring a minimum count, so that comparing nearly empty
 * lists cannot pass.
 */
#include "app/ui/plots/keyword_map_pairs.h"

#include <QSizeF>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace quorvel;

namespace {

// Every pair, one by one: the loop the grid must agree with.
std::vector<MapPair> everyNearPair(const std::vector<QPointF> &centres, const std::vector<double> &padded, double most)
{
    std::vector<MapPair> pairs;
    for (size_t i = 0; i < centres.size(); ++i)
        for (size_t j = i + 1; j < centres.size(); ++j) {
            // Both bubbles may drift by the allowance, so it counts twice: padded radii 6 and 7.5
            // with 16 give a reach of 45.5.
            const double reach = padded[i] + padded[j] + 2 * most;
            const QPointF d = centres[j] - centres[i];
            if (d.x() * d.x() + d.y() * d.y() < reach * reach) {
                // The target is kept squared so that a test for contact needs no square root: 6 +
                // 7.5 - 0.5 = 13 is stored as 169.
                const double target = padded[i] + padded[j] - 0.5;
                pairs.push_back({int(i), int(j), target * target});
            }
        }
    return pairs;
}

struct Fixture
{
    const char *what;
    std::vector<QPointF> centres;
    std::vector<double> padded;
    double most;
};

// Centres on a whole-pixel lattice, so many fall on cell edges and share a place.
Fixture crowded(const char *what, unsigned seed, int count, QSizeF area, double most)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> x(0, int(area.width())), y(0, int(area.height())), radius(3, 14);
    Fixture fixture{what, {}, {}, most};
    for (int k = 0; k < count; ++k) {
        fixture.centres.emplace_back(40 + x(random), 12 + y(random));
        // Every third bubble gets the wider padding, so padded radii run from 3 + 1 = 4 to 14 +
        // 4.5 = 18.5 and reaches differ from pair to pair.
        fixture.padded.push_back(radius(random) + (k % 3 == 0 ? 4.5 : 1));
    }
    return fixture;
}

} // namespace

TEST(KeywordMapPairs, TheGridFindsEveryPairTheLoopOverAllPairsFinds)
{
    std::vector<Fixture> fixtures = {
        {"none", {}, {}, 16},
        {"one", {{10, 10}}, {5}, 16},
        {"two at one centre", {{50, 50}, {50, 50}}, {6, 7.5}, 16},
        // 6 + 6 + 32 = 44 apart: touching the reach is not near.
        {"at the reach and just inside it", {{0, 0}, {44, 0}, {0, 43.999}}, {6, 6, 6}, 16},
        {"far apart, so the cells stretch", {{0, 0}, {100000, 0}, {100010, 5}, {0, 90000}}, {5, 5, 5, 5}, 12},
        crowded("crowded, full size", 1, 400, {400, 250}, 16),
        crowded("crowded, compact", 2, 300, {200, 120}, 12),
        crowded("sparse", 3, 150, {1200, 700}, 16),
    };
    size_t found = 0;
    for (const Fixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.what);
        const std::vector<MapPair> expected = everyNearPair(fixture.centres, fixture.padded, fixture.most);
        EXPECT_EQ(nearMapPairs(fixture.centres, fixture.padded, fixture.most), expected);
        found += expected.size();
    }
    // Enough pairs to compare, so the fixtures are crowded enough.
    EXPECT_GT(found, 1000u);
}

TEST(KeywordMapPairs, WavesShareNoBubbleAndKeepTheOrderOfPairsThatDo)
{
    const std::vector<Fixture> fixtures = {
        {"none", {}, {}, 16},
        crowded("crowded, full size", 1, 400, {400, 250}, 16),
        crowded("crowded, compact", 2, 300, {200, 120}, 12),
    };
    size_t checked = 0;
    for (const Fixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.what);
        const std::vector<MapPair> pairs = nearMapPairs(fixture.centres, fixture.padded, fixture.most);
        const int bubbles = int(fixture.centres.size());
        const MapPairWaves waves = mapPairWaves(pairs, bubbles);
        ASSERT_EQ(waves.pairs.size(), pairs.size());
        ASSERT_FALSE(waves.starts.empty());
        EXPECT_EQ(waves.starts.front(), 0);
        EXPECT_EQ(size_t(waves.starts.back()), pairs.size());

        // Where each pair went, and no bubble twice in one wave.
        std::vector<int> placeOf(pairs.size(), -1);
        // Wave w is the half-open run from starts[w] to starts[w + 1], so starts has one entry
        // more than there are waves. With no pairs it holds a single 0 and this loop does not run.
        for (size_t w = 0; w + 1 < waves.starts.size(); ++w) {
            ASSERT_LT(waves.starts[w], waves.starts[w + 1]) << "an empty wave";
            std::vector<char> seen(size_t(bubbles), 0);
            for (int q = waves.starts[w]; q < waves.starts[w + 1]; ++q) {
                const MapPair &p = waves.pairs[size_t(q)];
                EXPECT_FALSE(seen[size_t(p.i)] || seen[size_t(p.j)]) << "wave " << w << " pair " << p.i << "-" << p.j;
                seen[size_t(p.i)] = seen[size_t(p.j)] = 1;
                // The input lists a pair of bubbles once, with i below j, so the first match is
                // the only one and gives the pair's place in the input.
                const auto original = std::find(pairs.begin(), pairs.end(), p);
                ASSERT_NE(original, pairs.end());
                placeOf[size_t(original - pairs.begin())] = q;
            }
        }
        // Pairs sharing a bubble keep their order.
        for (size_t a = 0; a < pairs.size(); ++a)
            for (size_t b = a + 1; b < pairs.size(); ++b) {
                const MapPair &p = pairs[a], &q = pairs[b];
                // Pairs without a common bubble may change places freely, because pushing one
                // leaves the centres of the other alone.
                if (p.i != q.i && p.i != q.j && p.j != q.i && p.j != q.j)
                    continue;
                // Strictly less, and with pairs in a wave sharing no bubble, the earlier pair must
                // lie in an earlier wave.
                EXPECT_LT(placeOf[a], placeOf[b]) << p.i << "-" << p.j << " and " << q.i << "-" << q.j;
                ++checked;
            }
    }
    // The fixtures are crowded enough that many pairs share bubbles.
    EXPECT_GT(checked, 1000u);
}
