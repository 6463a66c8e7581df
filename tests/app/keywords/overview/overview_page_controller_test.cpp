// The overview's controller over a real workspace: it recomputes once per turn of the
// event loop, reads the app's stored listings for what needs attention, drops what ends
// after it was disposed and keeps the pick of a keyword while that keyword is selected.

#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/core/services/service_container.h"
#include "app/keywords/overview/overview_page_controller.h"
#include "app/keywords/overview/overview_rows.h"

#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString today = QStringLiteral("2027-01-05"); // the readings are of 2026-12-30

// Runs the event loop until everything queued before this call has run.
void finishQueuedCalls(QObject *context)
{
    bool reached = false;
    QMetaObject::invokeMethod(
        context, [&reached] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(spinUntil([&] { return reached; }));
}

struct OverviewWorld
{
    OverviewWorld()
    {
        app = world.addApp(QStringLiteral("a"), {QStringLiteral("us"), QStringLiteral("de")});
        world.track(app.id, QStringLiteral("us"), {QStringLiteral("alpha"), QStringLiteral("beta")});
        world.track(app.id, QStringLiteral("de"),
                    {QStringLiteral("gamma"), QStringLiteral("delta"), QStringLiteral("epsilon")});
        world.storeReading(QStringLiteral("alpha"), QStringLiteral("us"));
        world.storeReading(QStringLiteral("beta"), QStringLiteral("us"));
    }

    void saveListing(const QString &appId, const QString &market, const QString &subtitle, const QString &keywords)
    {
        StoreListing listing;
        listing.appId = appId;
        listing.marketCode = market;
        listing.name = QStringLiteral("Name");
        listing.subtitle = subtitle;
        listing.keywords = keywords;
        awaitTask(world.container->resolve<ListingsStore>().saveListing(listing));
    }

    std::unique_ptr<OverviewPageController> makeOverview()
    {
        OverviewServices services;
        services.notices = world.container->find<NoticeService>();
        services.listings = world.container->find<ListingsStore>();
        services.today = [] { return today; };
        return std::make_unique<OverviewPageController>(*workspace, services);
    }

    // Waits until the overview has settled: the rows and the history are in, and the first
    // read of the listings is over (a read asked now ends after it on the database's one
    // worker), so that what a test changes next is all that recomputes.
    [[nodiscard]] bool settle(OverviewPageController &overview)
    {
        if (!spinUntil([&] {
                return overview.recomputeCount() > 0 && !workspace->keywordsLoadRunning() &&
                    !workspace->historyLoadRunning();
            }))
            return false;
        awaitTask(overview.reloadListings());
        finishQueuedCalls(&overview);
        return !testing::Test::HasFatalFailure();
    }

    int sqliteCount(const QString &sql) const { return sqliteShell(world.databaseFile(), sql).toInt(); }

    WorkspaceWorld world;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
};

TEST(OverviewPageController, FiguresComeFromTheRowsAndTheStoredListings)
{
    OverviewWorld w;
    w.saveListing(w.app.id, QStringLiteral("us"), QString(), QString(88, QLatin1Char('k')));
    w.workspace = w.world.open(w.app);
    w.workspace->setAllMarkets(true);
    auto overview = w.makeOverview();
    ASSERT_TRUE(
        spinUntil([&] { return !overview->listingsByMarketCode().isEmpty() && overview->recomputeCount() > 0; }));
    finishQueuedCalls(overview.get());

    const std::map<QString, HistorySummary> &markets = overview->marketSummaries.value();
    for (const QString market : {QStringLiteral("us"), QStringLiteral("de")}) {
        ASSERT_TRUE(markets.count(market)) << market.toStdString();
        EXPECT_EQ(markets.at(market).keywords,
                  w.sqliteCount("SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'a' AND muted = 0 AND "
                                "market_code = '" +
                                market + "';"))
            << market.toStdString();
    }
    EXPECT_EQ(markets.at("us").scanned, 2);
    EXPECT_EQ(markets.at("de").scanned, 0);
    EXPECT_EQ(overview->summary.value()->summary.keywords, 5);

    const std::vector<AttentionItem> expected{
        {EAttentionKind::staleScan, {"us"}, 6},
        {EAttentionKind::neverScanned, {"de"}, 3},
        {EAttentionKind::noSubtitle, {"us"}, 0},
        {EAttentionKind::fieldRoom, {"us"}, 12},
    };
    EXPECT_EQ(overview->listingIssues.value(), expected);

    // One market in view: its rows only, the other market's figures stay in the table.
    w.workspace->setAllMarkets(false);
    w.workspace->selectMarket(QStringLiteral("de"));
    ASSERT_TRUE(spinUntil([&] { return overview->summary.value()->summary.keywords == 3; }));
    EXPECT_EQ(overview->listingIssues.value(), (std::vector<AttentionItem>{{EAttentionKind::neverScanned, {"de"}, 3}}));
    EXPECT_EQ(overview->marketSummaries.value().size(), 2u);
}

// Changes made in one turn of the event loop recompute once; a chosen period is worked
// out at once, whatever else waits in the event loop, and what waits is not run again.
TEST(OverviewPageController, ChangesOfOneTurnRecomputeOnceAndAChosenPeriodAtOnce)
{
    struct Case
    {
        const char *name;
        bool newHistoryDay; // a day added to the workspace's history in the same turn
        int period;
    };
    const std::vector<Case> cases{
        {"market and period", false, 30},
        {"market, history and period", true, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OverviewWorld w;
        w.workspace = w.world.open(w.app);
        auto overview = w.makeOverview();
        // Settled: a listing read or a history load that ended later would recompute once more.
        ASSERT_TRUE(w.settle(*overview));
        const int before = overview->recomputeCount();
        const std::shared_ptr<const HistoryReport> old = overview->summary.value();

        // The same period changes nothing.
        overview->setOverviewPeriod(0);
        finishQueuedCalls(overview.get());
        EXPECT_EQ(overview->recomputeCount(), before);

        w.workspace->selectMarket(QStringLiteral("de"));
        if (c.newHistoryDay) {
            KeywordHistory history = w.workspace->keywordHistory.value();
            history.days << QStringLiteral("2026-12-31");
            w.workspace->keywordHistory.set(history);
        }
        overview->setOverviewPeriod(c.period);
        EXPECT_EQ(overview->recomputeCount(), before + 1) << "the period is not worked out at once";
        EXPECT_NE(overview->summary.value(), old);
        EXPECT_EQ(overview->summary.value()->summary.keywords, 3);
        finishQueuedCalls(overview.get());
        finishQueuedCalls(overview.get());
        EXPECT_EQ(overview->recomputeCount(), before + 1) << "what the turn queued ran again";
        EXPECT_EQ(overview->summary.value()->summary.keywords, 3);
    }
}

TEST(OverviewPageController, PublishesNothingOnceDisposed)
{
    OverviewWorld w;
    w.saveListing(w.app.id, QStringLiteral("us"), QStringLiteral("Sub"), QStringLiteral("alpha"));
    w.workspace = w.world.open(w.app);
    auto overview = w.makeOverview();
    // A listing read and a recompute are under way and end after the disposal. A database
    // worker quicker than this thread may have answered the first read already: what was
    // there at the disposal stays, and nothing comes after it.
    auto reading = overview->reloadListings();
    const QStringList atDisposal = overview->listingsByMarketCode().keys();
    overview->dispose();
    awaitTask(std::move(reading));
    finishQueuedCalls(overview.get());
    EXPECT_EQ(overview->listingsByMarketCode().keys(), atDisposal);
    EXPECT_EQ(overview->recomputeCount(), 0);
    EXPECT_TRUE(overview->listingIssues.value().empty());

    w.workspace->selectMarket(QStringLiteral("de"));
    finishQueuedCalls(overview.get());
    EXPECT_EQ(overview->recomputeCount(), 0);
}

TEST(OverviewPageController, ReloadsTheListingsOfItsOwnAppOnly)
{
    OverviewWorld w;
    w.world.addApp(QStringLiteral("b"), {QStringLiteral("us")});
    w.workspace = w.world.open(w.app);
    auto overview = w.makeOverview();
    ASSERT_TRUE(w.settle(*overview));
    const int before = overview->recomputeCount();

    w.saveListing(QStringLiteral("b"), QStringLiteral("us"), QString(), QStringLiteral("alpha"));
    WorkspaceWorld::deliverAnnouncements();
    finishQueuedCalls(overview.get());
    EXPECT_EQ(overview->recomputeCount(), before);
    EXPECT_TRUE(overview->listingsByMarketCode().isEmpty());

    w.saveListing(w.app.id, QStringLiteral("us"), QString(), QStringLiteral("alpha"));
    WorkspaceWorld::deliverAnnouncements();
    ASSERT_TRUE(spinUntil([&] { return overview->listingsByMarketCode().contains(QStringLiteral("us")); }));
    ASSERT_TRUE(spinUntil([&] { return overview->recomputeCount() == before + 1; }));
}

TEST(OverviewPageController, APickedKeywordStaysWhileItIsSelected)
{
    OverviewWorld w;
    w.workspace = w.world.open(w.app);
    auto overview = w.makeOverview();
    const std::vector<KeywordRow> &rows = w.workspace->loadedKeywords.value()->rows;
    const auto rowOf = [&rows](const QString &phrase) {
        return *std::find_if(rows.begin(), rows.end(),
                             [&](const KeywordRow &row) { return row.keyword.phrase == phrase; });
    };
    const KeywordRow gamma = rowOf(QStringLiteral("gamma"));
    const KeywordRow alpha = rowOf(QStringLiteral("alpha"));

    // A row of another market brings its market along.
    overview->toggleKeywordSelection(gamma);
    EXPECT_EQ(overview->focusedPhrase.value(), gamma.keyword.uid);
    ASSERT_TRUE(w.workspace->selectedRow.value());
    EXPECT_EQ(w.workspace->selectedRow.value()->keyword.uid, gamma.keyword.uid);
    EXPECT_EQ(w.workspace->marketCode.value(), "de");

    // Selecting the picked row again in the workspace keeps the pick.
    w.workspace->selectRow(gamma.keyword.uid);
    EXPECT_EQ(overview->focusedPhrase.value(), gamma.keyword.uid);

    // Another press on the picked row clears the selection, and with it the pick.
    overview->toggleKeywordSelection(gamma);
    EXPECT_FALSE(w.workspace->selectedRow.value());
    EXPECT_FALSE(overview->focusedPhrase.value());

    // Another row moves both; a row selected elsewhere clears the pick.
    overview->toggleKeywordSelection(gamma);
    overview->toggleKeywordSelection(alpha);
    EXPECT_EQ(overview->focusedPhrase.value(), alpha.keyword.uid);
    EXPECT_EQ(w.workspace->selectedRow.value()->keyword.uid, alpha.keyword.uid);
    w.workspace->selectRow(rowOf(QStringLiteral("beta")).keyword.uid);
    EXPECT_FALSE(overview->focusedPhrase.value());
}

TEST(OverviewPageController, ACountriesColumnFlipsOrStartsItsDirection)
{
    OverviewWorld w;
    w.workspace = w.world.open(w.app);
    auto overview = w.makeOverview();
    ASSERT_TRUE(spinUntil([&] { return overview->recomputeCount() > 0; }));
    EXPECT_EQ(overview->sortedMarkets(), (QStringList{"us", "de"}));
    // One press after another, each row after the ones above it.
    struct Press
    {
        const char *name;
        EMarketColumn column;
        bool ascending; // the direction after the press
        QStringList markets;
    };
    const std::vector<Press> presses{
        {"the column in use flips", EMarketColumn::country, false, {"de", "us"}},
        {"another column starts with the most", EMarketColumn::keywords, false, {"de", "us"}},
        {"and flips on the next press", EMarketColumn::keywords, true, {"us", "de"}},
        {"the scanned column starts with the most", EMarketColumn::scanned, false, {"us", "de"}},
        {"flipped, a market never scanned stays last", EMarketColumn::scanned, true, {"us", "de"}},
    };
    for (const Press &press : presses) {
        SCOPED_TRACE(press.name);
        overview->pressCountryColumn(press.column);
        EXPECT_EQ(overview->countryOrder.value(), press.column);
        EXPECT_EQ(overview->countryOrderAscending.value(), press.ascending);
        EXPECT_EQ(overview->sortedMarkets(), press.markets);
    }
}

} // namespace

namespace {

TEST(OverviewRows, ThePageControllerIsMadeOverTheGivenWorkspace)
{
    ServiceSeeds seeds;
    addOverviewRows(seeds);
    ASSERT_EQ(seeds.areaRows.size(), 1u);
    ASSERT_TRUE(seeds.areaRows.contains(283));
    OverviewWorld w;
    w.saveListing(w.app.id, QStringLiteral("us"), QString(), QStringLiteral("alpha"));
    seeds.areaRows.at(283)(*w.world.container);
    EXPECT_EQ(w.world.container->kindOf<OverviewPageController>(ServiceContainer::parameterInstanceName),
              ServiceKind::parameterFactory);
    w.workspace = w.world.open(w.app);
    std::shared_ptr<OverviewPageController> overview = w.world.container->makeWith<OverviewPageController>(w.workspace);
    EXPECT_EQ(&overview->workspace(), w.workspace.get());
    // The run's listings store and notices are the ones it reads.
    ASSERT_TRUE(spinUntil([&] { return overview->listingsByMarketCode().contains(QStringLiteral("us")); }));
    ASSERT_TRUE(spinUntil([&] { return overview->recomputeCount() > 0; }));
    EXPECT_FALSE(overview->today().isEmpty());
    overview->dispose();
}

} // namespace

namespace {

TEST(OverviewPageController, AFailingListingReadIsAnErrorNoticeAndKeepsTheFigures)
{
    OverviewWorld w;
    w.saveListing(w.app.id, QStringLiteral("us"), QString(), QString(88, QLatin1Char('k')));
    w.workspace = w.world.open(w.app);
    w.workspace->setAllMarkets(true);
    auto overview = w.makeOverview();
    ASSERT_TRUE(spinUntil([&] { return overview->listingsByMarketCode().contains(QStringLiteral("us")); }));
    ASSERT_TRUE(spinUntil([&] { return !overview->listingIssues.value().empty(); }));
    finishQueuedCalls(overview.get());
    const std::vector<AttentionItem> before = overview->listingIssues.value();
    const QHash<QString, StoreListing> listings = overview->listingsByMarketCode();

    QList<Notice> notices;
    QObject::connect(w.world.container->find<NoticeService>(), &NoticeService::noticeRequested,
                     [&notices](const Notice &notice) { notices.append(notice); });
    sqliteShell(w.world.databaseFile(), "DROP TABLE d_b_listing_items;");
    awaitTask(overview->reloadListings());
    ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.first().kind, NoticeKind::error);
    EXPECT_FALSE(notices.first().text.isEmpty());
    finishQueuedCalls(overview.get());
    EXPECT_EQ(overview->listingsByMarketCode(), listings);
    EXPECT_EQ(overview->listingIssues.value(), before);
}

} // namespace
