// A page of 10 of keywords_list, as `quorvel keywords APP --limit 10` asks for it, run
// through runAction over the real services on a heavy user's file (one App Store app,
// 1,500 phrases in us, de, fr, ru and jp: 7,500 keywords; a year of daily searches), beside
// the plain SQL that reads the same 10 keywords and their last two searches on the sqlite3
// C API, decoding the rankings and the leaders' cards with nlohmann as the app does:
// (a) the default order (the most searched first);
// (b) sort "keyword" (A to Z), offset 5,000;
// (c) the default page right after a write to the file, which the remembered table cannot
//     answer: the whole table built anew;
// (d) the same, offset 3,000 (a middle page).
// Goal: ours within 3x of the reference in each pair.
// The reference reads the very rows ours answered with.
//
// The file is written once per size beside the program and reused. --seed_days=N and
// --seed_phrases=N change the sizes (a smaller file for a quick look).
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
#include "bench/bench_reporter.h"
#include "bench/heavy_user_file.h"
#include "bench/raw_sqlite.h"
#include "tests/app/ai/actions/keyword_action_seeds.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

constexpr int pageSize = 10;

seed::HeavyUserSizes sizes;

QString seededFilePath()
{
    return bench::heavyUserFilePath(QStringLiteral("keywords_page_bench"), sizes);
}

// The services over a copy of the seeded file in a home of their own, made once.
struct Side
{
    test::ScopedHome home;
    std::shared_ptr<ServiceContainer> services;
    std::unique_ptr<ActionRegistry> registry;
};

std::unique_ptr<Side> made;

Side &side()
{
    if (!made) {
        made = std::make_unique<Side>();
        const QString path = LocalDatabase::defaultFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        if (!QFile::copy(seededFilePath(), path)) {
            std::fprintf(stderr, "cannot copy the seeded file to %s\n", qPrintable(path));
            std::abort();
        }
        made->services = test::awaitTask(registerServices(test::keywordActionSeeds()));
        made->registry = std::make_unique<ActionRegistry>(made->services);
    }
    return *made;
}

// Closes the copy and lets its home go with it: the file is as large as the seeded one.
void dropSide()
{
    made->registry.reset();
    made->services->resolve<LocalDatabase>().closeDatabase().waitForFinished();
    made.reset();
}

ToolArgs pageArgs(const std::string &sort, int offset)
{
    ToolArgs args{{"app", seed::seededAppId(0).toStdString()}, {"limit", pageSize}};
    if (!sort.empty())
        args["sort"] = sort;
    if (offset > 0)
        args["offset"] = offset;
    return args;
}

ActionAnswer runPage(const std::string &sort, int offset)
{
    ActionCallContext context;
    context.origin = EActionOrigin::agent;
    return test::awaitTask(
        runAction(*side().registry, QStringLiteral("keywords_list"), pageArgs(sort, offset), context));
}

// The phrase and market of each keyword of a page, as ours answered it.
struct PageKey
{
    std::string phrase;
    std::string market;
};

std::vector<PageKey> keysOf(const ActionAnswer &answer)
{
    std::vector<PageKey> keys;
    for (const auto &keyword : answer.at("keywords"))
        keys.push_back({keyword.at("keyword").get<std::string>(), keyword.at("market").get<std::string>()});
    return keys;
}

void checkPage(const ActionAnswer &answer)
{
    // Ours must have made the whole page, or the ratio means nothing.
    qint64 shown = 0;
    for (const QString &market : sizes.markets)
        for (int phrase = 0; phrase < sizes.phrases; ++phrase)
            shown += seed::seededFlags(market, phrase, sizes).muted ? 0 : 1;
    if (answer.at("keywords").size() != size_t(pageSize) || answer.at("total").get<qint64>() != shown) {
        std::fprintf(stderr, "a short page: %s\n", answer.dump().substr(0, 300).c_str());
        std::abort();
    }
}

void oursPage(benchmark::State &state, const std::string &sort, int offset)
{
    for (auto _ : state) {
        const ActionAnswer answer = runPage(sort, offset);
        checkPage(answer);
        benchmark::DoNotOptimize(answer);
    }
}

void BM_A_DefaultPage_Ours(benchmark::State &state)
{
    oursPage(state, {}, 0);
}
void BM_B_KeywordPage_Ours(benchmark::State &state)
{
    oursPage(state, "keyword", 5000);
}

// A write that leaves the rows as they were; the remembered table is stale after it.
void touchFile()
{
    const QString uid = seed::seededKeywordUid(0, QStringLiteral("de"), 1);
    side()
        .services->resolve<LocalDatabase>()
        .run([uid](SqliteSession &s) {
            s.execute(QStringLiteral("UPDATE d_b_keyword_items SET note = note WHERE uid = ?"), {uid});
        })
        .waitForFinished();
}

void oursPageAfterWrite(benchmark::State &state, const std::string &sort, int offset)
{
    for (auto _ : state) {
        state.PauseTiming();
        touchFile();
        state.ResumeTiming();
        const ActionAnswer answer = runPage(sort, offset);
        checkPage(answer);
        benchmark::DoNotOptimize(answer);
    }
}

void BM_C_PageAfterWrite_Ours(benchmark::State &state)
{
    oursPageAfterWrite(state, {}, 0);
}
void BM_D_MiddlePageAfterWrite_Ours(benchmark::State &state)
{
    oursPageAfterWrite(state, {}, 3000);
}

// ---- the reference: the page's keywords and their last two searches, plain SQL ----

struct ReadCard
{
    std::string id;
    std::string name;
    std::string subtitle;
    std::string developer;
    qint64 ratings = 0;
    double stars = 0;
    std::string icon;
};

struct ReadKeyword
{
    std::string uid;
    std::string phrase;
    std::string market;
    bool muted = false;
    bool favorite = false;
    std::string note;
    std::string meaning;
    std::vector<std::string> ranking;
    std::vector<ReadCard> leaders;
    std::vector<std::string> rankingBefore;
};

std::string columnText(sqlite3_stmt *s, int i)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    return text ? std::string(text, size_t(sqlite3_column_bytes(s, i))) : std::string();
}

nlohmann::json parseColumn(sqlite3_stmt *s, int i)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    return nlohmann::json::parse(text, text + sqlite3_column_bytes(s, i));
}

std::vector<std::string> idsOf(const nlohmann::json &array)
{
    std::vector<std::string> ids;
    ids.reserve(array.size());
    for (const nlohmann::json &id : array)
        ids.push_back(id.get<std::string>());
    return ids;
}

ReadCard cardOf(const nlohmann::json &json)
{
    ReadCard card;
    card.id = json.at("id").get<std::string>();
    card.name = json.at("n").get<std::string>();
    if (const auto it = json.find("s"); it != json.end())
        card.subtitle = it->get<std::string>();
    if (const auto it = json.find("d"); it != json.end())
        card.developer = it->get<std::string>();
    card.ratings = json.at("r").get<qint64>();
    if (const auto it = json.find("st"); it != json.end())
        card.stars = it->get<double>();
    if (const auto it = json.find("i"); it != json.end())
        card.icon = it->get<std::string>();
    return card;
}

struct Reference
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *keyword = nullptr;
    sqlite3_stmt *searches = nullptr;

    explicit Reference(const QString &path)
    {
        bench::check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
        bench::check(sqlite3_prepare_v2(db,
                                        "SELECT uid, phrase, market_code, muted, favorite, note, meaning FROM "
                                        "d_b_keyword_items WHERE app_id = ? AND market_code = ? AND phrase = ?",
                                        -1, &keyword, nullptr),
                     db);
        bench::check(sqlite3_prepare_v2(db,
                                        "SELECT recency, ranking, leaders FROM d_b_snapshot_items WHERE market_code = "
                                        "? AND phrase = ? AND recency IN (1, 2)",
                                        -1, &searches, nullptr),
                     db);
    }
    ~Reference()
    {
        sqlite3_finalize(keyword);
        sqlite3_finalize(searches);
        sqlite3_close(db);
    }

    std::vector<ReadKeyword> read(const std::string &appId, const std::vector<PageKey> &keys)
    {
        std::vector<ReadKeyword> rows;
        bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        for (const PageKey &key : keys) {
            sqlite3_bind_text(keyword, 1, appId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(keyword, 2, key.market.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(keyword, 3, key.phrase.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(keyword) != SQLITE_ROW) {
                std::fprintf(stderr, "the reference found no keyword %s\n", key.phrase.c_str());
                std::abort();
            }
            ReadKeyword row;
            row.uid = columnText(keyword, 0);
            row.phrase = columnText(keyword, 1);
            row.market = columnText(keyword, 2);
            row.muted = sqlite3_column_int(keyword, 3) != 0;
            row.favorite = sqlite3_column_int(keyword, 4) != 0;
            row.note = columnText(keyword, 5);
            row.meaning = columnText(keyword, 6);
            sqlite3_reset(keyword);
            sqlite3_bind_text(searches, 1, key.market.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(searches, 2, key.phrase.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(searches) == SQLITE_ROW) {
                if (sqlite3_column_int(searches, 0) == 2) {
                    row.rankingBefore = idsOf(parseColumn(searches, 1));
                    continue;
                }
                row.ranking = idsOf(parseColumn(searches, 1));
                for (const nlohmann::json &leader : parseColumn(searches, 2))
                    row.leaders.push_back(cardOf(leader));
            }
            sqlite3_reset(searches);
            rows.push_back(std::move(row));
        }
        bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        return rows;
    }
};

void referencePage(benchmark::State &state, const std::string &sort, int offset)
{
    // The keys of ours' page, taken before the timing.
    const std::vector<PageKey> keys = keysOf(runPage(sort, offset));
    Reference reference(LocalDatabase::defaultFilePath());
    const std::string appId = seed::seededAppId(0).toStdString();
    for (auto _ : state) {
        const std::vector<ReadKeyword> rows = reference.read(appId, keys);
        if (rows.size() != size_t(pageSize) || rows.front().ranking.empty() || rows.front().leaders.empty()) {
            std::fprintf(stderr, "the reference read a short page\n");
            std::abort();
        }
        benchmark::DoNotOptimize(rows);
    }
}

void BM_A_DefaultPage_Reference(benchmark::State &state)
{
    referencePage(state, {}, 0);
}
void BM_B_KeywordPage_Reference(benchmark::State &state)
{
    referencePage(state, "keyword", 5000);
}
void BM_C_PageAfterWrite_Reference(benchmark::State &state)
{
    referencePage(state, {}, 0);
}
void BM_D_MiddlePageAfterWrite_Reference(benchmark::State &state)
{
    referencePage(state, {}, 3000);
}

} // namespace

BENCHMARK(BM_A_DefaultPage_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A_DefaultPage_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_B_KeywordPage_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_B_KeywordPage_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_C_PageAfterWrite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_C_PageAfterWrite_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D_MiddlePageAfterWrite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D_MiddlePageAfterWrite_Reference)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::takeHeavyUserSizeOptions(argc, argv, sizes);
    bench::writeHeavyUserOnce(seededFilePath(), sizes);
    side();
    const int code =
        bench::runPairs(argc, argv,
                        {{"(a) keywords_list --limit 10, most searched first / 10 rows and their last two searches",
                          "BM_A_DefaultPage_Ours", "BM_A_DefaultPage_Reference", bench::Ratio::Time},
                         {"(b) the same, sort keyword, offset 5,000", "BM_B_KeywordPage_Ours",
                          "BM_B_KeywordPage_Reference", bench::Ratio::Time},
                         {"(c) the same as (a), right after a write", "BM_C_PageAfterWrite_Ours",
                          "BM_C_PageAfterWrite_Reference", bench::Ratio::Time},
                         {"(d) the same, offset 3,000", "BM_D_MiddlePageAfterWrite_Ours",
                          "BM_D_MiddlePageAfterWrite_Reference", bench::Ratio::Time}});
    std::printf("\nGoal: each pair's ratio at most 3x.\n");
    dropSide();
    return code;
}
