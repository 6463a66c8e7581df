/*
 * Checks how keyword rows are filtered, counted, sorted and gathered into groups by phrase, first
 * through the free functions and then through KeywordWorkspace, which ties those steps together.
 * In the workspace a setter leaves the shown rows due until the event loop turns or recomputeNow()
 * is called, while applyLoadedKeywords() works them out at once. Groups refer to rows held
 * elsewhere, so several tests check the order of the signals and that no group is left reading
 * replaced rows. The later tests compare a workspace changed step by step with one brought to the
 * same state in one go.
 */
#include "app/keywords/table/keyword_workspace.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel {
namespace {

// The uid is phrase@market, so the expected lists can be written by hand: rowOf("ten", "us", 10)
// gives "ten@us". Two rows with the same phrase and market would share a uid, so the tests keep
// that pair unique within a table.
KeywordRow rowOf(const QString &phrase, const QString &market, std::optional<int> rank, bool searched = true)
{
    KeywordRow row;
    row.keyword.uid = phrase + "@" + market;
    row.keyword.phrase = phrase;
    row.keyword.marketCode = market;
    row.keyword.proof = "unchecked";
    // The day is what marks a reading. A row with a day and no rank was looked up and not found; a
    // row with neither was not looked up. The unranked filter depends on this difference.
    if (searched)
        row.editSearch().day = "2026-12-30";
    row.editSearch().rank = rank;
    return row;
}

// A template because the rows come both as a plain vector and as the workspace's list of row
// references; it needs no more than iteration that yields KeywordRow. The order of the rows is
// kept, so comparing two results also compares their order.
template <typename Rows>
QStringList uidsOf(const Rows &rows)
{
    QStringList out;
    for (const KeywordRow &row : rows)
        out << row.keyword.uid;
    return out;
}

TEST(KeywordFilters, EachFilterAtItsEdges)
{
    // Ranks 10 and 11 sit on either side of the top's edge. The other two rows have no rank, one
    // for want of a reading and one in spite of it.
    KeywordRow ten = rowOf("ten", "us", 10);
    KeywordRow eleven = rowOf("eleven", "us", 11);
    KeywordRow never = rowOf("never", "us", std::nullopt, false);
    KeywordRow unlisted = rowOf("unlisted", "us", std::nullopt);
    // Zero is a present value at the lowest bound and 100 one at the highest. The other rows leave
    // both numbers empty, so a filter that took empty for 0 would keep too many rows.
    ten.builtIn.volume = 0;
    ten.builtIn.difficulty = 100;
    eleven.keyword.brand = true;
    eleven.keyword.favorite = true;
    eleven.keyword.proof = "confirmed";
    eleven.verdict = EStance::push;
    // This is the only row with an earlier reading. It went from 30 to 11, so it counts as
    // climbed, and the change filters drop the rows that have nothing to compare with.
    eleven.editSearch().dayBefore = "2026-12-29";
    eleven.editSearch().rankBefore = 30;
    // The capital accented letter is searched for below in lower case, so the match has to ignore
    // case outside plain ASCII too.
    unlisted.keyword.meaning = "Échecs horloge";
    const std::vector<KeywordRow> rows{ten, eleven, never, unlisted};
    struct Case
    {
        const char *what;
        KeywordFilters filters;
        QStringList kept;
    };
    // Each case starts from default filters and changes one thing, so a failure points at a single
    // filter.
    auto with = [](auto change) {
        KeywordFilters filters;
        change(filters);
        return filters;
    };
    // A missing value fails a bound instead of passing it. The rows without a rank are left out by
    // top, outside and up to 11 alike, and a minimum volume of 0 keeps the one row whose volume is
    // 0 but not those with no volume.
    const Case cases[] = {
        {"none", {}, {"ten@us", "eleven@us", "never@us", "unlisted@us"}},
        {"top keeps 10", with([](auto &f) { f.rank = ERankFilter::top; }), {"ten@us"}},
        {"outside keeps 11", with([](auto &f) { f.rank = ERankFilter::outside; }), {"eleven@us"}},
        {"unranked needs a reading", with([](auto &f) { f.rank = ERankFilter::unranked; }), {"unlisted@us"}},
        {"up to 11", with([](auto &f) { f.rank = ERankFilter::upTo, f.upToRank = 11; }), {"ten@us", "eleven@us"}},
        {"max difficulty 100 drops the ones without", with([](auto &f) { f.maxDifficulty = 100; }), {"ten@us"}},
        {"min volume 0 drops the ones without", with([](auto &f) { f.minVolume = 0; }), {"ten@us"}},
        {"min volume 1", with([](auto &f) { f.minVolume = 1; }), {}},
        {"brand only", with([](auto &f) { f.brand = EBrandFilter::only; }), {"eleven@us"}},
        {"without brand",
         with([](auto &f) { f.brand = EBrandFilter::without; }),
         {"ten@us", "never@us", "unlisted@us"}},
        {"favorites only", with([](auto &f) { f.favorite = EFavoriteFilter::only; }), {"eleven@us"}},
        {"confirmed", with([](auto &f) { f.proof = EProofFilter::confirmed; }), {"eleven@us"}},
        {"unchecked", with([](auto &f) { f.proof = EProofFilter::unchecked; }), {"ten@us", "never@us", "unlisted@us"}},
        {"verdict push", with([](auto &f) { f.verdicts = {EStance::push}; }), {"eleven@us"}},
        {"climbed", with([](auto &f) { f.change = EChangeFilter::up; }), {"eleven@us"}},
        {"slipped: rows without a move drop out", with([](auto &f) { f.change = EChangeFilter::down; }), {}},
        {"focus",
         with([](auto &f) {
             // A focus names its rows as phrase|market, not by uid, so "never|us" picks the row
             // whose uid is "never@us".
             f.focus = KeywordFocus{"a1", {"never|us"}, "x"};
         }),
         {"never@us"}},
        {"text in the phrase", with([](auto &f) { f.searchText = "  ELEV "; }), {"eleven@us"}},
        {"text in the meaning", with([](auto &f) { f.searchText = "échecs"; }), {"unlisted@us"}},
    };
    KeywordSort sort;
    sort.sortKey = KeywordColumn::keyword;
    sort.sortAscending = true;
    // One of the rows is a favorite and would otherwise lead the list, which would break the match
    // with the plainly sorted expectation.
    sort.favoritesFirst = false;
    for (const Case &c : cases) {
        QStringList expected = c.kept;
        // The cases list their rows in the order they were built. Sorting the uids as text gives
        // the same order as sorting these rows by phrase: eleven, never, ten, unlisted.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(uidsOf(computeShownRows(c.filters, sort, rows)), expected) << c.what;
    }
}

TEST(KeywordFilters, TheHiddenViewOnlySearches)
{
    std::vector<KeywordRow> rows{rowOf("b", "us", 1), rowOf("a", "us", 50), rowOf("a", "jp", 2), rowOf("c", "us", 3)};
    // Every row but "c" is hidden. The hidden view must show exactly those, so "c" has to be
    // missing from both results below.
    for (KeywordRow &row : rows)
        row.keyword.muted = row.keyword.phrase != "c";
    KeywordFilters filters;
    filters.showHidden = true;
    filters.rank = ERankFilter::top; // does not apply here
    // The row at rank 50 stays although the top filter is set, which proves that the rank filter
    // is passed over in this view. The search text still narrows it, as the next check shows.
    EXPECT_EQ(uidsOf(computeShownRows(filters, KeywordSort(), rows)), QStringList({"a@jp", "a@us", "b@us"}));
    filters.searchText = "a";
    EXPECT_EQ(uidsOf(computeShownRows(filters, KeywordSort(), rows)), QStringList({"a@jp", "a@us"}));
}

TEST(KeywordFilters, CountsOfTheChips)
{
    std::vector<KeywordRow> rows{rowOf("a", "us", 3), rowOf("b", "us", 20), rowOf("c", "jp", 1), rowOf("d", "us", 1)};
    rows[0].editSearch().dayBefore = "d";
    rows[0].editSearch().rankBefore = 12; // entered the top: up and enteredTop
    rows[1].editSearch().dayBefore = "d";
    rows[1].editSearch().rankBefore = 15; // down
    rows[1].keyword.brand = true;
    rows[2].keyword.favorite = true;
    rows[3].keyword.muted = true;
    // The market list decides which markets get an entry: "de" has no row and still appears with
    // 0. The hidden row "d" is left out of the other counts and adds to the hidden count alone, so
    // "us" comes to 2 and not 3.
    const RowCounts counts = countKeywordRows(rows, {"us", "jp", "de"}, rows);
    EXPECT_EQ(counts.markets, (std::map<QString, int>{{"us", 2}, {"jp", 1}, {"de", 0}}));
    // One row can count under two changes. "a" went from 12 to 3 and adds to both up and
    // enteredTop, "b" went from 15 to 20 and adds to down, and "c" has no earlier reading and adds
    // to none.
    EXPECT_EQ(counts.changes,
              (std::map<EChangeFilter, int>{
                  {EChangeFilter::up, 1}, {EChangeFilter::down, 1}, {EChangeFilter::enteredTop, 1}}));
    EXPECT_EQ(counts.brand, 1);
    EXPECT_EQ(counts.favorites, 1);
    EXPECT_EQ(counts.hidden, 1);
    EXPECT_EQ(counts.visible, 3);
    // rowOf leaves the verdict at its default, so the three visible rows fall under unchecked.
    EXPECT_EQ(counts.verdicts.at(EStance::unchecked), 3);
}

TEST(KeywordGroups, OrderTiesPeriodsAndFavorites)
{
    std::vector<KeywordRow> rows{rowOf("beta", "us", 5), rowOf("alpha", "us", 5), rowOf("alpha", "jp", 8),
                                 rowOf("gamma", "us", std::nullopt), rowOf("delta", "us", 2)};
    KeywordSort sort;
    sort.favoritesFirst = false;
    sort.sortKey = KeywordColumn::rank;
    // The same rows serve as the shown ones and as the full set, since these checks look at
    // nothing but the order of the groups. The sort is captured by reference, so each call uses
    // its settings of that moment.
    auto phrases = [&](const std::vector<KeywordRow> &shown) {
        QStringList out;
        for (const KeywordGroup &group : groupKeywordRows(sort, shown, shown))
            out << group.phrase;
        return out;
    };
    // alpha (5..8) and beta (5..5): ascending by the smallest, then the largest.
    sort.sortAscending = true;
    EXPECT_EQ(phrases(rows), QStringList({"delta", "beta", "alpha", "gamma"}));
    sort.sortAscending = false;
    // Descending compares the largest rank first: alpha's 8 beats beta's 5, then delta's 2. The
    // phrase without a rank stays last both ways instead of moving to the front.
    EXPECT_EQ(phrases(rows), QStringList({"alpha", "beta", "delta", "gamma"}));
    // Equal values: the phrases ascending, both ways.
    const std::vector<KeywordRow> equal{rowOf("b", "us", 4), rowOf("a", "us", 4)};
    for (bool ascending : {true, false}) {
        sort.sortAscending = ascending;
        EXPECT_EQ(phrases(equal), QStringList({"a", "b"})) << ascending;
    }
    // The period: ranked at the start but not now sorts as -1,000,000; appeared as +1,000,000.
    sort.sortKey = KeywordColumn::period;
    sort.sortAscending = false;
    // An entry with no rank and a missing entry mean different things. delta has an entry without
    // a rank, so its present rank 2 counts as an appearance; alpha has no entry and gets no period
    // change at all. beta moves from 9 to 5, which is +4.
    sort.periodBaseRanks = {{"gamma@us", 3}, {"delta@us", std::nullopt}, {"beta@us", 9}};
    const auto groups = groupKeywordRows(sort, rows, rows);
    QStringList byPeriod;
    for (const KeywordGroup &group : groups)
        byPeriod << group.phrase + "=" + (group.periodChange ? QString::number(*group.periodChange) : "-");
    // Read from the largest change down: the appearance, the gain of 4, then the loss. alpha has
    // no value and goes last, below even the large negative one.
    EXPECT_EQ(byPeriod, QStringList({"delta=1000000", "beta=4", "gamma=-1000000", "alpha=-"}));
    // Favorites first keeps each part's order.
    rows[3].keyword.favorite = true;
    sort.favoritesFirst = true;
    sort.sortKey = KeywordColumn::keyword;
    sort.sortAscending = true;
    EXPECT_EQ(phrases(rows), QStringList({"gamma", "alpha", "beta", "delta"}));
    // One row is shown, but the second argument still holds both of alpha's rows. The group's rows
    // come from the first list and byMarket from the second.
    const auto alpha = groupKeywordRows(sort, {rows[1]}, rows);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0].rows.size(), 1u);
    EXPECT_EQ(alpha[0].byMarket.size(), 2u); // every market's row, not only the shown one
}

// Many phrases whose rows come interleaved and whose ranks scramble them into cycles of many
// lengths (and some that stay in place): each group holds its phrase's rows in their shown
// order, and the groups come out in the rank's order, both ways.
TEST(KeywordGroups, ManyPhrasesGatheredAndPutInOrder)
{
    // The ranks start at 1 for i = 0 giving 6, i = 1 giving 23 and i = 7 giving 5, so the phrases
    // arrive far from their final places and the groups really have to be moved.
    constexpr int phrases = 40;
    std::vector<KeywordRow> rows;
    for (const char *market : {"us", "jp"})
        for (int i = 0; i < phrases; ++i) {
            const int rank = (i * 17 + 5) % phrases + 1; // a permutation of 1..40
            // The second market's ranks lie 100 above the first's. Each group's smallest rank is
            // then its "us" rank and its largest the "jp" one, and both give the same order of the
            // groups in either direction.
            rows.push_back(rowOf(QStringLiteral("p%1").arg(i), market, QString(market) == "us" ? rank : rank + 100));
        }
    KeywordSort sort;
    sort.favoritesFirst = false;
    sort.sortKey = KeywordColumn::rank;
    for (bool ascending : {true, false}) {
        sort.sortAscending = ascending;
        const std::vector<KeywordGroup> groups = groupKeywordRows(sort, rows, rows);
        ASSERT_EQ(groups.size(), size_t(phrases));
        for (size_t g = 0; g < groups.size(); ++g) {
            const KeywordGroup &group = groups[g];
            ASSERT_EQ(group.rows.size(), 2u) << group.phrase.toStdString();
            // The "us" rows were all added before the "jp" rows, so the two rows of a phrase lie
            // 40 places apart. Gathering them must keep "us" first in every group, however the
            // groups are moved.
            EXPECT_EQ(uidsOf(group.rows), QStringList({group.phrase + "@us", group.phrase + "@jp"}));
            EXPECT_EQ(group.byMarket.size(), 2u);
            // The "us" ranks are a permutation of 1 to 40, so the expected rank follows from the
            // position: at g = 0 it is 1 ascending and 40 descending.
            const int wanted = ascending ? int(g) + 1 : phrases - int(g);
            EXPECT_EQ(group.rows[0].rank(), wanted) << group.phrase.toStdString() << " at " << g;
        }
    }
}

// The market key orders by how many markets a phrase is shown in, the change by the move of
// the best ranks; favorites lead both ways, ties fall to the phrase.
TEST(KeywordGroups, MarketCountsAndChangesBothWaysWithFavoritesFirst)
{
    std::vector<KeywordRow> rows{rowOf("alpha", "us", 4), rowOf("alpha", "jp", 9), rowOf("alpha", "de", 1),
                                 rowOf("beta", "us", 3),  rowOf("beta", "jp", 7),  rowOf("gamma", "us", 6),
                                 rowOf("delta", "us", 2), rowOf("delta", "jp", 5)};
    // Every row of a phrase gets the same earlier rank, which makes that rank the phrase's best
    // before. delta gets a day but no rank, so it was looked up then and not found, which makes it
    // an entry now.
    const struct
    {
        const char *phrase;
        std::optional<int> before;
    } earlier[] = {{"alpha", 3}, {"beta", 8}, {"gamma", 6}, {"delta", std::nullopt}};
    for (KeywordRow &row : rows)
        for (const auto &e : earlier)
            if (row.keyword.phrase == e.phrase) {
                row.editSearch().dayBefore = "2026-12-29";
                row.editSearch().rankBefore = e.before;
            }
    // alpha 1 -> best before 3: +2; beta 3 <- 8: +5; gamma 0; delta entered: +1,000,000.
    const struct
    {
        KeywordColumn key;
        bool ascending;
        // Marks each of delta's rows as a favorite, so its group leads whichever way the sort
        // runs.
        bool favoriteDelta;
        QStringList phrases;
    } cases[] = {
        {KeywordColumn::market, true, false, {"gamma", "beta", "delta", "alpha"}},
        {KeywordColumn::market, false, false, {"alpha", "beta", "delta", "gamma"}},
        {KeywordColumn::market, false, true, {"delta", "alpha", "beta", "gamma"}},
        {KeywordColumn::market, true, true, {"delta", "gamma", "beta", "alpha"}},
        {KeywordColumn::change, false, false, {"delta", "beta", "alpha", "gamma"}},
        {KeywordColumn::change, true, true, {"delta", "gamma", "alpha", "beta"}},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps the favorite marks of one case out of the next.
        std::vector<KeywordRow> shown = rows;
        for (KeywordRow &row : shown)
            row.keyword.favorite = c.favoriteDelta && row.keyword.phrase == "delta";
        KeywordSort sort;
        sort.sortKey = c.key;
        sort.sortAscending = c.ascending;
        sort.favoritesFirst = true;
        QStringList phrases;
        for (const KeywordGroup &group : groupKeywordRows(sort, shown, shown))
            phrases << group.phrase;
        // By market alpha counts 3, beta and delta 2, gamma 1. The tie of beta and delta is
        // settled by the phrase, ascending in both directions, so turning the sort round does not
        // simply reverse the list.
        EXPECT_EQ(phrases, c.phrases) << enumName(c.key).toStdString() << " " << c.ascending << " " << c.favoriteDelta;
    }
}

// Every column, both ways, with and without favorites first: the groups come in the order
// compareKeywordGroups gives them, over ranges that share one end, empty values and ties.
TEST(KeywordGroups, EveryColumnOrdersAsTheGroupComparison)
{
    std::vector<KeywordRow> rows{rowOf("alpha", "us", 4),
                                 rowOf("alpha", "jp", 9),
                                 rowOf("beta", "us", 4),
                                 rowOf("beta", "jp", 7),
                                 rowOf("gamma", "us", std::nullopt),
                                 rowOf("delta", "us", 4),
                                 rowOf("eps", "us", 2, false),
                                 rowOf("zeta", "us", 9),
                                 rowOf("theta", "us", 1),
                                 rowOf("theta", "jp", 20)};
    // One volume for each row, by index. alpha spans 100 to 300 while beta and delta both come to
    // 300 alone, so ranges meet at one end or are equal; eps has no volume at all.
    const std::optional<int> volumes[] = {100, 300, 300, std::nullopt, 50, 300, std::nullopt, 100, 20, 900};
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].builtIn.volume = volumes[i];
        rows[i].verdict = i % 3 == 0 ? EStance::target : EStance::unchecked;
        // Every other row gets an earlier reading. Row 4, gamma, gets the day but no rank and has
        // no rank now either, so it was read twice without being found.
        if (i % 2 == 0) {
            rows[i].editSearch().dayBefore = "2026-12-29";
            rows[i].editSearch().rankBefore = i == 4 ? std::nullopt : std::optional<int>(int(i) + 3);
        }
    }
    // delta alone is a favorite, which gives the favorites rule a group to lift in every column.
    rows[5].keyword.favorite = true;
    for (const KeywordColumn column :
         {KeywordColumn::keyword, KeywordColumn::market, KeywordColumn::rank, KeywordColumn::change,
          KeywordColumn::volume, KeywordColumn::verdict, KeywordColumn::period}) {
        for (const bool ascending : {true, false}) {
            for (const bool favoritesFirst : {true, false}) {
                KeywordSort sort;
                sort.sortKey = column;
                sort.sortAscending = ascending;
                sort.favoritesFirst = favoritesFirst;
                // Covers a move (alpha@us from 6 to 4), an appearance (beta@jp, with no rank at
                // the start) and a standstill (zeta@us at 9). The phrases without an entry have no
                // period value.
                sort.periodBaseRanks = {{"alpha@us", 6}, {"beta@jp", std::nullopt}, {"zeta@us", 9}};
                std::vector<KeywordGroup> groups = groupKeywordRows(sort, rows, rows);
                QStringList got;
                for (const KeywordGroup &group : groups)
                    got << group.phrase;
                // The groups that came back are sorted once more with the plain comparison, and
                // the order must not change. std::sort is not stable, so the comparison itself has
                // to settle every tie between two phrases; otherwise the expected order would be
                // open.
                std::sort(groups.begin(), groups.end(), [&](const KeywordGroup &a, const KeywordGroup &b) {
                    // Favorites are compared before the column and apart from the direction, so
                    // they lead in a descending sort as well.
                    if (favoritesFirst && (a.favorites > 0) != (b.favorites > 0))
                        return a.favorites > 0;
                    return compareKeywordGroups(sort, a, b) < 0;
                });
                QStringList wanted;
                for (const KeywordGroup &group : groups)
                    wanted << group.phrase;
                EXPECT_EQ(got, wanted) << enumName(column).toStdString() << " " << ascending << " " << favoritesFirst;
            }
        }
    }
}

// Fixes the app as "app" with the markets "us" and "jp", in that order. The focus tests match on
// the id and the leading market's tie on the order; a row in another market such as "de" is
// allowed and belongs to none of the app's markets.
KeywordTable tableOf(std::vector<KeywordRow> rows)
{
    KeywordTable table;
    table.app.id = "app";
    table.app.markets = {"us", "jp"};
    table.rows = std::move(rows);
    return table;
}

TEST(KeywordWorkspace, ManyChangesInOneTurnRecomputeOnce)
{
    KeywordWorkspace workspace;
    workspace.setTable(tableOf({rowOf("chess", "us", 1), rowOf("clock", "us", 20), rowOf("chess", "jp", 3)}));
    // A new table's parts are worked out a stage a turn, the shown rows last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.shownRows().size() == 3u; }));

    // The spy is set up after the first rows are there, so it counts the recomputes of the changes
    // below and not the one of the new table.
    QSignalSpy shown(&workspace, &KeywordWorkspace::shownRowsChanged);
    workspace.setSearchText("ch");
    KeywordSort sort;
    sort.sortKey = KeywordColumn::rank;
    sort.sortAscending = true;
    workspace.setSort(sort);
    KeywordFilters filters = workspace.filters();
    filters.rank = ERankFilter::top;
    filters.proof = EProofFilter::unchecked;
    workspace.setFilters(filters);
    EXPECT_EQ(shown.count(), 0); // nothing until the turn ends
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    // clock drops out twice over: its phrase lacks "ch" and its rank 20 lies outside the top. The
    // two rows left share a phrase and so make one group.
    EXPECT_EQ(uidsOf(workspace.shownRows()), QStringList({"chess@us", "chess@jp"}));
    ASSERT_EQ(workspace.groups().size(), 1u);
    // A second turn with nothing changed shows that no further recompute was left waiting by the
    // three setters.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
}

TEST(KeywordWorkspace, PicksFollowTheShownRows)
{
    KeywordWorkspace workspace;
    workspace.setTable(tableOf({rowOf("a", "us", 1), rowOf("b", "us", 2), rowOf("c", "jp", 3)}));
    // Works out what is due without waiting for the event loop, so the rows are shown before they
    // are picked.
    workspace.recomputeNow();
    // The picks are given in another order than the rows are shown, so the check below can tell
    // keeping the picks' order from sorting them again.
    workspace.setPickedRows({"c@jp", "a@us", "b@us"});
    workspace.setPickAnchor(QString("c@jp"));
    QSignalSpy picked(&workspace, &KeywordWorkspace::pickedRowsChanged);
    workspace.setMarket(QString("us"));
    workspace.recomputeNow();
    EXPECT_EQ(workspace.pickedRows(), QStringList({"a@us", "b@us"})); // order kept
    EXPECT_FALSE(workspace.pickAnchor()); // the anchor went with its row
    EXPECT_EQ(picked.count(), 1);
    // The market counts do not follow the chosen market: "jp" still has its 1 while "us" alone is
    // shown, so the chips can tell what the other markets hold.
    EXPECT_EQ(workspace.counts().markets, (std::map<QString, int>{{"us", 2}, {"jp", 1}}));
    workspace.setSearchText("b");
    workspace.recomputeNow();
    EXPECT_EQ(workspace.pickedRows(), QStringList({"b@us"}));
    // Clearing the search brings a@us back into view but not back into the picks. Pruning works
    // one way, so the signal count stays at the two prunings above.
    workspace.setSearchText("");
    workspace.recomputeNow();
    EXPECT_EQ(picked.count(), 2); // unchanged size: not set again
}

// A table shows the groups through pointers into the shown rows and rebinds on the rows'
// signal: the pruned picks must be told after it, or the table repaints freed rows.
TEST(KeywordWorkspace, PrunedPicksAreToldAfterTheNewRows)
{
    KeywordWorkspace workspace;
    workspace.setTable(tableOf({rowOf("chess", "us", 1), rowOf("chess", "jp", 2), rowOf("clock", "us", 3)}));
    workspace.recomputeNow();
    // Both picks are shown now, and the search below hides clock@us, so the same recompute has to
    // change the rows and the picks.
    workspace.setPickedRows({"chess@us", "clock@us"});
    // Both signals write to one list because their order is what matters; a spy for each would
    // give the counts but not which came first.
    QStringList told;
    QObject::connect(&workspace, &KeywordWorkspace::shownRowsChanged, [&] { told << "rows"; });
    QObject::connect(&workspace, &KeywordWorkspace::pickedRowsChanged, [&] { told << "picks"; });
    workspace.setSearchText("ch");
    workspace.recomputeNow();
    EXPECT_EQ(workspace.pickedRows(), QStringList({"chess@us"}));
    EXPECT_EQ(told, QStringList({"rows", "picks"}));
}

TEST(KeywordWorkspace, LeadingTargetMarket)
{
    std::vector<KeywordRow> rows;
    // Adds a target row to the shared list. The workspace sees it only once a table built from the
    // list is set again.
    auto target = [&](const QString &phrase, const QString &market, bool hidden = false) {
        KeywordRow row = rowOf(phrase, market, 1);
        row.verdict = EStance::target;
        row.keyword.muted = hidden;
        rows.push_back(row);
    };
    target("a", "jp");
    target("b", "us");
    target("c", "de"); // not a market of the app: counted, never chosen
    target("d", "de");
    target("e", "us", true); // hidden: not counted
    rows.push_back(rowOf("f", "us", 2)); // not a target
    KeywordWorkspace workspace;
    workspace.setTable(tableOf(rows)); // markets us, jp
    // Read right after setTable, with no recompute and no turn of the event loop, so the answer
    // must not wait for the shown rows. "de" has the most targets, two, but is no market of the
    // app; "us" and "jp" have one each.
    EXPECT_EQ(workspace.leadingTargetMarket(), "us"); // a tie: the first of the app's markets
    target("g", "jp");
    workspace.setTable(tableOf(rows));
    EXPECT_EQ(workspace.leadingTargetMarket(), "jp");
    workspace.setMarket(QString("jp")); // one market shown: nothing
    EXPECT_EQ(workspace.leadingTargetMarket(), std::nullopt);
    workspace.setMarket(std::nullopt);
    workspace.setTable(tableOf({rowOf("h", "us", 1)}));
    EXPECT_EQ(workspace.leadingTargetMarket(), std::nullopt);
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The shown rows' uids in text order, where the test is about which rows, not their order.
template <typename Rows>
QStringList sortedUids(const Rows &rows)
{
    // Sorts a copy, which leaves the rows as they are. The expected lists must be in text order as
    // well, with "chess@jp" before "chess@us".
    QStringList uids = uidsOf(rows);
    uids.sort();
    return uids;
}

TEST(KeywordWorkspace, LoadedKeywordsAreWorkedOutAtOnce)
{
    KeywordWorkspace workspace;
    workspace.setKeywordsLoading(true);
    workspace.setSearchText("ch"); // due at the end of the turn
    // The spies come after the two setters, so the loading signal counted below is the one for the
    // flag going off.
    QSignalSpy shown(&workspace, &KeywordWorkspace::shownRowsChanged);
    QSignalSpy counts(&workspace, &KeywordWorkspace::countsChanged);
    QSignalSpy loading(&workspace, &KeywordWorkspace::keywordsLoadingChanged);
    workspace.applyLoadedKeywords(
        tableOf({rowOf("chess", "us", 1), rowOf("clock", "us", 20), rowOf("chess", "jp", 3)}));
    EXPECT_EQ(shown.count(), 1); // at once, not at the end of the turn
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(loading.count(), 1);
    EXPECT_FALSE(workspace.keywordsLoading());
    EXPECT_EQ(sortedUids(workspace.shownRows()), QStringList({"chess@jp", "chess@us"}));
    // The known phrases come from the whole table: clock is among them although the search hides
    // it.
    EXPECT_EQ(workspace.knownPhrases(), (QSet<QString>{"chess", "clock"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1); // the change made before the load is not worked out again

    workspace.setKeywordsLoading(true);
    workspace.applyLoadedKeywords(tableOf({rowOf("clock", "jp", 2)}));
    EXPECT_EQ(workspace.knownPhrases(), QSet<QString>{"clock"}); // the earlier phrases are gone
    // The search text outlives the load. The new table holds nothing but "clock", which does not
    // match "ch", so no row is shown.
    EXPECT_TRUE(workspace.shownRows().empty());
}

TEST(KeywordWorkspace, AFocusForTheLoadedAppBecomesTheFilter)
{
    const std::vector<KeywordRow> rows{rowOf("chess", "us", 1), rowOf("clock", "us", 20), rowOf("chess", "jp", 3)};
    struct Case
    {
        const char *what;
        QString focusApp;
        bool setWhileLoading;
        QStringList shown;
        bool applied;
    };
    const Case cases[] = {
        {"waiting before the load", "app", true, {"chess@jp", "clock@us"}, true},
        {"set once loaded", "app", false, {"chess@jp", "clock@us"}, true},
        {"another app's focus stays for it", "other", false, {"chess@jp", "chess@us", "clock@us"}, false},
        {"another app's waiting focus too", "other", true, {"chess@jp", "chess@us", "clock@us"}, false},
    };
    for (const Case &c : cases) {
        // Declared before the workspace, which is given its address: locals are destroyed in
        // reverse order, so the holder outlives the workspace.
        KeywordFocusHolder holder;
        KeywordWorkspace workspace;
        workspace.setFocusHolder(&holder);
        QSignalSpy applied(&workspace, &KeywordWorkspace::focusApplied);
        // The first part is compared with the table's app id, the list names rows as
        // phrase|market, and the last part is the text that focusApplied hands to its listeners.
        const KeywordFocus focus{c.focusApp, {"clock|us", "chess|jp"}, "From a notice"};
        if (c.setWhileLoading) {
            workspace.setKeywordsLoading(true);
            holder.focus().set(focus);
            QCoreApplication::processEvents(); // still loading: the focus waits
            EXPECT_EQ(holder.focus().value(), focus) << c.what;
            workspace.applyLoadedKeywords(tableOf(rows));
        } else {
            workspace.applyLoadedKeywords(tableOf(rows));
            // A listener after the workspace still sees the focus of the change.
            std::optional<KeywordFocus> seen;
            QObject::connect(&holder.focus(), &SharedValueBase::changed,
                             [&] { seen = seen ? seen : holder.focus().value(); });
            holder.focus().set(focus);
            EXPECT_EQ(seen, focus) << c.what;
        }
        QCoreApplication::processEvents(); // the holder's change reaches the workspace
        workspace.recomputeNow();
        EXPECT_EQ(sortedUids(workspace.shownRows()), c.shown) << c.what;
        EXPECT_EQ(applied.count(), c.applied ? 1 : 0) << c.what;
        if (c.applied) {
            // The first argument of the first emission is the focus's own text. A focus that was
            // applied is then cleared from the holder so that it takes effect once; one meant for
            // another app stays there untouched.
            EXPECT_EQ(applied.at(0).at(0).toString(), "From a notice") << c.what;
            EXPECT_FALSE(holder.focus().value()) << c.what;
        } else {
            EXPECT_EQ(holder.focus().value(), focus) << c.what;
        }
    }
}

TEST(KeywordWorkspace, NumberColumnsOfTheShownRows)
{
    const std::set<NumberKind> both{NumberKind::volume, NumberKind::difficulty};
    const std::vector<NumberSourceChoice> entries{{both, "ours", false, "B", "Built-in", std::nullopt},
                                                  {both, "astro", false, "A", "Astro", std::nullopt},
                                                  {both, "sheet", true, "S", "Sheet", std::nullopt}};
    // chess has a number from one source and of one kind, and the hidden clock from another
    // source. A column should appear just for a pair of source and kind that some shown row has a
    // value for, here the volume from "astro".
    KeywordRow chess = rowOf("chess", "us", 1);
    chess.numbersBySource["astro"].volume = 40;
    KeywordRow clock = rowOf("clock", "us", 2);
    clock.numbersBySource["sheet"].difficulty = 10;
    clock.keyword.muted = true;

    KeywordWorkspace workspace;
    QSignalSpy columns(&workspace, &KeywordWorkspace::numberColumnsChanged);
    workspace.setNumberColumnContext(entries, NumberLeads(), ShownNumbers());
    workspace.applyLoadedKeywords(tableOf({chess, clock}));
    // The hidden row's source has no column while the row is not shown.
    EXPECT_EQ(workspace.numberColumns(), (std::vector<ExtraNumberColumn>{{"astro", "Astro", "A", NumberKind::volume}}));
    // The load brings one signal although the context was set just before it. Setting the context
    // and taking in the table lead to a single change of the columns.
    EXPECT_EQ(columns.count(), 1);

    KeywordFilters filters = workspace.filters();
    filters.searchText = "ch"; // the same rows' columns: not set again
    workspace.setFilters(filters);
    workspace.recomputeNow();
    // The search was applied, but the columns came out equal to those before, so no signal is sent
    // and a table need not rebuild its header.
    EXPECT_EQ(columns.count(), 1);

    filters.showHidden = true; // the hidden view shows no extra column
    workspace.setFilters(filters);
    workspace.recomputeNow();
    EXPECT_TRUE(workspace.numberColumns().empty());
    EXPECT_EQ(columns.count(), 2);

    filters.showHidden = false;
    workspace.setFilters(filters);
    ShownNumbers picks;
    // Turns off one kind of number for one source. The column then leaves numberColumns() but
    // stays in numberColumnPicks() with false, or there would be no entry left to turn it on
    // again.
    picks["astro"][NumberKind::volume] = false;
    workspace.setNumberColumnContext(entries, NumberLeads(), picks);
    workspace.recomputeNow();
    EXPECT_TRUE(workspace.numberColumns().empty());
    // Hidden, yet still offered with its flag.
    EXPECT_EQ(workspace.numberColumnPicks(),
              (std::vector<NumberColumnPick>{{{"astro", "Astro", "A", NumberKind::volume}, false}}));
    // The list of columns was empty before this step and is empty after it, yet the signal comes.
    // A listener therefore has to read the offered picks again as well.
    EXPECT_EQ(columns.count(), 3);
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// Returns a pointer into the given list, or null when the phrase has no group. It holds only as
// long as that list stays unchanged, so the callers look the group up again after each recompute.
const KeywordGroup *groupOf(const std::vector<KeywordGroup> &groups, const QString &phrase)
{
    for (const KeywordGroup &group : groups)
        if (group.phrase == phrase)
            return &group;
    return nullptr;
}

// What the groups read of their rows: phrase, then each shown row's uid and rank, then each
// market's row that is not hidden.
QStringList groupReading(const std::vector<KeywordGroup> &groups)
{
    QStringList out;
    for (const KeywordGroup &group : groups) {
        out << group.phrase;
        for (const KeywordRow &row : group.rows)
            out << row.keyword.uid + "=" + (row.rank() ? QString::number(*row.rank()) : QString("-"));
        for (const auto &[market, row] : group.byMarket)
            out << market + ":" + row->keyword.uid;
    }
    return out;
}

// The empty list is ruled out first, as its data() may be null and no row can lie in it. Otherwise
// the address must lie from the first element up to, but not including, the end.
bool pointsInto(const KeywordRow *row, const std::vector<KeywordRow> &rows)
{
    return !rows.empty() && row >= rows.data() && row < rows.data() + rows.size();
}

// The row is one of the rows the list points at, itself and not a copy.
bool pointsInto(const KeywordRow *row, const KeywordRowRefs &rows)
{
    return std::any_of(rows.begin(), rows.end(), [row](const KeywordRow &shown) { return &shown == row; });
}

// The groups point at the workspace's rows rather than copies: a table taken in must keep
// the rows the groups read alive until they are made again, and then they read the new rows.
TEST(KeywordWorkspace, GroupsReadTheirRowsAcrossATableChange)
{
    const std::vector<KeywordRow> first = {rowOf("chess", "us", 1), rowOf("chess", "jp", 3), rowOf("clock", "us", 20)};
    // Differs from the first table in its ranks and also in its size, 5 rows against 3. The size
    // is what later tells which of the two tables the workspace is holding.
    std::vector<KeywordRow> second = {rowOf("chess", "us", 7), rowOf("chess", "jp", 2), rowOf("clock", "us", 4),
                                      rowOf("clock", "jp", 9), rowOf("timer", "us", 5)};
    second[1].keyword.muted = true; // hidden: left out of every group
    // Shown in the default order: no volumes, so by phrase, then market.
    const QStringList firstReading = {"chess",       "chess@jp=3", "chess@us=1",  "jp:chess@jp",
                                      "us:chess@us", "clock",      "clock@us=20", "us:clock@us"};
    const QStringList secondReading = {"chess",      "chess@us=7", "us:chess@us", "clock",
                                       "clock@jp=9", "clock@us=4", "jp:clock@jp", "us:clock@us",
                                       "timer",      "timer@us=5", "us:timer@us"};
    struct Case
    {
        const char *what;
        std::function<void(KeywordWorkspace &, KeywordTable)> take;
    };
    const Case cases[] = {
        {"set, recomputed at the end of the turn",
         [](KeywordWorkspace &workspace, KeywordTable table) { workspace.setTable(std::move(table)); }},
        {"loaded, recomputed at once",
         [](KeywordWorkspace &workspace, KeywordTable table) { workspace.applyLoadedKeywords(std::move(table)); }},
    };
    for (const Case &c : cases) {
        KeywordWorkspace workspace;
        workspace.applyLoadedKeywords(tableOf(first));
        ASSERT_EQ(groupReading(workspace.groups()), firstReading) << c.what;
        // Listeners of the loading flag run while the table is taken in, before the regroup.
        workspace.setKeywordsLoading(true);
        QStringList readDuringTheChange;
        QObject::connect(&workspace, &KeywordWorkspace::keywordsLoadingChanged, &workspace,
                         [&] { readDuringTheChange = groupReading(workspace.groups()); });
        c.take(workspace, tableOf(second));
        // Reuse what a freed table would have left, so that reading it shows.
        std::vector<QString> scratch;
        for (int i = 0; i < 2000; ++i)
            scratch.push_back(QString(10 + i % 40, QChar('x')));
        // The listener runs only if the loading flag changes during the take. Where it did not run
        // the list is empty and there is nothing to compare.
        if (!readDuringTheChange.isEmpty())
            EXPECT_EQ(readDuringTheChange, firstReading) << c.what;
        if (workspace.table().rows.size() == first.size()) // not yet regrouped: the old rows
            EXPECT_EQ(groupReading(workspace.groups()), firstReading) << c.what;
        // Serves both ways of taking a table in: it returns at once if the regroup is already done
        // and otherwise turns the event loop until the new reading appears.
        EXPECT_TRUE(QTest::qWaitFor([&] { return groupReading(workspace.groups()) == secondReading; })) << c.what;
        for (const KeywordGroup &group : workspace.groups()) {
            for (const KeywordRow &row : group.rows)
                EXPECT_TRUE(pointsInto(&row, workspace.shownRows())) << c.what << " " << row.keyword.uid.toStdString();
            // The two kinds of reference have different homes: a group's rows are among the shown
            // rows, while byMarket also covers rows that filters leave out and so points into the
            // table itself.
            for (const auto &[market, row] : group.byMarket)
                EXPECT_TRUE(pointsInto(row, workspace.table().rows)) << c.what << " " << market.toStdString();
        }
    }
}

TEST(KeywordWorkspace, HistoryDaysAndThePeriodStart)
{
    KeywordWorkspace workspace;
    workspace.applyLoadedKeywords(
        tableOf({rowOf("chess", "us", 1), rowOf("chess", "jp", 3), rowOf("clock", "us", 20)}));
    QSignalSpy shown(&workspace, &KeywordWorkspace::shownRowsChanged);
    QSignalSpy days(&workspace, &KeywordWorkspace::historyDaysChanged);

    KeywordHistory history;
    // Each uid gets its list of days with the rank on that day. A day without a rank records that
    // the keyword was looked up and not listed.
    history.setPlaces("chess@us", {{"2026-12-20", 9}, {"2026-12-27", 2}});
    history.setPlaces("chess@jp", {{"2026-12-21", 8}});
    history.setPlaces("clock@us", {{"2026-12-28", std::nullopt}}); // not listed then
    history.setPlaces("gone@us", {{"2026-12-01", 1}}); // no row: its day is no day of the rows
    workspace.setHistory(history);
    workspace.setPeriodDays(7);
    EXPECT_EQ(shown.count(), 0);
    // Turns the event loop until the signal comes or the spy gives up. The check before it has
    // made sure that the signal was not sent already, in which case this would wait in vain.
    ASSERT_TRUE(shown.wait());
    EXPECT_EQ(shown.count(), 1); // one recompute for both changes
    EXPECT_EQ(days.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    // The days of all rows, each day once and in rising order. The last comes from a reading
    // without a rank, so an unlisted day counts as a day too.
    EXPECT_EQ(workspace.historyDays(), QStringList({"2026-12-20", "2026-12-21", "2026-12-27", "2026-12-28"}));
    struct Case
    {
        int periodDays;
        std::optional<qint64> chess; // best now 1 against the best at the start
        std::optional<qint64> clock;
    };
    // The start is counted back from the day of the rows' reading, the 30th: 7 days give the 23rd
    // and 2 give the 28th. On the 23rd the latest places so far are 9 from the 20th and 8 from the
    // 21st, so the best is 8 and the change to rank 1 is 7. On the 28th "us" already has 2, so the
    // change is 1.
    const Case cases[] = {
        {7, 8 - 1, 1000000}, // started on 12-23: us 9, jp 8; clock not listed then
        {2, 2 - 1, 1000000}, // started on 12-28: us 2
    };
    for (const Case &c : cases) {
        workspace.setPeriodDays(c.periodDays);
        workspace.recomputeNow();
        // groupOf may return null, so both groups are asserted here before the lines below read
        // through them.
        ASSERT_TRUE(groupOf(workspace.groups(), "chess") && groupOf(workspace.groups(), "clock"));
        EXPECT_EQ(groupOf(workspace.groups(), "chess")->periodChange, c.chess) << c.periodDays;
        EXPECT_EQ(groupOf(workspace.groups(), "clock")->periodChange, c.clock) << c.periodDays;
    }

    workspace.setMarket(QString("jp")); // only the days of the rows in scope
    workspace.recomputeNow();
    EXPECT_EQ(workspace.historyDays(), QStringList({"2026-12-21"}));
    workspace.setHistory(std::nullopt);
    workspace.recomputeNow();
    EXPECT_TRUE(workspace.historyDays().empty());
    // Without a history there is no rank at the start to compare with, so the change is empty and
    // not 0. The market is still "jp", where chess has a row, so the group is there to read.
    EXPECT_FALSE(groupOf(workspace.groups(), "chess")->periodChange);
}

// A sort of the same rows only orders them and their groups anew; a change to the rows,
// the search or the market before it must show the changed rows in their new places, as
// a workspace set up with the outcome at once shows them.
TEST(KeywordWorkspace, ASortAfterAChangeShowsTheChangedRows)
{
    const std::vector<KeywordRow> loaded = {rowOf("chess", "us", 1), rowOf("chess", "jp", 8), rowOf("clock", "us", 5),
                                            rowOf("timer", "us", 9), rowOf("timer", "jp", 2)};
    KeywordSort byRank;
    // favoritesFirst keeps its default here, which puts favorites in front. That is why the case
    // with a marked favorite expects chess@us first although it has the smallest rank.
    byRank.sortKey = KeywordColumn::rank;
    byRank.sortAscending = true;
    KeywordSort byRankDown = byRank;
    byRankDown.sortAscending = false;
    struct Case
    {
        const char *what;
        std::function<void(KeywordWorkspace &)> change;
        QStringList shown; // by rank, largest first
    };
    const Case cases[] = {
        {"no change", [](KeywordWorkspace &) {}, {"timer@us", "chess@jp", "clock@us", "timer@jp", "chess@us"}},
        {"a rank edited",
         [&](KeywordWorkspace &workspace) {
             // Edits a copy of the loaded rows, since the shared list has to stay as it was for
             // the other cases and for the second workspace.
             std::vector<KeywordRow> edited = loaded;
             edited[2].editSearch().rank = 30;
             workspace.setTable(tableOf(edited));
         },
         {"clock@us", "timer@us", "chess@jp", "timer@jp", "chess@us"}},
        {"a favorite marked",
         [&](KeywordWorkspace &workspace) {
             std::vector<KeywordRow> edited = loaded;
             // One of chess's two rows becomes a favorite. In the list of rows that row alone
             // moves to the front, and chess@jp stays in its place by rank.
             edited[0].keyword.favorite = true;
             workspace.setTable(tableOf(edited));
         },
         {"chess@us", "timer@us", "chess@jp", "clock@us", "timer@jp"}},
        {"a row hidden",
         [&](KeywordWorkspace &workspace) {
             std::vector<KeywordRow> edited = loaded;
             edited[3].keyword.muted = true;
             workspace.setTable(tableOf(edited));
         },
         {"chess@jp", "clock@us", "timer@jp", "chess@us"}},
        {"searched",
         [](KeywordWorkspace &workspace) { workspace.setSearchText("c"); },
         {"chess@jp", "clock@us", "chess@us"}},
        {"another market",
         [](KeywordWorkspace &workspace) { workspace.setMarket(QString("jp")); },
         {"chess@jp", "timer@jp"}},
    };
    for (const Case &c : cases) {
        KeywordWorkspace workspace;
        workspace.setSort(byRank);
        workspace.applyLoadedKeywords(tableOf(loaded));
        c.change(workspace);
        // The change is worked out first and on its own, so the recompute after the next line has
        // nothing but a new sort to deal with. Joining the two would no longer test the case of a
        // sort alone.
        workspace.recomputeNow();
        workspace.setSort(byRankDown);
        workspace.recomputeNow();

        KeywordWorkspace fresh;
        fresh.setSort(byRankDown);
        fresh.applyLoadedKeywords(tableOf(loaded));
        // The change comes after the load here as well, because some of the changes set a whole
        // table and a later load would replace it.
        c.change(fresh);
        fresh.recomputeNow();

        // The written list fixes the right answer; the comparison with the second workspace below
        // adds the groups and what they sum up. Without the list, both workspaces could be wrong
        // in the same way.
        EXPECT_EQ(uidsOf(workspace.shownRows()), c.shown) << c.what;
        EXPECT_EQ(uidsOf(workspace.shownRows()), uidsOf(fresh.shownRows())) << c.what;
        EXPECT_EQ(groupReading(workspace.groups()), groupReading(fresh.groups())) << c.what;
        ASSERT_EQ(workspace.groups().size(), fresh.groups().size()) << c.what;
        for (size_t g = 0; g < workspace.groups().size(); ++g) {
            const KeywordGroup &group = workspace.groups()[g];
            EXPECT_EQ(group.favorites, fresh.groups()[g].favorites) << c.what << " " << g;
            EXPECT_EQ(group.range, fresh.groups()[g].range) << c.what << " " << g;
            // Equal text is not enough: a group could still refer to rows from before the sort, so
            // the addresses are checked too.
            for (const KeywordRow &row : group.rows)
                EXPECT_TRUE(pointsInto(&row, workspace.shownRows())) << c.what << " " << row.keyword.uid.toStdString();
        }
    }
}

// A table taken in over several turns ends as the one-turn apply leaves it; until its last
// turn the rows shown before stay, and a change made between the turns holds.
TEST(KeywordWorkspace, ATableTakenInSlicesEndsAsInOneTurn)
{
    std::vector<KeywordRow> loaded = {rowOf("chess", "us", 1), rowOf("chess", "jp", 8), rowOf("clock", "us", 5),
                                      rowOf("timer", "us", 9), rowOf("timer", "jp", 2), rowOf("alarm", "jp", 4)};
    loaded[2].keyword.favorite = true;
    loaded[3].keyword.muted = true;
    KeywordSort byRank;
    byRank.sortKey = KeywordColumn::rank;
    byRank.sortAscending = true;
    struct Case
    {
        const char *what;
        std::function<void(KeywordWorkspace &)> before; // the state the table comes into
        // An empty function means that nothing happens between the slices; it is tested before
        // each call, as calling an empty std::function throws.
        std::function<void(KeywordWorkspace &)> during; // between the slices; none for nothing
    };
    const Case cases[] = {
        {"as it comes", [](KeywordWorkspace &) {}, {}},
        {"one market", [](KeywordWorkspace &workspace) { workspace.setMarket(QString("jp")); }, {}},
        {"searched and sorted",
         [&](KeywordWorkspace &workspace) {
             workspace.setSearchText("c");
             workspace.setSort(byRank);
         },
         {}},
        {"hidden ones shown",
         [](KeywordWorkspace &workspace) {
             KeywordFilters filters;
             filters.showHidden = true;
             workspace.setFilters(filters);
         },
         {}},
        {"a search typed meanwhile", [](KeywordWorkspace &) {},
         [](KeywordWorkspace &workspace) { workspace.setSearchText("ti"); }},
        {"the market changed meanwhile", [&](KeywordWorkspace &workspace) { workspace.setSort(byRank); },
         [](KeywordWorkspace &workspace) { workspace.setMarket(QString("us")); }},
    };
    KeywordTable earlier = tableOf({rowOf("earlier", "us", 3), rowOf("earlier", "jp", 6)});
    // With one of the earlier rows hidden, the case that shows hidden rows also starts with a row
    // in view, which has to stay until the new table is complete.
    earlier.rows[1].keyword.muted = true;
    for (const Case &c : cases) {
        KeywordWorkspace sliced;
        c.before(sliced);
        sliced.applyLoadedKeywords(earlier);
        sliced.setKeywordsLoading(true);
        const QStringList shownBefore = uidsOf(sliced.shownRows());
        QSignalSpy shownChanges(&sliced, &KeywordWorkspace::shownRowsChanged);
        // The table is handed over as shared and read-only, so it stays alive and unchanged across
        // the turns. The call returns before the work is done, and the checks below show that the
        // rows, the table and the loading flag are still the old ones by then.
        QCoro::Task<void> applying =
            sliced.applyLoadedKeywordsInSlices(std::make_shared<const KeywordTable>(tableOf(loaded)));
        EXPECT_EQ(uidsOf(sliced.shownRows()), shownBefore) << c.what;
        EXPECT_EQ(uidsOf(sliced.table().rows), uidsOf(earlier.rows)) << c.what;
        EXPECT_TRUE(sliced.keywordsLoading()) << c.what;
        EXPECT_EQ(shownChanges.count(), 0) << c.what;
        if (c.during) {
            QCoreApplication::processEvents(); // the first slice's turn is over
            c.during(sliced);
        }
        // The task is moved in because it has a single owner. The new table's effects are checked
        // after this line, once the task has run to its end.
        test::awaitTask(std::move(applying));
        // A change made between the slices may still be due when the task ends; this settles it
        // before the comparison.
        sliced.recomputeNow();

        KeywordWorkspace once;
        c.before(once);
        once.applyLoadedKeywords(tableOf(loaded));
        // The same change comes after the load here, so the comparison says that it makes no
        // difference whether it falls within or after the taking in.
        if (c.during)
            c.during(once);
        once.recomputeNow();

        EXPECT_FALSE(sliced.keywordsLoading()) << c.what;
        // At least one, not exactly one: a change made between the slices may bring a recompute of
        // its own.
        EXPECT_GE(shownChanges.count(), 1) << c.what;
        EXPECT_EQ(uidsOf(sliced.shownRows()), uidsOf(once.shownRows())) << c.what;
        EXPECT_EQ(groupReading(sliced.groups()), groupReading(once.groups())) << c.what;
        EXPECT_EQ(sliced.counts(), once.counts()) << c.what;
        EXPECT_EQ(sliced.knownPhrases(), once.knownPhrases()) << c.what;
        EXPECT_EQ(uidsOf(sliced.table().rows), uidsOf(loaded)) << c.what;
        // Checked once everything has settled: the slices must leave no group referring to rows of
        // the earlier table or of an unfinished stage.
        for (const KeywordGroup &group : sliced.groups())
            for (const KeywordRow &row : group.rows)
                EXPECT_TRUE(pointsInto(&row, sliced.shownRows())) << c.what << " " << row.keyword.uid.toStdString();
    }
}

// What a group sums up besides its rows' order, for comparing two workspaces' groups.
QStringList groupSums(const std::vector<KeywordGroup> &groups)
{
    // Takes optional numbers of any type and writes a missing one as "-", so that no value and 0
    // stay apart in the compared text.
    const auto number = [](const auto &value) { return value ? QString::number(*value) : QString("-"); };
    QStringList out;
    for (const KeywordGroup &group : groups) {
        QStringList ranges;
        // The range carries the column it was summed for, and both go into the text. A range left
        // over from the previous sort column would show as a difference even if its numbers were
        // the same.
        if (group.range) {
            const auto &[column, range] = *group.range;
            ranges << enumName(column) + QString(":%1..%2").arg(range.second).arg(range.first);
        }
        out << group.phrase + " change " + number(group.change) + " period " + number(group.periodChange) + " rival " +
                number(group.rivalRank) + " favorites " + QString::number(group.favorites) + " verdict " +
                (group.bestVerdict ? enumName(*group.bestVerdict) : QString("-")) + " brand " +
                QString::number(group.brand) + " " + ranges.join(',');
    }
    return out;
}

// A sort of the rows already shown reorders them and sums up only what hangs on the sort:
// after every step of a walk over the columns, directions, a rival and a period's start,
// the shown rows and the groups are those of a workspace that sorted once.
TEST(KeywordWorkspace, EverySortOfTheShownRowsMatchesASortFromScratch)
{
    std::vector<KeywordRow> loaded;
    const QStringList markets{"us", "jp", "de"};
    // The phrase repeats every 5 rows and the market every 3, so the pair would first repeat after
    // 15. With 12 rows every uid is unique, while each phrase still has two or three rows.
    for (int i = 0; i < 12; ++i) {
        KeywordRow row = rowOf(QString("phrase %1").arg(i % 5), markets[i % 3],
                               i % 4 == 0 ? std::nullopt : std::optional<int>(1 + (i * 7) % 11));
        row.editSearch().dayBefore = "2026-12-29";
        row.editSearch().rankBefore = i % 3 == 0 ? std::nullopt : std::optional<int>(1 + (i * 5) % 9);
        // The rows without a volume are 1, 6 and 11, which are all the rows of "phrase 1". That
        // group has no volume at all and has to be placed as an empty value.
        row.builtIn.volume = i % 5 == 1 ? std::nullopt : std::optional<int>(10 + (i * 13) % 70);
        row.builtIn.difficulty = 20 + (i * 11) % 60;
        row.verdict = EStance(i % 4);
        row.keyword.favorite = i == 7;
        row.keyword.brand = i == 3;
        row.editSearch().ranking = {"x", "y"};
        // Odd rows list the rival, either first or second; even rows do not list it. The groups
        // therefore differ in their rival rank, and some rows have none to give.
        if (i % 2)
            row.editSearch().ranking.insert(i % 3 ? 0 : 1, "rival");
        loaded.push_back(row);
    }
    KeywordHistory history;
    history.days = {"2026-12-20", "2026-12-26"};
    for (int i = 0; i < 12; ++i) {
        // Row i stands at i + 3 on the first day, except that rows 2 and 7 are recorded as not
        // listed. On the second day it stands at 12 - i, from 12 down to 1, and the "jp" rows get
        // no entry, so their latest place is from the first day.
        history.setPlace(loaded[size_t(i)].keyword.uid, u"2026-12-20",
                         i % 5 == 2 ? std::nullopt : std::optional<int>(i + 3));
        if (i % 3 != 1)
            history.setPlace(loaded[size_t(i)].keyword.uid, u"2026-12-26", 12 - i);
    }
    struct Step
    {
        const char *what;
        std::function<void(KeywordWorkspace &)> change;
    };
    // The steps build on each other. Choosing the current column again turns its direction round,
    // as the second step by rank does, and the steps that edit a sort start from the workspace's
    // current one, so leaving out or moving a step changes the later ones.
    const Step steps[] = {
        {"by rank", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::rank); }},
        {"by rank, flipped", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::rank); }},
        {"by keyword", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::keyword); }},
        {"by keyword, flipped", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::keyword); }},
        {"by market", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::market); }},
        {"by move", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::change); }},
        {"by verdict", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::verdict); }},
        {"by difficulty", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::difficulty); }},
        {"a rival chosen",
         [](KeywordWorkspace &w) {
             // Starts from the current sort so that the favorites setting stays as it was; the
             // column and the rival have to be set together, as this column needs a rival to read
             // ranks of.
             KeywordSort sort = w.sort();
             sort.sortKey = KeywordColumn::rival;
             sort.sortRivalId = "rival";
             w.setSort(sort);
         }},
        {"by volume with the rival", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::volume); }},
        {"the history read", [&](KeywordWorkspace &w) { w.setHistory(history); }},
        {"by period", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::period); }},
        {"another period", [](KeywordWorkspace &w) { w.setPeriodDays(30); }},
        {"by period, flipped", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::period); }},
        {"the rival dropped",
         [](KeywordWorkspace &w) {
             // The sort key is the period by now, not the rival, so the key stays valid without a
             // rival and what changes is the rival rank that the groups carry.
             KeywordSort sort = w.sort();
             sort.sortRivalId.reset();
             w.setSort(sort);
         }},
        {"favorites not first",
         [](KeywordWorkspace &w) {
             KeywordSort sort = w.sort();
             sort.favoritesFirst = false;
             w.setSort(sort);
         }},
        {"by market, flipped", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::market); }},
        {"by market again", [](KeywordWorkspace &w) { w.setKeywordSort(KeywordColumn::market); }},
    };
    // This workspace lives through the whole walk and recomputes after every step, so anything a
    // sort fails to refresh is carried along and shows up in a later comparison.
    KeywordWorkspace sorted;
    sorted.applyLoadedKeywords(tableOf(loaded));
    // Pointers into the array of steps, which stays in place for the whole test.
    std::vector<const Step *> done;
    for (const Step &step : steps) {
        step.change(sorted);
        sorted.recomputeNow();
        done.push_back(&step);

        KeywordWorkspace fresh;
        // All the steps so far are replayed, not just the last, since a direction or a rival comes
        // from the earlier ones. They run before the load, so the rows and groups are worked out
        // from the table with the final settings.
        for (const Step *before : done)
            before->change(fresh);
        fresh.applyLoadedKeywords(tableOf(loaded));

        // If the replay ended on another sort key the comparisons below would say nothing, so the
        // test stops here in that case.
        ASSERT_EQ(fresh.sort().sortKey, sorted.sort().sortKey) << step.what;
        EXPECT_EQ(uidsOf(sorted.shownRows()), uidsOf(fresh.shownRows())) << step.what;
        EXPECT_EQ(groupReading(sorted.groups()), groupReading(fresh.groups())) << step.what;
        EXPECT_EQ(groupSums(sorted.groups()), groupSums(fresh.groups())) << step.what;
    }
}

} // namespace
} // namespace quorvel
