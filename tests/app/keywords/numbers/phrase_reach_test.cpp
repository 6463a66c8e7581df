/*
 * Checks two pure functions with tables of cases: how reachable a phrase is, and which variable
 * name a source gets. The reach rows sit on both sides of each threshold, so a shifted comparison
 * fails.
 */
#include "app/keywords/numbers/phrase_reach.h"
#include "app/keywords/numbers/source_variable_name.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

TEST(PhraseReach, BySizesElseByDifficulty)
{
    const VerdictRules rules = test::shippedRules(); // near 0.5, far 0.05, near difficulty 20, hard 60
    struct Case
    {
        std::optional<int> difficulty;
        std::optional<double> ownSize;
        std::optional<qint64> topMedian;
        EReach reach;
    };
    // The size rows fit (own + 1) / (median + 1): 499 against 999 gives exactly 0.5 and is near,
    // 498 gives 0.499. Difficulty decides when a size is absent, limits included: 20 is near, 60
    // still stretch. A NaN size yields stretch even at difficulty 90.
    const Case cases[] = {
        {90, 499, 999, EReach::near},
        {90, 498, 999, EReach::stretch},
        {10, 49, 999, EReach::stretch},
        {10, 48, 999, EReach::far},
        {std::nullopt, 0, 0, EReach::near},
        {90, std::nan(""), 5, EReach::stretch},
        {std::nullopt, std::nullopt, std::nullopt, EReach::stretch},
        {20, std::nullopt, 5, EReach::near},
        {21, 100, std::nullopt, EReach::stretch},
        {60, std::nullopt, std::nullopt, EReach::stretch},
        {61, std::nullopt, std::nullopt, EReach::far},
    };
    // Absent values print as -1 in a failure message.
    for (const Case &c : cases)
        EXPECT_EQ(phraseReach(c.difficulty, c.ownSize, c.topMedian, rules), c.reach)
            << c.difficulty.value_or(-1) << " " << c.ownSize.value_or(-1) << " " << c.topMedian.value_or(-1);
}

TEST(SourceVariableName, NamesFormulasCanRead)
{
    // A leading digit gets a prefix, and names without usable characters fall back to "source".
    const std::pair<QString, QString> cases[] = {
        {"My Source 2", "my_source_2"},    {"2nd", "s_2nd"},   {"!!!", "source"},
        {"__Astro--Data__", "astro_data"}, {"Ёлка", "source"}, {"", "source"},
    };
    for (const auto &[name, variable] : cases)
        EXPECT_EQ(sourceVariableName(name), variable) << name.toStdString();
}

} // namespace
} // namespace quorvel
