// Markets, selection, focus, scope and what the chat is told, on a workspace over real
// rows of a real file.

#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/services/core_holders.h"
#include "app/keywords/table/keyword_table_builder.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_use_cases.h"

#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// An App Store app in us and de: chess and clock in us, schach in de.
struct TwoMarkets
{
    // The rows are tracked before the page opens, so its first load already holds all three
    // keywords.
    TwoMarkets()
    {
        app = w.addApp("app", {"us", "de"});
        w.track("app", "us", {"chess", "clock"});
        w.track("app", "de", {"schach"});
        controller = w.open(app);
    }
    // Declared first and so destroyed last: the controller pointer is released before the world
    // disposes of its container.
    WorkspaceWorld w;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> controller;
};

// Walks one page through a chain of selections; a step starts from the state the step before it
// left, so their order matters.
TEST(WorkspaceScope, SelectingMarketsAndRows)
{
    TwoMarkets t;
    WorkspaceController &c = *t.controller;
    ASSERT_TRUE(c.allMarkets.value());
    EXPECT_EQ(c.keywordRowsInScope().size(), 3u);

    // The selected market while every market shows: only that view goes, the rows stay.
    const auto rowsBefore = c.marketRows.value();
    c.selectMarket("us");
    EXPECT_FALSE(c.allMarkets.value());
    // marketRows holds a shared pointer, so equality here means the very same vector, not a
    // rebuilt one with equal rows.
    EXPECT_EQ(c.marketRows.value(), rowsBefore);
    EXPECT_EQ(c.keywordRowsInScope().size(), 2u);
    EXPECT_EQ(c.keywords().market(), std::optional<QString>("us"));

    // Rows are selected by uid, which track() builds as app:phrase:market.
    c.selectRow(QStringLiteral("app:clock:us"));
    ASSERT_TRUE(c.selectedRow.value());
    c.selectMarket("us"); // the same market keeps the row
    EXPECT_TRUE(c.selectedRow.value());
    c.selectMarket("de"); // another drops it
    EXPECT_FALSE(c.selectedRow.value());
    ASSERT_EQ(c.marketRows.value()->size(), 1u);
    EXPECT_EQ(c.marketRows.value()->front().keyword.phrase, "schach");

    // A row of another market brings its market along.
    c.selectRow(QStringLiteral("app:chess:us"));
    EXPECT_EQ(c.marketCode.value(), "us");
    EXPECT_EQ(c.selectedRow.value()->keyword.phrase, "chess");
    // An id that matches no row clears the selection; chess does not stay selected from the step
    // before.
    c.selectRow(QStringLiteral("app:gone:us"));
    EXPECT_FALSE(c.selectedRow.value());

    c.setAllMarkets(true);
    // The scope lists the markets in the app's own order, and while every market shows there is no
    // active one.
    EXPECT_EQ(c.marketsInScope(), (QStringList{"us", "de"}));
    EXPECT_EQ(c.activeMarketCode(), std::nullopt);
    c.setAllMarkets(false);
    // The selected market outlives the all-markets view: it is still us, brought along by the
    // chess row above.
    EXPECT_EQ(c.marketsInScope(), QStringList{"us"});
    // A market the app does not list still scopes to itself.
    c.selectMarket("jp");
    EXPECT_EQ(c.marketsInScope(), QStringList{"jp"});
    EXPECT_TRUE(c.keywordRowsInScope().empty());
}

// A huge import tracks its keywords in one market: the loaded table is held once, by the
// page, its market's rows, the workspace, its shown rows and the builder's memory alike.
TEST(WorkspaceScope, AOneMarketTableIsHeldOnceNotCopied)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us"});
    w.track("app", "us", {"chess", "clock"});
    const std::shared_ptr<WorkspaceController> controller = w.open(app);
    const std::shared_ptr<const KeywordTable> loaded = controller->loadedKeywords.value();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->rows.size(), 2u);

    // The same address means that the market's rows are the vector inside the loaded table. An
    // equal copy would pass a comparison of values but not this one.
    EXPECT_EQ(controller->marketRows.value().get(), &loaded->rows);
    EXPECT_EQ(&controller->keywords().table(), loaded.get());
    const auto &shown = controller->keywords().shownRows();
    ASSERT_EQ(shown.size(), 2u);
    // Checks by address that a shown row lies inside the loaded vector's storage; a copied row
    // would lie outside that range.
    for (const KeywordRow &row : shown)
        EXPECT_TRUE(&row >= loaded->rows.data() && &row < loaded->rows.data() + loaded->rows.size())
            << row.keyword.phrase.toStdString();
    // Asking the builder again must hand back the table it remembers, so the pointer equals the
    // one the page got when it loaded.
    const std::shared_ptr<KeywordTableBuilder> builder = w.container->make<KeywordTableBuildUseCase>()->builder;
    EXPECT_EQ(awaitTask(builder->currentKeywordTable("app")).get(), loaded.get());
}

// A case starts from a page set away from the outcome: market de, the rivals tab, the map, hidden
// rows shown, a rank bound and an earlier focus. What focusKeywords resets is therefore a visible
// change and not a default that was there anyway.
TEST(WorkspaceScope, FocusingOnKeywords)
{
    struct Case
    {
        const char *name;
        QSet<QString> keys;
        bool allMarkets;
        QString market;
        std::size_t shown;
    };
    // Keys read phrase|market. Two us keys move the page from de to us; keys of us and de bring
    // back every market; a key that no tracked keyword has also shows every market, with no rows,
    // although it names us.
    const Case cases[] = {
        {"one market", {"chess|us", "clock|us"}, false, "us", 2},
        {"two markets", {"chess|us", "schach|de"}, true, "us", 2},
        {"no keyword", {"nothing|us"}, true, "us", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwoMarkets t;
        WorkspaceController &w = *t.controller;
        w.selectMarket("de");
        w.selectTab(EWorkspaceTab::rivals);
        w.selectKeywordView(EKeywordView::map);
        KeywordFilters filters = w.keywords().filters();
        filters.showHidden = true;
        filters.rank = ERankFilter::upTo;
        filters.upToRank = 12;
        filters.focus = KeywordFocus{"app", {"schach|de"}, "earlier", EKeywordFocus::notice};
        w.keywords().setFilters(filters);

        w.focusKeywords("Direction", c.keys);
        EXPECT_EQ(w.allMarkets.value(), c.allMarkets);
        // The expected market counts only when a single one is to show; the other cases leave it
        // unchecked.
        if (!c.allMarkets)
            EXPECT_EQ(w.marketCode.value(), c.market);
        const KeywordFilters &now = w.keywords().filters();
        ASSERT_TRUE(now.focus);
        EXPECT_EQ(now.focus->keys, c.keys);
        EXPECT_EQ(now.focus->label, "Direction");
        EXPECT_EQ(now.focus->kind, EKeywordFocus::direction);
        EXPECT_FALSE(now.showHidden);
        EXPECT_EQ(now.rank, ERankFilter::any);
        EXPECT_EQ(now.upToRank, 12); // the bound keeps its value
        EXPECT_EQ(w.tab.value(), EWorkspaceTab::keywords);
        EXPECT_EQ(w.keywordView.value(), EKeywordView::list);
        // Computes the shown rows from the new filters at once, so the count does not depend on
        // when the table would get to it by itself.
        w.keywords().recomputeNow();
        EXPECT_EQ(w.keywords().shownRows().size(), c.shown);
    }
}

// What the chat is told: 50 picked keywords of 120 with the count of all, none off the
// keywords tab; the market of the view on overview, keywords and charts, the selected one
// elsewhere.
TEST(WorkspaceScope, TheChatIsToldWhereTheUserIs)
{
    WorkspaceWorld w;
    const TrackedApp app = w.addApp("app", {"us", "de"});
    QStringList phrases;
    // Three digits with leading zeros give phrase 000 to phrase 119, so the first 50 picks end at
    // phrase 049.
    for (int i = 0; i < 120; ++i)
        phrases << QStringLiteral("phrase %1").arg(i, 3, 10, QLatin1Char('0'));
    w.track("app", "us", phrases);
    auto controller = w.open(app);
    auto &context = w.container->resolve<ScreenContextHolder>().context();
    QStringList picked;
    for (const QString &phrase : phrases)
        picked << QStringLiteral("app:") + phrase + QStringLiteral(":us");
    // Picks go in as row uids such as app:phrase 000:us, while the context gives them as
    // phrase|market keys.
    controller->keywords().setPickedRows(picked);
    controller->selectTab(EWorkspaceTab::keywords);
    ASSERT_EQ(context.value().pickedCount, 120);
    EXPECT_EQ(context.value().pickedKeywords.size(), 50);
    EXPECT_EQ(context.value().pickedKeywords.front(), "phrase 000|us");
    EXPECT_EQ(context.value().pickedKeywords.back(), "phrase 049|us");
    EXPECT_EQ(context.value().appName, "App app");
    EXPECT_EQ(context.value().section, "keywords");

    struct Case
    {
        EWorkspaceTab tab;
        std::optional<QString> market; // with every market shown
    };
    // The order matters. Overview comes before keywords, so the count goes 120, 0, 120 and shows
    // that the picks survive leaving the tab. Drafts comes last, and it is the section that the
    // hidden page must still report below.
    const Case cases[] = {
        {EWorkspaceTab::overview, std::nullopt}, {EWorkspaceTab::keywords, std::nullopt},
        {EWorkspaceTab::charts, std::nullopt},   {EWorkspaceTab::rivals, "us"},
        {EWorkspaceTab::listing, "us"},          {EWorkspaceTab::drafts, "us"},
    };
    ASSERT_TRUE(controller->allMarkets.value());
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.tab).toStdString());
        controller->selectTab(c.tab);
        EXPECT_EQ(context.value().marketCode, c.market);
        EXPECT_EQ(context.value().pickedCount, c.tab == EWorkspaceTab::keywords ? 120 : 0);
    }
    // Hidden, the page tells nothing; shown again it tells where it is.
    controller->setWorkspaceActive(false);
    // The tab does change while the page is inactive, but the context keeps the drafts section it
    // was last told.
    controller->selectTab(EWorkspaceTab::keywords);
    EXPECT_EQ(context.value().section, "drafts");
    controller->setWorkspaceActive(true);
    // Waits for the context to catch up, as the page need not tell it within the call that makes
    // it active again.
    ASSERT_TRUE(spinUntil([&] { return context.value().section == "keywords"; }));
}

TEST(WorkspaceScope, RivalsFollowTheStoreAndIgnoredOnesAreNoRivals)
{
    TwoMarkets t;
    WorkspaceController &c = *t.controller;
    EXPECT_TRUE(c.rivals.value().empty());
    // A negative column becomes 0, while 4 is taken although the app has no rivals yet: the column
    // is not limited by their count.
    EXPECT_EQ(c.setFirstRivalColumn(-3), 0);
    EXPECT_EQ(c.setFirstRivalColumn(4), 4);
    EXPECT_EQ(c.rivalColumnOffset.value(), 4);

    auto add = t.w.container->make<AddRivalUseCase>();
    DBRivalItem followed;
    followed.forAppId = "app";
    followed.appId = "id111";
    followed.name = "Chess Pro";
    followed.since = QDateTime(QDate(2026, 12, 3), QTime(8, 0), Qt::UTC);
    DBRivalItem ignored = followed;
    ignored.appId = "id222";
    ignored.name = "Chess Old";
    ignored.ignored = true;
    awaitTask((*add)(followed));
    awaitTask((*add)(ignored));
    // Both rivals were added but only one may show up, because the ignored one is left out of the
    // controller's list.
    ASSERT_TRUE(spinUntil([&] { return c.rivals.value().size() == 1; }));
    EXPECT_EQ(c.rivals.value().front().name, "Chess Pro");
    EXPECT_TRUE(c.isRivalOfOpenApp("id111"));
    EXPECT_FALSE(c.isRivalOfOpenApp("id222"));
    // The use case still returns both, so an ignored rival stays stored and is only left out by
    // the page.
    EXPECT_EQ(awaitTask((*t.w.container->make<RivalsOfAppUseCase>())("app")).size(), 2u);

    // Standings over the visible rows: x leads chess and clock, y follows it.
    followed.appId = "x";
    // x and y are the ids that storeReading() puts into its rankings. The item is reused with a
    // new appId, so the names repeat and only the id tells these rivals apart.
    awaitTask((*add)(followed));
    followed.appId = "y";
    awaitTask((*add)(followed));
    ASSERT_TRUE(spinUntil([&] { return c.rivals.value().size() == 3; }));
    t.w.storeReading("chess", "us");
    t.w.storeReading("clock", "us");
    // The code under test waits on the world's clock, so 450 milliseconds pass here without a real
    // pause.
    t.w.clock->advance(std::chrono::milliseconds(450));
    // No running load is not enough, since that also holds before a reload has begun; a day on the
    // first row shows that a stored reading has arrived.
    ASSERT_TRUE(spinUntil([&] { return !c.keywordsLoadRunning() && c.marketRows.value()->front().day().has_value(); }));
    c.selectMarket("us");
    std::vector<KeywordStanding> standings = c.rivalsByStanding();
    ASSERT_EQ(standings.size(), 3u);
    // In both chess and clock x is first and y second: x is ranked in 2 keywords, and the median
    // of y's ranks 2 and 2 is 2. id111 is in neither ranking, so it scores 0 but still gets its
    // place at the end.
    EXPECT_EQ(standings[0].rival.appId, "x");
    EXPECT_EQ(standings[0].ranked, 2);
    EXPECT_EQ(standings[1].rival.appId, "y");
    EXPECT_EQ(standings[1].medianRank, 2);
    EXPECT_EQ(standings[2].rival.appId, "id111");
    EXPECT_EQ(standings[2].score, 0);
    // A hidden row is left out.
    awaitTask(t.w.container->resolve<KeywordsStore>().setKeywordsMuted("app", {"app:chess:us"}, true, std::nullopt));
    // Muting reaches the page through the store, so the test waits until one of the two us rows is
    // left. With chess gone x is ranked in clock alone, and its count drops from 2 to 1.
    ASSERT_TRUE(spinUntil([&] { return c.visibleKeywordRows().size() == 1; }));
    standings = c.rivalsByStanding();
    EXPECT_EQ(standings[0].ranked, 1);

    awaitTask((*t.w.container->make<RemoveRivalUseCase>())("app", "id111"));
    // x and y remain; the ignored id222 is still not counted.
    ASSERT_TRUE(spinUntil([&] { return c.rivals.value().size() == 2; }));
    EXPECT_FALSE(c.isRivalOfOpenApp("id111"));
}

} // namespace
