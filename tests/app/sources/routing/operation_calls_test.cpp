/*
 * Runs the operation calls against a real Python module that talks to a fake store. The fixture
 * patches a copy of the module, loads it into a manager and routes the App Store to it; a test
 * then resolves a source, hands it to a call and waits for the answer. Besides the answers, the
 * tests check the store's request log, which shows how calls are batched, paged or not sent.
 */
#include "app/core/settings/module_setting.h"
#include "app/sources/routing/operation_calls.h"
#include "platform/desktop/launch/program_search.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorvel;

namespace {

// The Python store module in a folder of its own, paced at a millisecond so
// the test runs on the real clock.
class OperationCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_store.isRunning());
        // The copy lets the manifest be changed without touching the fixture that other tests use.
        const QDir fixture(test::fixtureModule("python-store"));
        for (const char *name : {"quorvel-module.json", "store_module.py"})
            ASSERT_TRUE(QFile::copy(fixture.filePath(name), m_folder.filePath(name)));
        QFile manifest(m_folder.filePath("quorvel-module.json"));
        ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
        // The text has to match the manifest's spelling, space included; otherwise nothing is
        // replaced and the module keeps its slower pace.
        QByteArray text = manifest.readAll().replace("\"every\": 1", "\"every\": 0.001");
        // A QFile that is already open cannot be opened again, so it is closed before being
        // rewritten, and closed once more so the manager reads the full text.
        manifest.close();
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(text);
        manifest.close();
        ModuleSetting storeUrl;
        storeUrl.key = "storeUrl";
        test::awaitTask(m_manager.applySettings({{"python-store", m_folder.path(), {}, std::nullopt}},
                                                ModuleSettingsMap{{moduleSettingKey(storeUrl), m_store.address()}}));
        // Only App Store routes are filled in. Google Play stays without one, which the failure
        // tests rely on.
        for (DataKind kind : enumMembers<DataKind>())
            m_routes = replaceStoreRoutes(m_routes, EStore::appStore, kind, SourceRoute{"python-store", "d"});
    }

    // Resolving does not throw for a market without a route: the result carries that state, and
    // the operation call it is passed to raises the SourceError.
    ResolvedSource source(DataKind kind, const QString &market = "us")
    {
        return resolveDataSource(m_manager, m_routes, market, kind);
    }

    // Paths keep their query, in the order the store logged them, so a comparison checks both the
    // arguments and the sequence of requests.
    QStringList storePaths() const
    {
        QStringList paths;
        for (const auto &request : m_store.requests())
            paths << request.path;
        return paths;
    }

    // Members are destroyed in reverse order, so the manager goes before the folder and the store
    // that its module uses.
    test::FakeStore m_store;
    QTemporaryDir m_folder;
    // The lookup finds no value for any name, and PATH supplies the folders in which programs are
    // searched for.
    ModuleManager m_manager{[](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                            launch::searchFolders(qEnvironmentVariable("PATH"))};
    SourceRouteTable m_routes;
};

TEST_F(OperationCalls, CardsAreAskedInBatchesOfTheModulesSize)
{
    const QStringList ids{"1000", "1001", "1002", "1003", "1004", "1005", "1006"};
    const CardsAnswer cards = test::awaitTask(cardsFromSource(source(DataKind::cards), ids, "us"));
    // Seven ids in batches of three make requests of 3, 3 and 1; %2C is the encoded comma between
    // ids.
    EXPECT_EQ(storePaths(),
              (QStringList{"/apps?ids=1000%2C1001%2C1002&country=us", "/apps?ids=1003%2C1004%2C1005&country=us",
                           "/apps?ids=1006&country=us"}));
    ASSERT_EQ(cards.cards.size(), 7u);
    // The answers of the batches are joined in the order of the ids: index 6 is 1006, which came
    // alone in the last request.
    EXPECT_EQ(cards.cards[6].second.card.name, "Budget Buddy");
    EXPECT_EQ(cards.cards[6].second.categories, QStringList{"finance"});
    EXPECT_TRUE(cards.subtitles);
    // No ids: no call.
    EXPECT_TRUE(test::awaitTask(cardsFromSource(source(DataKind::cards), {}, "us")).cards.empty());
    EXPECT_EQ(m_store.requests().size(), 3);
}

TEST_F(OperationCalls, BlankTermsSendNothing)
{
    EXPECT_TRUE(test::awaitTask(hintsFromSource(source(DataKind::hints), "   ", "us")).isEmpty());
    EXPECT_TRUE(test::awaitTask(findAppsFromSource(source(DataKind::findApps), "\t", "us")).empty());
    EXPECT_TRUE(m_store.requests().isEmpty());
    // The term is trimmed before it is sent, so "  su " reaches the store as "su".
    EXPECT_EQ(test::awaitTask(hintsFromSource(source(DataKind::hints), "  su ", "us")),
              (QStringList{"sudoku", "sudoku zen"}));
    const auto apps = test::awaitTask(findAppsFromSource(source(DataKind::findApps), "chess", "us", 2));
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].name, "Chess Master");
    EXPECT_EQ(storePaths(), (QStringList{"/hints?term=su&country=us", "/search?term=chess&country=us"}));
}

TEST_F(OperationCalls, ResultsListingsAndRoutesWithoutSource)
{
    const ResultsAnswer results = test::awaitTask(resultsFromSource(source(DataKind::results), "budget", "us"));
    // The ranking keeps the store's order and is not sorted by id: 1009 stands before 1007.
    EXPECT_EQ(results.ranking, (QStringList{"1006", "1009", "1007", "1010"}));
    EXPECT_EQ(results.apps.size(), 4u);
    const auto listing = test::awaitTask(listingFromSource(source(DataKind::listing), "1003", "us"));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->name, "Sudoku Daily");
    // An unknown app gives an empty optional, not an error.
    EXPECT_FALSE(test::awaitTask(listingFromSource(source(DataKind::listing), "999", "us")));
    // The count is taken before the failing call, so the last check proves that this call added no
    // request.
    const qsizetype asked = m_store.requests().size();
    // Google Play has no route: the call fails at once and the store sees nothing.
    try {
        test::awaitTask(resultsFromSource(source(DataKind::results, "gp-us"), "chess", "gp-us"));
        FAIL() << "a market without a route answered";
    } catch (const SourceError &error) {
        EXPECT_EQ(error.kind(), StoreFailure::unusable);
        EXPECT_TRUE(
            error.message().startsWith("Nothing does \u201csearch results\u201d for Google Play, United States"));
    }
    EXPECT_EQ(m_store.requests().size(), asked);
}

TEST_F(OperationCalls, ChartsArePagedWhileMoreFollow)
{
    // The module allows 3 pages; the store's first page says more, its second does not.
    const ChartAnswer chart =
        test::awaitTask(chartFromSource(source(DataKind::chart), "games", "us", {EChartKind::free, EChartKind::paid}));
    // Both chart kinds are served from the same pages: two requests in total, not two for each
    // kind.
    EXPECT_EQ(storePaths(),
              (QStringList{"/chart?category=games&country=us&page=1", "/chart?category=games&country=us&page=2"}));
    const QStringList games{"1000", "1001", "1002", "1003", "1004", "1005", "1011"};
    ASSERT_EQ(chart.rankings.size(), 2u);
    EXPECT_EQ(chart.rankings[0], (std::pair<EChartKind, QStringList>{EChartKind::free, games}))
        << "the app on both pages stands once, at its first place";
    EXPECT_EQ(chart.rankings[1].second, games);
    // Cards are held once per app, not once per ranking: seven for two rankings of seven.
    ASSERT_EQ(chart.cards.size(), 7u);
    EXPECT_EQ(chart.cards[3].second.card.name, "Sudoku Daily");
    // No route for charts in Google Play: a clear failure and no request.
    EXPECT_THROW(
        test::awaitTask(chartFromSource(source(DataKind::chart, "gp-us"), "games", "gp-us", {EChartKind::free})),
        SourceError);
    EXPECT_EQ(m_store.requests().size(), 2);
}

} // namespace
