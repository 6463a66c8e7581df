/*
 * Checks a map kept in a sorted vector against std::map, which serves as the model for its
 * results. Random changes go to both in step, and after each one their entries, sizes and lookups
 * must agree; a second test covers building from a list with a repeated key, and equality.
 */
#include "app/core/util/sorted_vector_map.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace quorvel {
namespace {

using Map = SortedVectorMap<QString, int>;
using Tree = std::map<QString, int>;

// Copies the entries in iteration order, so that comparing two results checks the sorting as well
// as the contents.
std::vector<std::pair<QString, int>> entriesOf(const Map &map)
{
    return {map.begin(), map.end()};
}

std::vector<std::pair<QString, int>> entriesOf(const Tree &tree)
{
    return {tree.begin(), tree.end()};
}

// Every change a reader makes, done at random to the map and to a std::map side by side:
// after each one both hold the same entries in the same order and answer the same lookups.
TEST(SortedVectorMap, ChangesAndLookupsAsAStdMap)
{
    // The fixed seed repeats the same steps on each run, so the step number printed by a failure
    // can be reached again.
    std::mt19937 random(7);
    // With just 24 possible keys, inserts often meet a key already there and erases often find one
    // to remove.
    const auto keyOf = [&] { return QStringLiteral("k%1").arg(int(random() % 24)); };
    Map map;
    Tree tree;
    for (int step = 0; step < 4000; ++step) {
        const QString key = keyOf();
        const int value = int(random() % 1000);
        switch (random() % 7) {
        case 0:
            map[key] = value;
            tree[key] = value;
            break;
        case 1: {
            // emplace leaves an existing entry alone. The flag tells whether one was added, and
            // the iterator must lead to the entry held either way, so its value is compared too.
            const auto ours = map.emplace(key, value);
            const auto theirs = tree.emplace(key, value);
            ASSERT_EQ(ours.second, theirs.second) << step;
            ASSERT_EQ(ours.first->second, theirs.first->second) << step;
            break;
        }
        case 2: {
            const auto ours = map.insert_or_assign(key, value);
            const auto theirs = tree.insert_or_assign(key, value);
            ASSERT_EQ(ours.second, theirs.second) << step;
            break;
        }
        case 3:
            ASSERT_EQ(map.erase(key), tree.erase(key)) << step;
            break;
        case 4:
            if (auto found = map.find(key); found != map.end()) {
                // Writes through the iterator to check that find gives access to the stored value
                // and not to a copy.
                found->second += 1;
                tree.at(key) += 1;
            }
            break;
        case 5:
            ASSERT_EQ(map.try_emplace(key, value).second, tree.try_emplace(key, value).second) << step;
            break;
        default:
            // Clearing needs draw 6 on a step divisible by 500, so it can happen at most 8 times
            // in 4000 steps and the maps have time to fill.
            if (step % 500 == 0) {
                map.clear();
                tree.clear();
            }
            break;
        }
        ASSERT_EQ(entriesOf(map), entriesOf(tree)) << step;
        ASSERT_EQ(map.size(), tree.size());
        const QString probe = keyOf();
        ASSERT_EQ(map.count(probe), tree.count(probe)) << step;
        ASSERT_EQ(map.contains(probe), tree.contains(probe)) << step;
        if (tree.count(probe))
            ASSERT_EQ(map.at(probe), tree.at(probe)) << step;
        else
            ASSERT_THROW((void)map.at(probe), std::out_of_range) << step;
    }
}

TEST(SortedVectorMap, BuiltFromAListKeepsTheFirstOfEqualKeysAndCompares)
{
    // "b" comes twice: 2 is kept and the later 3 is dropped, as std::map does, and the entries end
    // up sorted although the list is not.
    const Map map{{"b", 2}, {"a", 1}, {"b", 3}, {"c", 4}};
    const Tree tree{{"b", 2}, {"a", 1}, {"b", 3}, {"c", 4}};
    EXPECT_EQ(entriesOf(map), entriesOf(tree));
    EXPECT_EQ(map, (Map{{"a", 1}, {"b", 2}, {"c", 4}}));
    EXPECT_NE(map, (Map{{"a", 1}, {"b", 3}, {"c", 4}}));
    EXPECT_NE(map, (Map{{"a", 1}, {"b", 2}}));
}

} // namespace
} // namespace quorvel
