/*
 * Checks the data types beneath the reports: DayPlaces, a list of ranks sorted by day; the
 * conversion between day keys and day numbers; and KeywordHistory, which maps uids to DayPlaces
 * and shares them between copies until one is written to.
 */
#include "app/keywords/history/keyword_history.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Entry = std::optional<std::optional<int>>;

TEST(DayPlaces, LooksDaysUpAroundTheStoredOnes)
{
    // Set out of order, one day twice (the later set stays), a bad day and a bad rank left out.
    DayPlaces places{{"2026-03-04", std::nullopt},
                     {"2026-03-01", 5},
                     {"2026-03-03", 7},
                     {"2026-03-03", 3},
                     {"2026-3-02", 1},
                     {"2026-03-05", 0}};
    // A well-formed key is not enough: the day must exist in the calendar. A refused set returns
    // false and leaves the entries as they were.
    EXPECT_FALSE(places.set(u"2026-02-30", 1));
    EXPECT_FALSE(places.set(u"not a day", 1));
    EXPECT_EQ(places.entries(),
              (std::vector<HistoryEntry>{{"2026-03-01", 5}, {"2026-03-03", 3}, {"2026-03-04", std::nullopt}}));
    struct Case
    {
        const char *day;
        // The outer optional says whether the day has an entry, the inner one whether the app
        // ranked. Entry(std::in_place, std::nullopt) is therefore a search without a rank, and a
        // plain std::nullopt is no search at all.
        Entry on;
        std::optional<HistoryEntry> onOrBefore;
        std::optional<HistoryEntry> before;
    };
    const Case cases[] = {
        {"2026-02-28", std::nullopt, std::nullopt, std::nullopt},
        {"2026-03-01", Entry(5), HistoryEntry{"2026-03-01", 5}, std::nullopt},
        {"2026-03-02", std::nullopt, HistoryEntry{"2026-03-01", 5}, HistoryEntry{"2026-03-01", 5}},
        {"2026-03-03", Entry(3), HistoryEntry{"2026-03-03", 3}, HistoryEntry{"2026-03-01", 5}},
        {"2026-03-04", Entry(std::in_place, std::nullopt), HistoryEntry{"2026-03-04", std::nullopt},
         HistoryEntry{"2026-03-03", 3}},
        {"2027-01-01", std::nullopt, HistoryEntry{"2026-03-04", std::nullopt},
         HistoryEntry{"2026-03-04", std::nullopt}},
        {"garbage", std::nullopt, std::nullopt, std::nullopt},
    };
    // A day without an entry falls back to the nearest earlier one: the 2nd of March gives the
    // 1st. On a stored day the last two lookups differ, as on the 3rd, which gives itself and then
    // the 1st. "garbage" finds nothing, though as plain text it would sort after every stored day.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(places.on(QString(c.day)), c.on);
        EXPECT_EQ(places.lastOnOrBefore(QString(c.day)), c.onOrBefore);
        EXPECT_EQ(places.lastBefore(QString(c.day)), c.before);
    }
    EXPECT_EQ(places.first(), (HistoryEntry{"2026-03-01", 5}));
    EXPECT_EQ(DayPlaces().first(), std::nullopt);
}

TEST(DayNumbers, CountAsTheCalendarDoes)
{
    EXPECT_EQ(*dayNumberOf(u"2025-01-01") - *dayNumberOf(u"2024-12-31"), 1);
    EXPECT_EQ(*dayNumberOf(u"2024-03-01") - *dayNumberOf(u"2024-02-28"), 2); // a leap year
    EXPECT_EQ(dayKeyOf(*dayNumberOf(u"2026-12-30")), "2026-12-30");
    // The key must be exactly four, two and two ASCII digits with hyphens; the fifth string starts
    // with a full-width digit and the last ends in a space.
    for (const char *bad : {"", "2026-12-3", "2026-13-01", "2026/12/30", "２026-12-30", "2026-12-30 "})
        EXPECT_EQ(dayNumberOf(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(KeywordHistory, CopiesShareUntilOneChanges)
{
    KeywordHistory first;
    first.days = {"2026-03-01"};
    first.setPlaces("a", {{"2026-03-01", 2}});
    const KeywordHistory kept = first;
    EXPECT_EQ(kept, first);
    // Comparing addresses shows that the copy shares the storage, which equal contents alone would
    // not prove.
    EXPECT_EQ(&kept.ranks(), &first.ranks()); // one copy of the places

    // The first write gives "first" its own places, so "kept" still reads 2 below while "first"
    // reads 9.
    EXPECT_TRUE(first.setPlace("a", u"2026-03-01", 9));
    EXPECT_TRUE(first.setPlace("b", u"2026-03-01", std::nullopt));
    EXPECT_FALSE(first.setPlace("c", u"bad", 1));
    // The refused day must not leave an empty entry for "c" behind.
    EXPECT_EQ(first.placesOf("c"), nullptr);
    EXPECT_EQ(kept.placesOf("a")->on(u"2026-03-01"), Entry(2));
    EXPECT_EQ(kept.placesOf("b"), nullptr);
    EXPECT_EQ(first.placesOf("a")->on(u"2026-03-01"), Entry(9));
    EXPECT_NE(kept, first);

    // Setting an empty list removes the uid, so a uid that is present has at least one entry. Only
    // "b" remains.
    first.setPlaces("a", {});
    EXPECT_EQ(first.placesOf("a"), nullptr);
    EXPECT_EQ(first.ranks().size(), 1u);
}

} // namespace
} // namespace quorvel
