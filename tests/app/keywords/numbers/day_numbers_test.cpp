/*
 * Checks how one day's volume and difficulty are chosen among the built-in numbers, stored source
 * numbers, module formula results and formula outcomes. Two helpers build records for one fixed
 * phrase and market, so the tests vary only the source, version, day and numbers. The main test
 * fills one context and then swaps its two leads for each case, so every case picks from the same
 * data. Volume and difficulty are led separately and can come from different sources.
 */
#include "app/keywords/numbers/day_numbers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

PhraseNumber stored(const QString &source, const QString &day, std::optional<qint64> volume,
                    std::optional<qint64> difficulty)
{
    PhraseNumber number;
    number.source = source;
    number.marketCode = "us";
    number.phrase = "chess clock";
    number.day = day;
    number.volume = volume;
    number.difficulty = difficulty;
    return number;
}

FormulaResult worked(const QString &module, const QString &version, const QString &day, qint64 volume,
                     qint64 difficulty)
{
    FormulaResult result;
    result.module = module;
    result.version = version;
    result.appId = "a1";
    result.marketCode = "us";
    result.phrase = "chess clock";
    result.day = day;
    result.volume = volume;
    result.difficulty = difficulty;
    return result;
}

// A number from after the day asked for is ignored, however recent. For 2026-12-30, astro gives 55
// from the 29th, not 90 from the 31st; mint has two numbers on the 30th and keeps the first, 11;
// late has nothing early enough and gets no entry, hence the size of 2.
TEST(DayNumbers, LatestPerSourceOnOrBeforeTheDayFirstMetWinsATie)
{
    const std::vector<PhraseNumber> numbers{
        stored("astro", "2026-12-28", 20, {}), stored("astro", "2026-12-29", 55, {}),
        stored("astro", "2026-12-31", 90, {}), stored("mint", "2026-12-30", 11, 8),
        stored("mint", "2026-12-30", 12, 9),   stored("late", "2026-12-31", 1, 1),
    };
    const auto latest = latestNumbersBySource(numbers, "2026-12-30");
    ASSERT_EQ(latest.size(), 2u);
    EXPECT_EQ(latest.at("astro").volume, 55);
    EXPECT_EQ(latest.at("mint").volume, 11);
}

TEST(DayNumbers, EachSourceGivesItsNumberOfTheDay)
{
    // Built-in: rank 4, volume 40 (30 without the own app), difficulty 70.
    const ChosenNumbers builtIn{"2026-12-30", 4, 40, 70, 30};
    DayNumbersContext context;
    context.numbers = {stored("astro", "2026-12-29", 55, {}), stored("astro", "2026-12-31", 90, 90),
                       stored("mint", "2026-12-30", 11, 8), stored("mint", "2026-12-30", 12, 9)};
    // A module result counts only for the exact day and the installed version, while a stored
    // number may be older than the day. So calc gives 66 and 33, and astro's 99 is passed over for
    // the stored 55 of the 29th.
    context.moduleFormulaResults = {
        worked("calc", "2", "2026-12-30", 66, 33), // the installed version, that day
        worked("calc", "2", "2026-12-29", 77, 44), // another day
        worked("astro", "1", "2026-12-30", 99, 99), // an older version than installed
        worked("gone", "1", "2026-12-30", 5, 5), // a module no longer installed
    };
    context.moduleVersions = {{"calc", "2"}, {"astro", "2"}};
    context.formulaOutcomes["f1"].volume.value = 61;
    // A problem comes without a value, so a lead on this formula leaves the difficulty empty
    // instead of turning to the built-in 70.
    context.formulaOutcomes["f1"].difficulty.problem = QString("Ran out of time");

    struct Case
    {
        NumberLead volume;
        NumberLead difficulty;
        std::optional<int> wantVolume;
        std::optional<int> wantDifficulty;
        // Follows the volume lead: 30 stays while the built-in volume is in use, otherwise it
        // equals the volume chosen, such as 55 for astro, or is empty with it.
        std::optional<int> wantSecond;
    };
    // The flag set to true lets the built-in number fill a gap. Astro has no difficulty, so it
    // gives nothing without the flag and 70 with it.
    const Case cases[] = {
        {NumberLead::ours(), NumberLead::ours(), 40, 70, 30},
        {NumberLead::source("astro"), NumberLead::ours(), 55, 70, 55},
        {NumberLead::source("astro"), NumberLead::source("astro"), 55, {}, 55},
        {NumberLead::source("astro"), NumberLead::source("astro", true), 55, 70, 55},
        {NumberLead::source("calc"), NumberLead::source("calc"), 66, 33, 66},
        {NumberLead::source("mint"), NumberLead::source("mint"), 11, 8, 11},
        {NumberLead::source("gone"), NumberLead::source("gone"), {}, {}, {}},
        {NumberLead::source("gone", true), NumberLead::source("gone", true), 40, 70, 30},
        {NumberLead::formula("f1"), NumberLead::formula("f1"), 61, {}, 61},
        {NumberLead::formula("f9"), NumberLead::ours(), {}, 70, {}},
    };
    for (const Case &c : cases) {
        context.volumeSource = c.volume;
        context.difficultySource = c.difficulty;
        const ChosenNumbers chosen = chosenNumbersOfDay(builtIn, context);
        const std::string name = (numberLeadText(c.volume) + " / " + numberLeadText(c.difficulty)).toStdString();
        EXPECT_EQ(chosen, (ChosenNumbers{"2026-12-30", 4, c.wantVolume, c.wantDifficulty, c.wantSecond})) << name;
    }
}

// The day is carried over even when both leads find nothing, and the built-in 40, 70 and 30 must
// not show through.
TEST(DayNumbers, FormulaSourcesOnADayWithoutOutcomesGiveNothing)
{
    DayNumbersContext context;
    context.volumeSource = NumberLead::formula("f1");
    context.difficultySource = NumberLead::formula("f1");
    const ChosenNumbers chosen = chosenNumbersOfDay(ChosenNumbers{"2026-12-30", {}, 40, 70, 30}, context);
    EXPECT_EQ(chosen, (ChosenNumbers{"2026-12-30", {}, {}, {}, {}}));
}

} // namespace
} // namespace quorvel
