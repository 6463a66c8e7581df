/*
 * Checks rankStanding on small hand-made rows for one rival, "r", whose place in a row is its
 * 1-based position in that row's ranking.
 */
#include "app/keywords/workspace/rank_standing.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The app's rank is set apart from the list, so a row may hold {"r"} with the app at 2 though the
// list ends at 1.
KeywordRow rowOf(QStringList ranking, std::optional<int> ownRank, std::optional<int> volume)
{
    KeywordRow row;
    row.editSearch().ranking = std::move(ranking);
    row.editSearch().rank = ownRank;
    row.builtIn.volume = volume;
    return row;
}

TEST(RankStanding, CountsPlacesAndWeighsThemByVolume)
{
    struct Case
    {
        const char *name;
        std::vector<KeywordRow> rows;
        int ranked;
        int above;
        // Empty when the rival is in none of the rankings, while the score is then 0.
        std::optional<double> median;
        double score;
    };
    // Each ranked row adds volume / place to the score, and a volume of 0 or none weighs 1. The
    // last case has places 1, 3, 2 and 4: 1/1 + 6/3 + 4/2 + 8/4 = 7, with the median (2 + 3) / 2 =
    // 2.5.
    const Case cases[] = {
        {"no rows", {}, 0, 0, std::nullopt, 0},
        {"not ranked anywhere", {rowOf({"a", "b"}, 1, 50)}, 0, 0, std::nullopt, 0},
        {"first, above the app", {rowOf({"r", "own"}, 2, 40)}, 1, 1, 1, 40},
        {"below the app", {rowOf({"own", "x", "r"}, 1, 30)}, 1, 0, 3, 10},
        {"the app unranked counts as above", {rowOf({"x", "r"}, std::nullopt, 10)}, 1, 1, 2, 5},
        {"no volume weighs 1", {rowOf({"x", "x2", "x3", "r"}, std::nullopt, std::nullopt)}, 1, 1, 4, 0.25},
        {"median of an even count",
         {rowOf({"r"}, 2, 0), rowOf({"x", "x", "r"}, 1, 6), rowOf({"x", "r"}, 1, 4), rowOf({"x", "x", "x", "r"}, 9, 8)},
         4,
         2,
         2.5,
         1 + 2 + 2 + 2},
    };
    DBRivalItem rival;
    rival.appId = QStringLiteral("r");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KeywordStanding standing = rankStanding(rival, c.rows);
        EXPECT_EQ(standing.rival, rival);
        EXPECT_EQ(standing.ranked, c.ranked);
        EXPECT_EQ(standing.above, c.above);
        EXPECT_EQ(standing.medianRank, c.median);
        EXPECT_DOUBLE_EQ(standing.score, c.score);
    }
}

} // namespace
