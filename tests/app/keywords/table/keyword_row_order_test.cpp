/*
 * Pins down the order of a keyword table's rows and the way a sort choice changes when a column
 * header is pressed. Small helpers build rows and sorts, and the results are compared as lists of
 * uids, so a failure prints a readable order. The sort is checked first on hand-worked ranks and
 * changes, then over each column key with generated rows, then with favorites, ties and
 * precomputed ties. The last tests cover the default direction of each key, the flips between
 * sorts and the width of the name column.
 */
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_sort_choice.h"
#include "tests/app/keywords/numbers/numbers_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The uid joins phrase and market, so "chess" in two markets gives two distinct rows. With
// searchedBefore false both dayBefore and rankBefore stay unset and the given rank before is
// ignored. An empty rank before with dayBefore set is a different state: the phrase was searched
// that day and the app was not found.
KeywordRow rowOf(const QString &phrase, const QString &market, std::optional<int> rank, std::optional<int> before,
                 bool searchedBefore = true)
{
    KeywordRow row;
    row.keyword.uid = phrase + "@" + market;
    row.keyword.phrase = phrase;
    row.keyword.marketCode = market;
    row.editSearch().day = "2026-12-30";
    row.editSearch().rank = rank;
    if (searchedBefore) {
        row.editSearch().dayBefore = "2026-12-29";
        row.editSearch().rankBefore = before;
    }
    return row;
}

QStringList orderOf(const std::vector<KeywordRow> &rows)
{
    QStringList out;
    for (const KeywordRow &row : rows)
        out << row.keyword.uid;
    return out;
}

KeywordSort sortBy(KeywordColumn key, bool ascending, bool favoritesFirst = false)
{
    KeywordSort sort;
    sort.sortKey = key;
    sort.sortAscending = ascending;
    sort.favoritesFirst = favoritesFirst;
    return sort;
}

TEST(KeywordRowOrder, RankAndChangeWithEmptyValuesLast)
{
    // The changes work out as a: 5 to 5, so 0; b: 3 to no rank, fell out; c: no rank to 2,
    // entered; d: 4 to 9, so -5; e: not searched before, so no change value at all, although it
    // has a rank of 7.
    const std::vector<KeywordRow> rows{rowOf("a", "us", 5, 5), rowOf("b", "us", std::nullopt, 3),
                                       rowOf("c", "us", 2, std::nullopt), rowOf("d", "us", 9, 4),
                                       rowOf("e", "us", 7, 7, false)};
    struct Case
    {
        KeywordColumn key;
        bool ascending;
        QStringList order;
    };
    const Case cases[] = {
        {KeywordColumn::rank, true, {"c@us", "a@us", "e@us", "d@us", "b@us"}},
        {KeywordColumn::rank, false, {"d@us", "e@us", "a@us", "c@us", "b@us"}},
        // entered (+1,000,000) first, fell out (-1,000,000) last of the searched before, never before after all
        {KeywordColumn::change, false, {"c@us", "a@us", "d@us", "b@us", "e@us"}},
        {KeywordColumn::change, true, {"b@us", "d@us", "a@us", "c@us", "e@us"}},
        // no day chosen: every value empty, the phrases decide
        {KeywordColumn::day, false, {"a@us", "b@us", "c@us", "d@us", "e@us"}},
        {KeywordColumn::keyword, false, {"e@us", "d@us", "c@us", "b@us", "a@us"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orderOf(sortKeywordRows(sortBy(c.key, c.ascending), rows)), c.order)
            << enumName(c.key).toStdString() << " " << c.ascending;
}

// Rows with a value under every key, distinct where they can be, some empty.
std::vector<KeywordRow> everyKeyRows(KeywordSort &sort)
{
    // The caller's sort is filled along with the rows, because the day, rival, source and period
    // columns take their values from it. It has to be passed in before sorting, or those columns
    // would be empty for each row.
    std::vector<KeywordRow> rows;
    const QStringList markets{"us", "jp", "de", "fr", "gb", "ru"};
    sort.sortDay = "2026-12-20";
    sort.sortRivalId = "rival";
    sort.sortSource = SourcePick{NumberKind::volume, "astro"};
    for (int i = 0; i < 6; ++i) {
        // The phrases repeat after three rows, so p0 is in "us" and "fr", p1 in "jp" and "gb", p2
        // in "de" and "ru". Row 1 has entered, row 4 has fallen out and row 5 was not searched
        // before, which leaves five change values: 6, entered, 2, 0 and fell out.
        KeywordRow row = rowOf(QString("p%1").arg(i % 3), markets[i], i == 4 ? std::nullopt : std::optional<int>(i + 1),
                               i == 1 ? std::nullopt : std::optional<int>(7 - i), i != 5);
        row.builtIn.volume = i == 2 ? std::nullopt : std::optional<int>(10 * i + 3);
        row.builtIn.difficulty = i == 3 ? std::nullopt : std::optional<int>(90 - 7 * i);
        row.verdict = EStance(i * 2);
        for (int l = 0; l < 10; ++l) {
            // The ratings grow with the row as well as with the place: row 0 has leaders of 200 to
            // 2,000 and row 5 of 700 to 7,000, so values worked out from the leaders differ
            // between rows.
            row.editSearch().leaders.push_back(test::cardOf(QString("x%1").arg(l), "t", (l + 1) * (i + 2) * 100));
            // The first i leaders are relevant, so row 0 has none and row 5 has five.
            row.editSearch().leaderRelevance.push_back(l < i ? 0.9 : 0.1);
        }
        row.editSearch().ranking = {"x0", "x1"};
        // The rival is missing from row 0, comes first in odd rows and second in even ones. Its
        // column therefore has one empty value and many ties.
        if (i != 0)
            row.editSearch().ranking.insert(i % 2 ? 0 : 1, "rival");
        // For row 3 the day is present in the history with an empty rank, unlike a uid with no
        // history at all. The others run 40, 39, 38, 36, 35.
        sort.rankHistory[row.keyword.uid]["2026-12-20"] = i == 3 ? std::nullopt : std::optional<int>(40 - i);
        if (i != 2)
            sort.periodBaseRanks[row.keyword.uid] = 12 - i;
        if (i != 1)
            row.numbersBySource["astro"] =
                test::phraseNumberOf("astro", markets[i], row.keyword.phrase, "d", 50 - 3 * i);
        rows.push_back(row);
    }
    return rows;
}

TEST(KeywordRowOrder, EveryKeyBothWays)
{
    // Going over the enum's members brings a newly added key into this test by itself; it then
    // needs values in everyKeyRows to pass the count check below.
    for (KeywordColumn key : enumMembers<KeywordColumn>()) {
        KeywordSort sort = sortBy(key, true);
        const std::vector<KeywordRow> rows = everyKeyRows(sort);
        const auto up = sortKeywordRows(sort, rows);
        sort.sortAscending = false;
        const auto down = sortKeywordRows(sort, rows);
        const std::string label = enumName(key).toStdString();
        ASSERT_EQ(up.size(), rows.size()) << label;
        // Rows with a value come first both ways, in opposite orders of their values.
        std::vector<double> upValues;
        std::vector<double> downValues;
        size_t emptyUp = 0;
        for (size_t i = 0; i < up.size(); ++i) {
            const auto a = keywordColumnValue(sort, up[i], key);
            const auto b = keywordColumnValue(sort, down[i], key);
            // These two columns are ordered as text, so there are no numbers to compare for them.
            // The market order is checked after the loop.
            if (key == KeywordColumn::keyword || key == KeywordColumn::market)
                continue;
            if (!a)
                ++emptyUp;
            else {
                EXPECT_EQ(emptyUp, 0u) << label << ": a value after an empty one";
                upValues.push_back(*a);
            }
            if (b)
                downValues.push_back(*b);
        }
        // Equal neighbours pass, as ties are expected here. The descending list is read from its
        // end, so both checks ask for values that do not fall.
        EXPECT_TRUE(std::is_sorted(upValues.begin(), upValues.end())) << label;
        EXPECT_TRUE(std::is_sorted(downValues.rbegin(), downValues.rend())) << label;
        if (key != KeywordColumn::keyword && key != KeywordColumn::market) {
            // Of six rows at least four must have a value; an empty or one-value list would count
            // as sorted and prove nothing.
            EXPECT_GE(upValues.size(), 4u) << label << ": the fixture gives too few values";
        }
    }
    KeywordSort sort = sortBy(KeywordColumn::market, true);
    // Markets are ordered by country name and not by code: by code "de" would come before "fr",
    // while France comes before Germany.
    const auto byMarket = sortKeywordRows(sort, everyKeyRows(sort));
    EXPECT_EQ(byMarket.front().keyword.marketCode,
              "fr"); // France, Germany, Japan, Russia, United Kingdom, United States
    EXPECT_EQ(byMarket.back().keyword.marketCode, "us");
}

TEST(KeywordRowOrder, FavoritesFirstAndTheMarketTieBreak)
{
    // Both "chess" rows have rank 3, so the market decides between them. Japan stays ahead of the
    // United States in both directions, which shows that the tie-break does not turn round with
    // the column.
    std::vector<KeywordRow> rows{rowOf("chess", "us", 3, 3), rowOf("chess", "jp", 3, 3), rowOf("zzz", "us", 99, 3),
                                 rowOf("clock", "us", 1, 3)};
    rows[2].keyword.favorite = true;
    EXPECT_EQ(orderOf(sortKeywordRows(sortBy(KeywordColumn::rank, true, true), rows)),
              QStringList({"zzz@us", "clock@us", "chess@jp", "chess@us"}));
    EXPECT_EQ(orderOf(sortKeywordRows(sortBy(KeywordColumn::rank, false, false), rows)),
              QStringList({"zzz@us", "chess@jp", "chess@us", "clock@us"}));
}

// Favorites lead both ways; within each part empty values stay last and ties fall to the
// phrase, then the market, both ascending whatever the direction.
TEST(KeywordRowOrder, FavoritesLeadWithTiesAndEmptyValuesLastBothWays)
{
    std::vector<KeywordRow> rows{rowOf("b", "us", 4, 4), rowOf("a", "us", std::nullopt, 1), rowOf("a", "jp", 4, 4),
                                 rowOf("c", "us", 2, 2), rowOf("b", "de", std::nullopt, 1), rowOf("d", "us", 4, 4),
                                 rowOf("e", "us", 9, 1)};
    // The favorites are a@us and b@de, which have no rank, and d@us with rank 4. An empty value
    // thus has to stay last among the favorites and yet come before ranked rows that are not
    // favorites.
    for (const int favorite : {1, 4, 5})
        rows[size_t(favorite)].keyword.favorite = true;
    struct Case
    {
        bool ascending;
        bool favoritesFirst;
        QStringList order;
    };
    // In the first case d@us leads the favorites with its rank, and a@us and b@de follow by
    // phrase. The rest are c with 2, then a@jp and b@us tied at 4, then e with 9. Descending swaps
    // only c and e around the tie.
    const Case cases[] = {
        {true, true, {"d@us", "a@us", "b@de", "c@us", "a@jp", "b@us", "e@us"}},
        {false, true, {"d@us", "a@us", "b@de", "e@us", "a@jp", "b@us", "c@us"}},
        {true, false, {"c@us", "a@jp", "b@us", "d@us", "e@us", "a@us", "b@de"}},
        {false, false, {"e@us", "a@jp", "b@us", "d@us", "c@us", "a@us", "b@de"}},
    };
    for (const Case &c : cases) {
        const KeywordSort sort = sortBy(KeywordColumn::rank, c.ascending, c.favoritesFirst);
        EXPECT_EQ(orderOf(sortKeywordRows(sort, rows)), c.order) << c.ascending << " " << c.favoritesFirst;
        // The overload that takes pointers must give the same order as the one that takes rows.
        // The pointers lead into rows, which stays unchanged while they are in use.
        std::vector<const KeywordRow *> pointers;
        for (const KeywordRow &row : rows)
            pointers.push_back(&row);
        QStringList viaPointers;
        for (const KeywordRow *row : orderKeywordRows(sort, pointers))
            viaPointers << row->keyword.uid;
        EXPECT_EQ(viaPointers, c.order) << c.ascending << " " << c.favoritesFirst;
    }
}

// The ties worked out once give every key's order both ways, with and without favorites
// first, as the order that compares texts: over rows where phrases span several markets
// and values tie or are empty, all of them or a part as a filter leaves.
TEST(KeywordRowOrder, TheTiesWorkedOutOnceGiveTheSameOrders)
{
    for (KeywordColumn key : enumMembers<KeywordColumn>())
        for (const bool ascending : {true, false})
            for (const bool favoritesFirst : {true, false}) {
                KeywordSort sort = sortBy(key, ascending, favoritesFirst);
                std::vector<KeywordRow> rows = everyKeyRows(sort);
                std::vector<KeywordRow> more = everyKeyRows(sort);
                // The new uids have no entry in the sort's rank history or period base ranks, so
                // these rows add empty values under those keys.
                for (KeywordRow &row : more) {
                    row.keyword.phrase = "p" + row.keyword.phrase; // another phrase in the same markets
                    row.keyword.uid = row.keyword.phrase + "@" + row.keyword.marketCode;
                }
                // The six new rows go in after the second one, giving twelve. The favorites are
                // then p1@jp at index 1 and pp2@ru at index 7. Pointers are taken only after this,
                // since an insert can move the rows.
                rows.insert(rows.begin() + 2, more.begin(), more.end());
                rows[1].keyword.favorite = true;
                rows[7].keyword.favorite = true;
                const KeywordRowTies ties = keywordRowTiesOf(rows);
                std::vector<const KeywordRow *> pointers;
                for (size_t i = rows.size(); i-- > 0;) // not in the ties' order
                    pointers.push_back(&rows[i]);
                const std::string label =
                    enumName(key).toStdString() + (ascending ? " up" : " down") + (favoritesFirst ? ", favorites" : "");
                // The lists hold pointers, so equality means the very same rows in the same
                // places, not just rows that look alike.
                EXPECT_EQ(orderKeywordRows(sort, pointers, ties), orderKeywordRows(sort, pointers)) << label;
                // A part of the rows, as a filter leaves them.
                pointers.erase(pointers.begin() + 3, pointers.begin() + 6);
                // The ties still cover twelve rows while nine are sorted. The pointers run
                // backwards, so the erased ones are rows 8, 7 and 6, one of them a favorite.
                EXPECT_EQ(orderKeywordRows(sort, pointers, ties), orderKeywordRows(sort, pointers)) << label;
            }
}

TEST(KeywordRowOrder, DefaultDirections)
{
    // The names come out in the order of the enum's members, so the expected list depends on that
    // order as well as on the directions.
    QStringList ascending;
    for (KeywordColumn key : enumMembers<KeywordColumn>())
        if (defaultSortAscending(key))
            ascending << enumName(key);
    EXPECT_EQ(ascending, QStringList({"keyword", "market", "rank", "direct", "floor", "verdict", "day", "rival"}));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(KeywordSortChoice, HeaderPressesFlipOrTakeTheDefault)
{
    // Pressing the column already sorted by turns the direction round; pressing another takes that
    // column's default. Volume therefore goes from descending to ascending, rank starts ascending
    // and change starts descending.
    KeywordSort sort; // volume, descending
    sort = withKeywordSort(sort, KeywordColumn::volume);
    EXPECT_TRUE(sort.sortAscending);
    sort = withKeywordSort(sort, KeywordColumn::rank);
    EXPECT_EQ(sort.sortKey, KeywordColumn::rank);
    EXPECT_TRUE(sort.sortAscending);
    sort = withKeywordSort(sort, KeywordColumn::change);
    EXPECT_FALSE(sort.sortAscending);

    // For a source the pick counts as well as the key: the same source and kind flips the
    // direction, while another kind of the same source starts again at descending.
    sort = withSourceSort(sort, "astro", NumberKind::volume);
    EXPECT_EQ(sort.sortKey, KeywordColumn::source);
    EXPECT_FALSE(sort.sortAscending);
    sort = withSourceSort(sort, "astro", NumberKind::volume);
    EXPECT_TRUE(sort.sortAscending);
    sort = withSourceSort(sort, "astro", NumberKind::difficulty); // another kind: a new pick
    EXPECT_FALSE(sort.sortAscending);
    EXPECT_EQ(sort.sortSource, (SourcePick{NumberKind::difficulty, "astro"}));
    sort = withKeywordSort(sort, KeywordColumn::source); // the header of the sorted source flips it
    EXPECT_TRUE(sort.sortAscending);
}

TEST(KeywordSortChoice, NameColumnWidths)
{
    // A chosen market narrows the column from 374 to 300. An empty optional gives the same width
    // as passing true, so no chosen market reads as several markets.
    EXPECT_EQ(keywordNameColumnWidth(true, true), 374);
    EXPECT_EQ(keywordNameColumnWidth(false, false), 272);
    EXPECT_EQ(keywordNameColumnWidth(true, std::optional<QString>("us")), 300);
    EXPECT_EQ(keywordNameColumnWidth(true, std::optional<QString>()), 374);
}

} // namespace
} // namespace quorvel
