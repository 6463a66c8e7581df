// The moves between the tabs of an open app's page and the views of its keywords tab, on a
// workspace over real rows of a real file: what each move sets, and what it leaves alone
// when the app does not offer the tab.
#include "app/keywords/workspace/workspace_tab_switches.h"

#include "tests/app/keywords/workspace/workspace_world.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using View = EKeywordView;

// Two rules meet in this table: an idea lacks history and competitors, and a RuStore app lacks
// markets. A RuStore idea therefore loses all three and keeps list, topApps and map. An app of
// one's own and a competitor are offered the same views.
TEST(KeywordViews, OfferedByKindAndStore)
{
    struct Case
    {
        const char *name;
        EAppKind kind;
        EStore store;
        QList<View> views;
    };
    const Case cases[] = {
        {"App Store app",
         EAppKind::mine,
         EStore::appStore,
         {View::list, View::topApps, View::history, View::map, View::markets, View::competitors}},
        {"Google Play competitor",
         EAppKind::competitor,
         EStore::googlePlay,
         {View::list, View::topApps, View::history, View::map, View::markets, View::competitors}},
        {"RuStore app",
         EAppKind::mine,
         EStore::ruStore,
         {View::list, View::topApps, View::history, View::map, View::competitors}},
        {"App Store idea", EAppKind::idea, EStore::appStore, {View::list, View::topApps, View::map, View::markets}},
        {"RuStore idea", EAppKind::idea, EStore::ruStore, {View::list, View::topApps, View::map}},
    };
    for (const Case &c : cases) {
        // Only the kind and the store are set, as these are what the expected lists differ by.
        TrackedApp app;
        app.kind = c.kind;
        app.store = c.store;
        EXPECT_EQ(keywordViewsFor(app), c.views) << c.name;
    }
}

// An App Store app in us and de: chess and clock in us, schach in de.
struct TwoMarkets
{
    // The page opens last, after its three rows are stored, so loadedKeywords covers both markets
    // from the start.
    TwoMarkets()
    {
        app = w.addApp("app", {"us", "de"});
        w.track("app", "us", {"chess", "clock"});
        w.track("app", "de", {"schach"});
        controller = w.open(app);
    }
    // Every filter away from its neutral value, the search text, a view and a tab.
    void clutter()
    {
        // Starts from default filters and replaces the page's whole set, so a caller gets the same
        // clutter whatever was set before.
        WorkspaceController &c = *controller;
        KeywordFilters filters;
        filters.verdicts = {EStance::push};
        filters.change = EChangeFilter::up;
        filters.brand = EBrandFilter::only;
        filters.favorite = EFavoriteFilter::only;
        filters.proof = EProofFilter::confirmed;
        filters.rank = ERankFilter::upTo;
        filters.upToRank = 12;
        filters.minVolume = 33;
        filters.maxDifficulty = 40;
        filters.showHidden = true;
        filters.focus = KeywordFocus{"app", {"chess|us"}, "earlier", EKeywordFocus::notice};
        filters.searchText = "ch";
        c.keywords().setFilters(filters);
        // Set directly, because selectKeywordView() turns showHidden off and would undo part of
        // the clutter just made.
        c.keywordView.set(View::map);
        // None of the moves tested below leads to the listing tab, so a page still on it has not
        // switched tabs.
        c.selectTab(EWorkspaceTab::listing);
    }
    // Declared before the controller, so that it is destroyed after it and the container outlives
    // this pointer.
    WorkspaceWorld w;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> controller;
};

TEST(KeywordViews, ChoosingAViewLeavesTheHiddenKeywordsAndKeepsTheRest)
{
    TwoMarkets t;
    WorkspaceController &c = *t.controller;
    t.clutter();
    c.keywords().setPickedRows({"app:chess:us"});
    const KeywordFilters before = c.keywords().filters();
    // The steps go from the map to competitors, then to the list, then to the list again: choosing
    // the view that already shows must leave everything else alone too.
    for (View view : {View::competitors, View::list, View::list}) {
        c.selectKeywordView(view);
        EXPECT_EQ(c.keywordView.value(), view);
        // Built from the filters as they were before the first step, with one field changed. Any
        // other field that a step touches makes the whole comparison fail, for instance a focus
        // dropped or minVolume moved from 33.
        KeywordFilters expected = before;
        expected.showHidden = false;
        EXPECT_EQ(c.keywords().filters(), expected) << enumName(view).toStdString();
        EXPECT_EQ(c.keywords().pickedRows(), QStringList{"app:chess:us"});
        EXPECT_EQ(c.tab.value(), EWorkspaceTab::listing); // a view is no tab switch
    }
}

// An idea has no history and no competitors view: asked for one, or turned into an idea
// while one shows, it shows its list.
TEST(KeywordViews, AViewTheAppDoesNotOfferIsItsList)
{
    // The world's app is an idea from the start here; the second half of the test turns a normal
    // app into one while it is open.
    WorkspaceWorld w;
    const TrackedApp idea = w.addApp("idea", {"us"}, EAppKind::idea);
    w.track("idea", "us", {"chess"});
    auto controller = w.open(idea);
    WorkspaceController &c = *controller;
    // Pairs of the view asked for and the view that shows. Competitors comes right after map, and
    // history right after topApps, so landing on the list is a real move and not the view left
    // over from the pair before.
    const std::pair<View, View> asked[] = {
        {View::map, View::map},      {View::competitors, View::list}, {View::topApps, View::topApps},
        {View::history, View::list}, {View::markets, View::markets},
    };
    for (const auto &[view, shown] : asked) {
        c.selectKeywordView(view);
        EXPECT_EQ(c.keywordView.value(), shown) << enumName(view).toStdString();
    }
    // The map is put back first, so that the list below can only come from the call.
    // openRivalsInKeywords() asks for the competitors view, which an idea lacks; the keywords tab
    // opens all the same and shows the list.
    c.selectKeywordView(View::map);
    openRivalsInKeywords(c);
    EXPECT_EQ(c.keywordView.value(), View::list);
    EXPECT_EQ(c.tab.value(), EWorkspaceTab::keywords);

    // An app on its history becomes an idea: the list; the map stays a map.
    TwoMarkets t;
    t.controller->selectKeywordView(View::history);
    // A copy of the open app in which only the kind changes, so the fallback cannot come from
    // another field.
    TrackedApp changed = *t.controller->openApp.value();
    changed.kind = EAppKind::idea;
    t.controller->applyAppChange(changed);
    EXPECT_EQ(t.controller->keywordView.value(), View::list);
    t.controller->selectKeywordView(View::map);
    t.controller->applyAppChange(changed);
    EXPECT_EQ(t.controller->keywordView.value(), View::map);
}

// A case runs one move on a fresh, cluttered page and then checks the tab, the markets, the chart,
// the view and the filters, including the ones the move must not touch. The charts moves run
// twice, with the tab offered and without it.
TEST(WorkspaceTabSwitches, EachMoveSetsWhatItNamesAndOnlyThat)
{
    struct Expected
    {
        EWorkspaceTab tab;
        bool allMarkets;
        // Empty when the move must not ask for a chart.
        std::optional<QString> chartToShow;
        std::optional<View> view; // none: left as it was (map)
        // When false, the filters must equal the cluttered ones field for field.
        bool filtersCleared;
    };
    struct Case
    {
        const char *name;
        // Set on the page through chartsState before the move, as that decides whether the charts
        // tab exists.
        bool chartsOffered;
        std::function<void(WorkspaceController &)> move;
        Expected expected;
    };
    // Two of the moves below hold this string by reference and read it only when the loop runs
    // them, so it has to live as long as the table.
    const QString chart = "us|6014|free";
    const Case cases[] = {
        {"charts tab, offered",
         true,
         [](WorkspaceController &c) { showChartsTabIfOffered(c); },
         {EWorkspaceTab::charts, true, std::nullopt, std::nullopt, false}},
        {"charts tab, not offered",
         false,
         [](WorkspaceController &c) { showChartsTabIfOffered(c); },
         {EWorkspaceTab::listing, true, std::nullopt, std::nullopt, false}},
        {"a chart, offered",
         true,
         [&](WorkspaceController &c) { openChartInChartsTab(c, chart); },
         {EWorkspaceTab::charts, true, chart, std::nullopt, false}},
        {"a chart, not offered: neither the chart nor the tab",
         false,
         [&](WorkspaceController &c) { openChartInChartsTab(c, chart); },
         {EWorkspaceTab::listing, true, std::nullopt, std::nullopt, false}},
        {"rivals in charts, offered",
         true,
         [](WorkspaceController &c) { openRivalsInCharts(c); },
         {EWorkspaceTab::charts, false, std::nullopt, std::nullopt, false}},
        {"rivals in charts, not offered: the all-markets view goes all the same",
         false,
         [](WorkspaceController &c) { openRivalsInCharts(c); },
         {EWorkspaceTab::listing, false, std::nullopt, std::nullopt, false}},
        {"rivals in keywords",
         false,
         [](WorkspaceController &c) { openRivalsInKeywords(c); },
         {EWorkspaceTab::keywords, false, std::nullopt, View::competitors, true}},
        {"keywords with filters",
         false,
         [](WorkspaceController &c) { openKeywordsWithFilters(c); },
         {EWorkspaceTab::keywords, true, std::nullopt, View::list, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwoMarkets t;
        WorkspaceController &w = *t.controller;
        // The check after this line keeps a case from passing for the wrong reason, such as a move
        // that stays put because the page had no charts tab when it should have had one.
        w.chartsState.set(c.chartsOffered ? EChartsState::read : EChartsState::none);
        ASSERT_EQ(w.hasChartsTab(), c.chartsOffered);
        // The page opens with us selected, so de is chosen to tell a kept market from the initial
        // one. Choosing it ends the all-markets view, which is why that view is turned on again
        // before the move.
        w.selectMarket("de");
        w.showAllMarkets();
        t.clutter();
        // Taken after the clutter, so it is what a move that clears nothing must leave behind.
        const KeywordFilters before = w.keywords().filters();

        c.move(w);
        EXPECT_EQ(w.tab.value(), c.expected.tab);
        EXPECT_EQ(w.allMarkets.value(), c.expected.allMarkets);
        EXPECT_EQ(w.marketCode.value(), "de"); // the selected market stays selected
        EXPECT_EQ(w.chartToShow.value(), c.expected.chartToShow);
        // Without an expected view the page must still show the map that the clutter set.
        EXPECT_EQ(w.keywordView.value(), c.expected.view.value_or(View::map));
        // Default filters are the neutral ones. Comparing the whole value checks that what the
        // clutter set has gone back, from the verdicts to the focus; only the two fields set next
        // are carried over.
        KeywordFilters cleared;
        cleared.upToRank = 12; // the bound keeps its value
        cleared.searchText = "ch"; // the search is no filter to clear
        EXPECT_EQ(w.keywords().filters(), c.expected.filtersCleared ? cleared : before);
    }
}

// Covers the optional arguments of openKeywordsWithFilters(), then a jump to a row outside the
// selected market.
TEST(WorkspaceTabSwitches, KeywordsWithVerdictsAndARowOfAnotherMarket)
{
    TwoMarkets t;
    WorkspaceController &c = *t.controller;
    t.clutter();
    // The given verdicts replace the push that the clutter set, the other filters are cleared as
    // in a call without arguments, and topApps takes the place of the list.
    openKeywordsWithFilters(c, {EStance::hold, EStance::target}, View::topApps);
    // Compared as a vector, so the verdicts must also keep the order in which they were given.
    EXPECT_EQ(c.keywords().filters().verdicts, (std::vector<EStance>{EStance::hold, EStance::target}));
    EXPECT_EQ(c.keywords().filters().change, EChangeFilter::any);
    EXPECT_FALSE(c.keywords().filters().focus);
    EXPECT_EQ(c.keywordView.value(), View::topApps);
    EXPECT_EQ(c.tab.value(), EWorkspaceTab::keywords);

    // A row of de while us is selected: the tab, the market and the row.
    c.selectMarket("us");
    c.selectTab(EWorkspaceTab::listing);
    // Searches the loaded table, which holds both markets. With us selected, marketRows would have
    // only chess and clock, and schach would not be found.
    const auto &rows = c.loadedKeywords.value()->rows;
    const auto schach =
        std::find_if(rows.begin(), rows.end(), [](const KeywordRow &row) { return row.keyword.phrase == "schach"; });
    ASSERT_NE(schach, rows.end());
    openRowInKeywordsTab(c, *schach);
    EXPECT_EQ(c.tab.value(), EWorkspaceTab::keywords);
    EXPECT_EQ(c.marketCode.value(), "de");
    ASSERT_TRUE(c.selectedRow.value());
    EXPECT_EQ(c.selectedRow.value()->keyword.uid, "app:schach:de");
    EXPECT_EQ(c.keywordView.value(), View::topApps); // the view stays
}

} // namespace
