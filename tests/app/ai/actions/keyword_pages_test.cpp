// Pages of keywords_list served from the remembered table and order, beside the same pages
// built anew, on a seeded heavy user's file; a remembered table given up after a write; and
// each page built anew as the matching slice of the whole list.
#include "app/ai/actions/run_action.h"
#include "app/core/db/local_database.h"
#include "app/core/db/rivals_store.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/routing/source_service_rows.h"
#include "tests/app/ai/actions/keyword_action_seeds.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {

seed::HeavyUserSizes pageSizes()
{
    seed::HeavyUserSizes sizes;
    sizes.apps = 2;
    sizes.phrases = 30;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de"), QStringLiteral("jp")};
    sizes.days = 3;
    sizes.rankingLength = 20;
    sizes.leaders = 5;
    sizes.recipePhrases = 8;
    sizes.hiddenRecipePhrases = 2;
    return sizes;
}

class KeywordPages : public ::testing::Test
{
protected:
    virtual seed::HeavyUserSizes sizes() const { return pageSizes(); }

    void SetUp() override
    {
        const QString path = LocalDatabase::defaultFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        seed::writeHeavyUser(path, sizes());
        m_services = awaitTask(registerServices(test::keywordActionSeeds()));
        m_registry = std::make_unique<ActionRegistry>(m_services);
        // The second app tracks nothing.
        execute(QStringLiteral("DELETE FROM d_b_keyword_items WHERE app_id = '%1'").arg(seed::seededAppId(1)));
        database().setStatementObserver([this](const QString &statement) {
            if (statement.contains(QLatin1String("d_b_snapshot_items")))
                ++m_snapshotReads;
        });
    }

    void TearDown() override
    {
        database().setStatementObserver({});
        m_registry.reset();
        m_services.reset();
    }

    LocalDatabase &database() { return m_services->resolve<LocalDatabase>(); }

    void execute(const QString &statement)
    {
        database().run([statement](SqliteSession &s) { s.execute(statement); }).waitForFinished();
    }

    // A write that leaves every row as it was: what was remembered before it is stale.
    void touchFile()
    {
        execute(QStringLiteral("UPDATE d_b_keyword_items SET note = note WHERE uid = '%1'")
                    .arg(seed::seededKeywordUid(0, QStringLiteral("de"), 1)));
    }

    ActionAnswer call(ToolArgs args)
    {
        if (!args.contains("app"))
            args["app"] = seed::seededAppId(0).toStdString();
        ActionCallContext context;
        context.origin = EActionOrigin::agent;
        return awaitTask(runAction(*m_registry, QStringLiteral("keywords_list"), std::move(args), context));
    }

    std::shared_ptr<ServiceContainer> m_services;
    std::unique_ptr<ActionRegistry> m_registry;
    std::atomic<int> m_snapshotReads{0};
    ScopedHome m_home;
};

// Every page, sort and filter the action offers, on the app and on an app with no keywords.
const std::vector<ToolArgs> &pageCases()
{
    const std::string emptyApp = seed::seededAppId(1).toStdString();
    static const std::vector<ToolArgs> cases = {
        ToolArgs::object(),
        {{"limit", 7}},
        {{"limit", 7}, {"offset", 7}},
        {{"limit", 7}, {"offset", 84}}, // the last page, short
        {{"limit", 10}, {"offset", 1000}}, // past the end
        {{"sort", "volume"}, {"limit", 9}, {"offset", 9}},
        {{"sort", "rank"}, {"limit", 9}, {"offset", 9}},
        {{"sort", "change"}, {"limit", 9}, {"offset", 9}},
        {{"sort", "difficulty"}, {"limit", 9}, {"offset", 9}},
        {{"sort", "keyword"}, {"limit", 9}, {"offset", 9}},
        {{"sort", "market"}, {"limit", 9}, {"offset", 40}},
        {{"hidden", true}, {"limit", 500}},
        {{"starred", true}},
        {{"starred", false}, {"limit", 5}, {"offset", 3}},
        {{"text", "Recipe"}, {"sort", "keyword"}},
        {{"verdict", "hard"}},
        {{"rank_from", 2}, {"rank_to", 12}, {"sort", "rank"}},
        {{"move", "up"}, {"sort", "change"}},
        {{"move", "left_top"}},
        {{"fields", "all"}, {"limit", 3}, {"offset", 4}},
        {{"market", "de"}, {"limit", 5}, {"offset", 2}},
        {{"market", "jp"}, {"sort", "keyword"}},
        {{"app", emptyApp}},
        {{"app", emptyApp}, {"sort", "keyword"}, {"limit", 3}, {"offset", 6}},
    };
    return cases;
}

TEST_F(KeywordPages, PagesFromMemoryMatchThePagesBuiltAnew)
{
    std::vector<std::string> built;
    for (const ToolArgs &args : pageCases()) {
        touchFile();
        const ActionAnswer answer = call(args);
        built.push_back(answer.dump());
        m_snapshotReads = 0;
        EXPECT_EQ(call(args).dump(), built.back()) << args.dump();
        // A list of all the markets is cut from the remembered table, without reading the searches.
        if (!args.contains("market"))
            EXPECT_EQ(m_snapshotReads.load(), 0) << args.dump();
    }
    // The same lists again over one remembered table: its orders made anew and remembered.
    for (size_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < pageCases().size(); ++i)
            EXPECT_EQ(call(pageCases()[i]).dump(), built[i]) << pageCases()[i].dump();
    // The cases show something: full, short and empty pages.
    EXPECT_EQ(nlohmann::json::parse(built[1]).at("keywords").size(), 7u);
    EXPECT_EQ(nlohmann::json::parse(built[3]).at("keywords").size(),
              size_t(nlohmann::json::parse(built[3]).at("total").get<int>() - 84));
    EXPECT_TRUE(nlohmann::json::parse(built[4]).at("keywords").empty());
    EXPECT_TRUE(nlohmann::json::parse(built[12]).at("keywords").size() > 0);
}

// The keyword's "favorite" in the page of all the keywords sorted A to Z.
bool starredInList(const ActionAnswer &answer, const std::string &phrase, const std::string &market)
{
    for (const auto &keyword : answer.at("keywords"))
        if (keyword.at("keyword") == phrase && keyword.at("market") == market)
            return keyword.value("favorite", false);
    ADD_FAILURE() << phrase << " is not in the page";
    return false;
}

TEST_F(KeywordPages, AWriteByTheAppOrAnotherConnectionIsSeenAtOnce)
{
    const ToolArgs all{{"sort", "keyword"}, {"limit", 500}, {"hidden", true}};
    const QString market = QStringLiteral("de");
    const int phrase = 1;
    const std::string text = seed::seededPhrase(market, phrase, pageSizes()).toStdString();
    ASSERT_FALSE(seed::seededFlags(market, phrase, pageSizes()).favorite);
    ASSERT_FALSE(starredInList(call(all), text, "de"));

    // Through the app's own connection.
    execute(QStringLiteral("UPDATE d_b_keyword_items SET favorite = 1 WHERE uid = '%1'")
                .arg(seed::seededKeywordUid(0, market, phrase)));
    EXPECT_TRUE(starredInList(call(all), text, "de"));

    // Through another connection to the file.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(LocalDatabase::defaultFilePath().toUtf8().constData(), &other), SQLITE_OK);
    const QByteArray unstar = QStringLiteral("UPDATE d_b_keyword_items SET favorite = 0 WHERE uid = '%1'")
                                  .arg(seed::seededKeywordUid(0, market, phrase))
                                  .toUtf8();
    EXPECT_EQ(sqlite3_exec(other, unstar.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_FALSE(starredInList(call(all), text, "de"));
}

// A few hundred keywords with a week of searches.
class KeywordPageSlices : public KeywordPages
{
protected:
    seed::HeavyUserSizes sizes() const override
    {
        seed::HeavyUserSizes sizes = pageSizes();
        sizes.phrases = 110;
        sizes.days = 7;
        sizes.recipePhrases = 20;
        sizes.hiddenRecipePhrases = 4;
        return sizes;
    }
};

TEST_F(KeywordPageSlices, EachPageIsTheMatchingSliceOfTheWholeList)
{
    struct Slice
    {
        int offset;
        int limit;
    };
    const std::vector<Slice> slices = {{0, 10}, {13, 7}, {150, 25}, {310, 10}, {0, 1}, {315, 10}};
    const std::vector<ToolArgs> lists = {
        ToolArgs::object(),
        {{"sort", "rank"}},
        {{"sort", "change"}},
        {{"sort", "difficulty"}},
        {{"sort", "keyword"}},
        {{"sort", "market"}, {"hidden", true}},
        {{"text", "recipe"}, {"sort", "volume"}},
        {{"starred", false}, {"sort", "keyword"}},
    };
    for (const ToolArgs &list : lists) {
        ToolArgs wholeArgs = list;
        wholeArgs["limit"] = 500;
        touchFile();
        const ActionAnswer whole = call(wholeArgs);
        const auto &all = whole.at("keywords");
        const qint64 total = whole.at("total").get<qint64>();
        ASSERT_EQ(qint64(all.size()), total) << list.dump();
        ASSERT_FALSE(whole.contains("next")) << list.dump();
        for (const Slice &slice : slices) {
            ToolArgs args = list;
            args["offset"] = slice.offset;
            args["limit"] = slice.limit;
            // Built anew: nothing is served from a list asked for before.
            touchFile();
            const ActionAnswer page = call(args);
            ActionAnswer expected = whole;
            expected["offset"] = slice.offset;
            expected["keywords"] = ActionAnswer::array();
            for (qint64 i = slice.offset; i < total && i < slice.offset + slice.limit; ++i)
                expected["keywords"].push_back(all[size_t(i)]);
            const qint64 next = slice.offset + qint64(expected["keywords"].size());
            if (next < total) {
                // "next" stands where the whole list's answer has no such key: after "keywords"'s leads.
                ActionAnswer ordered = ActionAnswer::object();
                for (auto it = expected.begin(); it != expected.end(); ++it) {
                    if (it.key() == "volumeBar")
                        ordered["next"] = next;
                    ordered[it.key()] = it.value();
                }
                expected = std::move(ordered);
            }
            EXPECT_EQ(page.dump(), expected.dump()) << list.dump() << " offset " << slice.offset;
        }
    }
    // The lists show something: full pages, a short last page and pages past the end.
    touchFile();
    EXPECT_GT(call({{"limit", 500}}).at("total").get<qint64>(), 315);
}

} // namespace
