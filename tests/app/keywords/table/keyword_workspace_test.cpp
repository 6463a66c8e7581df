#include "app/keywords/table/keyword_workspace.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

KeywordRow rowOf(const QString &phrase, const QString &market, std::optional<int> rank, bool searched = true)
{
    KeywordRow row;
    row.keyword.uid = phrase + "@" + market;
    row.keyword.phrase = phrase;
    row.keyword.marketCode = market;
    row.keyword.proof = "unchecked";
    if (searched)
        row.day = "2026-12-30";
    row.rank = rank;
    return row;
}

QStringList uidsOf(const std::vector<KeywordRow> &rows)
{
    QStringList out;
    for (const KeywordRow &row : rows)
        out << row.keyword.uid;
    return out;
}

TEST(KeywordFilters, EachFilterAtItsEdges)
{
    KeywordRow ten = rowOf("ten", "us", 10);
    KeywordRow eleven = rowOf("eleven", "us", 11);
    KeywordRow never = rowOf("never", "us", std::nullopt, false);
    KeywordRow unlisted = rowOf("unlisted", "us", std::nullopt);
    ten.builtIn.volume = 0;
    ten.builtIn.difficulty = 100;
    eleven.keyword.brand = true;
    eleven.keyword.favorite = true;
    eleven.keyword.proof = "confirmed";
    eleven.verdict = EStance::push;
    eleven.dayBefore = "2026-12-29";
    eleven.rankBefore = 30;
    unlisted.keyword.meaning = "Échecs horloge";
    const std::vector<KeywordRow> rows{ten, eleven, never, unlisted};
    struct Case
    {
        const char *what;
        KeywordFilters filters;
        QStringList kept;
    };
    auto with = [](auto change) {
        KeywordFilters filters;
        change(filters);
        return filters;
    };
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
             f.focus = KeywordFocus{"x", {"never|us"}};
         }),
         {"never@us"}},
        {"text in the phrase", with([](auto &f) { f.searchText = "  ELEV "; }), {"eleven@us"}},
        {"text in the meaning", with([](auto &f) { f.searchText = "échecs"; }), {"unlisted@us"}},
    };
    KeywordSort sort;
    sort.sortKey = KeywordColumn::keyword;
    sort.sortAscending = true;
    sort.favoritesFirst = false;
    for (const Case &c : cases) {
        QStringList expected = c.kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(uidsOf(computeShownRows(c.filters, sort, rows)), expected) << c.what;
    }
}

TEST(KeywordFilters, TheHiddenViewOnlySearches)
{
    std::vector<KeywordRow> rows{rowOf("b", "us", 1), rowOf("a", "us", 50), rowOf("a", "jp", 2), rowOf("c", "us", 3)};
    for (KeywordRow &row : rows)
        row.keyword.muted = row.keyword.phrase != "c";
    KeywordFilters filters;
    filters.showHidden = true;
    filters.rank = ERankFilter::top; // does not apply here
    EXPECT_EQ(uidsOf(computeShownRows(filters, KeywordSort(), rows)), QStringList({"a@jp", "a@us", "b@us"}));
    filters.searchText = "a";
    EXPECT_EQ(uidsOf(computeShownRows(filters, KeywordSort(), rows)), QStringList({"a@jp", "a@us"}));
}

TEST(KeywordFilters, CountsOfTheChips)
{
    std::vector<KeywordRow> rows{rowOf("a", "us", 3), rowOf("b", "us", 20), rowOf("c", "jp", 1), rowOf("d", "us", 1)};
    rows[0].dayBefore = "d";
    rows[0].rankBefore = 12; // entered the top: up and enteredTop
    rows[1].dayBefore = "d";
    rows[1].rankBefore = 15; // down
    rows[1].keyword.brand = true;
    rows[2].keyword.favorite = true;
    rows[3].keyword.muted = true;
    const RowCounts counts = countKeywordRows(rows, {"us", "jp", "de"}, rows);
    EXPECT_EQ(counts.markets, (std::map<QString, int>{{"us", 2}, {"jp", 1}, {"de", 0}}));
    EXPECT_EQ(counts.changes,
              (std::map<EChangeFilter, int>{
                  {EChangeFilter::up, 1}, {EChangeFilter::down, 1}, {EChangeFilter::enteredTop, 1}}));
    EXPECT_EQ(counts.brand, 1);
    EXPECT_EQ(counts.favorites, 1);
    EXPECT_EQ(counts.hidden, 1);
    EXPECT_EQ(counts.visible, 3);
    EXPECT_EQ(counts.verdicts.at(EStance::unchecked), 3);
}

TEST(KeywordGroups, OrderTiesPeriodsAndFavorites)
{
    std::vector<KeywordRow> rows{rowOf("beta", "us", 5), rowOf("alpha", "us", 5), rowOf("alpha", "jp", 8),
                                 rowOf("gamma", "us", std::nullopt), rowOf("delta", "us", 2)};
    KeywordSort sort;
    sort.favoritesFirst = false;
    sort.sortKey = KeywordColumn::rank;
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
    sort.periodBaseRanks = {{"gamma@us", 3}, {"delta@us", std::nullopt}, {"beta@us", 9}};
    const auto groups = groupKeywordRows(sort, rows, rows);
    QStringList byPeriod;
    for (const KeywordGroup &group : groups)
        byPeriod << group.phrase + "=" + (group.periodChange ? QString::number(*group.periodChange) : "-");
    EXPECT_EQ(byPeriod, QStringList({"delta=1000000", "beta=4", "gamma=-1000000", "alpha=-"}));
    // Favorites first keeps each part's order.
    rows[3].keyword.favorite = true;
    sort.favoritesFirst = true;
    sort.sortKey = KeywordColumn::keyword;
    sort.sortAscending = true;
    EXPECT_EQ(phrases(rows), QStringList({"gamma", "alpha", "beta", "delta"}));
    const auto alpha = groupKeywordRows(sort, {rows[1]}, rows);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0].rows.size(), 1u);
    EXPECT_EQ(alpha[0].byMarket.size(), 2u); // every market's row, not only the shown one
}

// The market key orders by how many markets a phrase is shown in, the change by the move of
// the best ranks; favorites lead both ways, ties fall to the phrase.
TEST(KeywordGroups, MarketCountsAndChangesBothWaysWithFavoritesFirst)
{
    std::vector<KeywordRow> rows{rowOf("alpha", "us", 4), rowOf("alpha", "jp", 9), rowOf("alpha", "de", 1),
                                 rowOf("beta", "us", 3),  rowOf("beta", "jp", 7),  rowOf("gamma", "us", 6),
                                 rowOf("delta", "us", 2), rowOf("delta", "jp", 5)};
    const struct
    {
        const char *phrase;
        std::optional<int> before;
    } earlier[] = {{"alpha", 3}, {"beta", 8}, {"gamma", 6}, {"delta", std::nullopt}};
    for (KeywordRow &row : rows)
        for (const auto &e : earlier)
            if (row.keyword.phrase == e.phrase) {
                row.dayBefore = "2026-12-29";
                row.rankBefore = e.before;
            }
    // alpha 1 -> best before 3: +2; beta 3 <- 8: +5; gamma 0; delta entered: +1,000,000.
    const struct
    {
        KeywordColumn key;
        bool ascending;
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
        EXPECT_EQ(phrases, c.phrases) << enumName(c.key).toStdString() << " " << c.ascending << " " << c.favoriteDelta;
    }
}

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
    QCoreApplication::processEvents();
    ASSERT_EQ(workspace.shownRows().size(), 3u);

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
    EXPECT_EQ(uidsOf(workspace.shownRows()), QStringList({"chess@us", "chess@jp"}));
    ASSERT_EQ(workspace.groups().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
}

TEST(KeywordWorkspace, PicksFollowTheShownRows)
{
    KeywordWorkspace workspace;
    workspace.setTable(tableOf({rowOf("a", "us", 1), rowOf("b", "us", 2), rowOf("c", "jp", 3)}));
    workspace.recomputeNow();
    workspace.setPickedRows({"c@jp", "a@us", "b@us"});
    workspace.setPickAnchor(QString("c@jp"));
    QSignalSpy picked(&workspace, &KeywordWorkspace::pickedRowsChanged);
    workspace.setMarket(QString("us"));
    workspace.recomputeNow();
    EXPECT_EQ(workspace.pickedRows(), QStringList({"a@us", "b@us"})); // order kept
    EXPECT_FALSE(workspace.pickAnchor()); // the anchor went with its row
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(workspace.counts().markets, (std::map<QString, int>{{"us", 2}, {"jp", 1}}));
    workspace.setSearchText("b");
    workspace.recomputeNow();
    EXPECT_EQ(workspace.pickedRows(), QStringList({"b@us"}));
    workspace.setSearchText("");
    workspace.recomputeNow();
    EXPECT_EQ(picked.count(), 2); // unchanged size: not set again
}

TEST(KeywordWorkspace, LeadingTargetMarket)
{
    std::vector<KeywordRow> rows;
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
