// (a) Resolving an agent's app argument among 1,000 tracked apps, by id, by whole name and by a
// part of a name, beside a bare loop over the same names lower-cased once beforehand. Ours
// takes the names from the index the apps repository keeps (checked against the list at
// each call), as toolAppArg does.
// (b) keywords_star, keywords_hide and keywords_remove of 5,000 keywords and keywords_add of
// 1,000 phrases in 5 markets, run as an agent through runAction over the real services on a
// file of 1,000 apps (one with 5,000 keywords in 10 markets), beside the same batched
// statements on the sqlite3 C API over a copy of the file; with the worst lateness of a 1 ms
// timer on the main thread while ours runs.

#include "app/ai/actions/tool_arguments.h"
#include "app/core/db/app_name_index.h"

#include "app/ai/actions/run_action.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "bench/bench_reporter.h"
#include "bench/raw_sqlite.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace quorvel;

namespace {

// Sets the program's own code against a hand-written counterpart, benchmark by benchmark, and main
// names the pairs whose times are compared. Part (a) searches one shared list of apps on both
// sides. Part (b) works on two database files with the same starting rows: ours() seeds one and
// copies it before the services open it, and Reference opens the copy. Both files outlive a single
// benchmark, so those that remove or add rows put them back with the clock paused. The runs of
// ours also feed one lateness figure, printed at the end.
const std::vector<TrackedApp> &thousandApps()
{
    static const std::vector<TrackedApp> apps = [] {
        std::vector<TrackedApp> made;
        for (int i = 0; i < 1000; ++i) {
            TrackedApp app;
            // Padded to four digits, so 7 gives id-0007 and the last app is id-0999, the one
            // textOf names.
            app.id = QStringLiteral("id-%1").arg(i, 4, 10, QLatin1Char('0'));
            app.storeId = QStringLiteral("%1").arg(100000 + i);
            app.name = QStringLiteral("Budget Planner %1").arg(i, 4, 10, QLatin1Char('0'));
            app.markets = {QStringLiteral("us")};
            made.push_back(app);
        }
        return made;
    }();
    return apps;
}

// The three ways an agent names the last app.
const char *textOf(int way)
{
    // All three lead to index 999: the exact id, the whole name in another case, and a part that,
    // once lower-cased, occurs only in "budget planner 0999". The way indexes this array directly,
    // so it must be 0 to 2.
    static const char *const texts[] = {"id-0999", "budget planner 0999", "NER 0999"};
    return texts[way];
}

void BM_ToolAppArg(benchmark::State &state)
{
    const auto &apps = thousandApps();
    const ToolArgs args{{"app", textOf(int(state.range(0)))}};
    const AppNameIndex names;
    // Called once before the loop, so that lower-casing the 1,000 names for the first time is not
    // timed.
    names.loweredNames(apps);
    for (auto _ : state) {
        // The result is held as a whole TrackedApp, while BM_BareLoop keeps only a pointer, so the
        // ratio includes the making of that object.
        TrackedApp found = resolveAppArg(apps, names.loweredNames(apps), args);
        benchmark::DoNotOptimize(found);
    }
}
// The argument is the way given to textOf and becomes part of the benchmark's name, as in
// BM_ToolAppArg/2, which main uses to form the pairs.
BENCHMARK(BM_ToolAppArg)->Arg(0)->Arg(1)->Arg(2);

// Reference: the same three lists over names lower-cased once, with no argument reading.
void BM_BareLoop(benchmark::State &state)
{
    const auto &apps = thousandApps();
    std::vector<QString> lowered;
    for (const auto &app : apps)
        lowered.push_back(app.name.toLower());
    const QString text = QString::fromLatin1(textOf(int(state.range(0))));
    for (auto _ : state) {
        // The text is folded inside the timed loop, as an argument arrives anew with each call;
        // only the names of the apps are prepared beforehand.
        const QString low = text.trimmed().toLower();
        const TrackedApp *byId = nullptr, *byName = nullptr, *byPart = nullptr;
        // The scan does not stop at a first hit, because an id further down outranks a name or a
        // part found earlier. Each null check keeps the first match of its kind and spares the
        // comparison after it.
        for (std::size_t i = 0; i < apps.size(); ++i) {
            if (!byId && (apps[i].id == text || apps[i].storeId == text))
                byId = &apps[i];
            if (!byName && lowered[i] == low)
                byName = &apps[i];
            if (!byPart && lowered[i].contains(low))
                byPart = &apps[i];
        }
        // An id wins over a whole name, and that over a part. "budget planner 0999" sets both
        // byName and byPart; "NER 0999" sets byPart alone.
        const TrackedApp *found = byId ? byId : byName ? byName : byPart;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareLoop)->Arg(0)->Arg(1)->Arg(2);

// ---- (b) the keyword writes ----

const QStringList tenMarkets = {"us", "de", "gb", "fr", "it", "es", "jp", "ca", "au", "br"};
// These are among the ten markets that "a0" tracks already, so keywords_add brings new phrases but
// no new market.
const QStringList fiveMarkets = {"us", "de", "gb", "fr", "it"};
constexpr int batch = 400;

// The seed, the arguments of the actions and the reference all build their phrases here, because
// rows are found by their exact text. The prefix brings its own space: "new phrase " and 7 give
// "new phrase 0007".
QString phraseOf(const char *prefix, int i)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
}

// 1,000 apps; "a0" tracks the ten markets with 500 phrases in each.
void seedFile(const QString &path)
{
    // No table is made here: on a file without them the prepares below would fail, so the services
    // must have set up the database before this runs.
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // One transaction holds all 6,000 inserts; without it SQLite would commit each row by itself,
    // which is far slower.
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *app = nullptr;
    bench::check(
        sqlite3_prepare_v2(db,
                           "INSERT INTO d_b_app_items (id, store_id, store, name, developer, categories, kind, "
                           "markets, about, since, \"order\") VALUES (?, ?, 'appStore', ?, '', '[]', 'mine', ?, "
                           "'', 1772355600, ?)",
                           -1, &app, nullptr),
        db);
    // Writes the list as JSON text by hand, ["us","de",...,"br"]; plain country codes need no
    // escaping.
    const QString markets = QStringLiteral("[\"") + tenMarkets.join(QStringLiteral("\",\"")) + QStringLiteral("\"]");
    for (int i = 0; i < 1000; ++i) {
        bench::bindText(app, 1, QStringLiteral("a%1").arg(i));
        bench::bindText(app, 2, QString::number(100000 + i));
        bench::bindText(app, 3, QStringLiteral("Budget Planner %1").arg(i, 4, 10, QLatin1Char('0')));
        bench::bindText(app, 4, i == 0 ? markets : QStringLiteral("[\"us\"]"));
        sqlite3_bind_int(app, 5, i);
        bench::check(sqlite3_step(app), db);
        // A stepped statement must be reset before it can take new values. The reset keeps the old
        // bindings, but each turn binds all five again.
        sqlite3_reset(app);
    }
    sqlite3_finalize(app);
    sqlite3_stmt *keyword = nullptr;
    bench::check(sqlite3_prepare_v2(db,
                                    "INSERT INTO d_b_keyword_items (uid, app_id, market_code, phrase, origin, brand, "
                                    "proof, muted, favorite, note, since) VALUES (?, 'a0', ?, ?, 'typed', 0, "
                                    "'unchecked', 0, 0, '', 1772355600)",
                                    -1, &keyword, nullptr),
                 db);
    for (const QString &market : tenMarkets)
        for (int i = 0; i < 500; ++i) {
            // The market is part of the uid, as in us-p0007, since the same 500 phrases occur in
            // all ten markets.
            bench::bindText(keyword, 1, market + QLatin1Char('-') + phraseOf("p", i));
            bench::bindText(keyword, 2, market);
            bench::bindText(keyword, 3, phraseOf("budget phrase ", i));
            bench::check(sqlite3_step(keyword), db);
            sqlite3_reset(keyword);
        }
    // Statements are finalized before the close, as sqlite3_close refuses a connection that still
    // has one.
    sqlite3_finalize(keyword);
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

ToolArgs everyKeyword()
{
    // Ten markets times 500 phrases give 5,000 pairs, the same ones seedFile writes; the counts
    // expected below rest on that match.
    ToolArgs keywords = ToolArgs::array();
    for (const QString &market : tenMarkets)
        for (int i = 0; i < 500; ++i)
            keywords.push_back(
                {{"keyword", phraseOf("budget phrase ", i).toStdString()}, {"market", market.toStdString()}});
    return keywords;
}

ToolArgs newPhrases()
{
    ToolArgs phrases = ToolArgs::array();
    for (int i = 0; i < 1000; ++i)
        phrases.push_back(phraseOf("new phrase ", i).toStdString());
    return phrases;
}

ToolArgs marketsJson(const QStringList &markets)
{
    ToolArgs list = ToolArgs::array();
    for (const QString &market : markets)
        list.push_back(market.toStdString());
    return list;
}

// The services over the seeded file, made once for every run of (b).
struct Ours
{
    test::ScopedHome home;
    std::shared_ptr<ServiceContainer> services;
    std::unique_ptr<ActionRegistry> registry;
    QString referencePath;
};

Ours &ours()
{
    // Made on first use and never deleted, so the services are not torn down by static
    // destruction, after the QCoreApplication of main is gone.
    static Ours *instance = [] {
        auto *made = new Ours;
        ServiceSeeds seeds;
        addKeywordServiceRows(seeds);
        // This first round of services leaves a database with its tables for seedFile to fill. It
        // is disposed and released before the raw connection writes, and the second round starts
        // over the seeded rows.
        auto first = test::awaitTask(registerServices(seeds));
        test::awaitTask(first->resolve<AppsRepository>().loadAllApps());
        test::awaitTask(first->disposeAll());
        first.reset();
        seedFile(LocalDatabase::defaultFilePath());
        made->referencePath = made->home.filePath(QStringLiteral("reference.sqlite"));
        // Copied after seedFile has closed its connection and before the services return, so the
        // reference starts from the same rows and holds no write of ours. The copy takes this one
        // file only, not a write-ahead log beside it.
        QFile::copy(LocalDatabase::defaultFilePath(), made->referencePath);
        made->services = test::awaitTask(registerServices(seeds));
        made->registry = std::make_unique<ActionRegistry>(made->services);
        return made;
    }();
    return *instance;
}

// The maximum over all calls of runOurs, never set back between benchmarks; calls made while the
// benchmark clock is paused count too.
double worstLatenessMs = 0;

// Ours must have done the whole work, or the ratio means nothing.
void expectCount(const ActionAnswer &answer, const char *key, int count)
{
    // The key is looked for first, so an answer without it, such as a failure, is printed whole
    // instead of failing in at().
    if (!answer.contains(key) || answer.at(key).get<int>() != count) {
        std::fprintf(stderr, "expected %s %d: %s\n", key, count, answer.dump().c_str());
        std::abort();
    }
}

ActionAnswer runOurs(const char *name, ToolArgs args)
{
    // The timer lives on the calling thread and can tick only while that thread's event loop
    // turns, so a long gap between ticks means that something held the thread.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The gap since the last tick, less the 1 ms due: ticks at 3 ms and 11.5 ms give 7.5 ms.
        // An early tick gives a negative value, which the maximum drops.
        worstLatenessMs = std::max(worstLatenessMs, double(now - last) / 1e6 - 1.0);
        last = now;
    });
    clock.start();
    timer.start();
    ActionCallContext context;
    context.origin = EActionOrigin::agent;
    ActionAnswer answer =
        test::awaitTask(runAction(*ours().registry, QString::fromLatin1(name), std::move(args), context));
    // Counts the stretch after the last tick too. If the thread is held until the answer is there,
    // no tick reports it: a last tick at 40 ms and an answer at 95 ms give 54 ms.
    worstLatenessMs = std::max(worstLatenessMs, double(clock.nsecsElapsed() - last) / 1e6 - 1.0);
    return answer;
}

void BM_OursMark(benchmark::State &state)
{
    const bool star = state.range(0) == 0;
    const ToolArgs keywords = everyKeyword();
    // Turned over after each pass, so that a pass writes the opposite of what the pass before it
    // left.
    bool on = true;
    for (auto _ : state) {
        // runOurs takes its arguments over, so each pass copies the 5,000 pairs, and that copy is
        // part of the time.
        ToolArgs args{{"app", "a0"}, {"keywords", keywords}, {star ? "starred" : "hidden", on}};
        expectCount(runOurs(star ? "keywords_star" : "keywords_hide", std::move(args)), "changed", 5000);
        on = !on;
    }
}
BENCHMARK(BM_OursMark)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OursRemove(benchmark::State &state)
{
    const ToolArgs keywords = everyKeyword();
    ToolArgs phrases = ToolArgs::array();
    for (int i = 0; i < 500; ++i)
        phrases.push_back(phraseOf("budget phrase ", i).toStdString());
    for (auto _ : state) {
        expectCount(runOurs("keywords_remove", {{"app", "a0"}, {"keywords", keywords}}), "removed", 5000);
        // The rows go back untimed, 500 phrases in ten markets, so that the next pass again has
        // 5,000 to remove. The count expected of the add also shows that the removal took them
        // all.
        state.PauseTiming();
        expectCount(
            runOurs("keywords_add", {{"app", "a0"}, {"phrases", phrases}, {"markets", marketsJson(tenMarkets)}}),
            "added", 5000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OursRemove)->Unit(benchmark::kMillisecond);

void BM_OursAdd(benchmark::State &state)
{
    const ToolArgs phrases = newPhrases();
    // The 5,000 pairs that undo one add, built ahead because keywords_remove takes a keyword and
    // market for each row, while keywords_add takes phrases and markets apart.
    ToolArgs added = ToolArgs::array();
    for (const QString &market : fiveMarkets)
        for (const auto &phrase : phrases)
            added.push_back({{"keyword", phrase}, {"market", market.toStdString()}});
    for (auto _ : state) {
        expectCount(
            runOurs("keywords_add", {{"app", "a0"}, {"phrases", phrases}, {"markets", marketsJson(fiveMarkets)}}),
            "added", 5000);
        state.PauseTiming();
        expectCount(runOurs("keywords_remove", {{"app", "a0"}, {"keywords", added}}), "removed", 5000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OursAdd)->Unit(benchmark::kMillisecond);

// The reference: the app's keywords read, then the same statements, 400 uids to one, in
// one transaction on the C API.
struct Reference
{
    sqlite3 *db = nullptr;
    Reference()
    {
        // Asking ours() for the path also makes the copy if no benchmark has yet. Each Reference
        // opens this same file, so changes left by one are seen by the next.
        bench::check(sqlite3_open(ours().referencePath.toUtf8().constData(), &db), db);
        // SQLite keeps this mode in the file, so it holds for later connections as well.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    ~Reference() { sqlite3_close(db); }

    // The uids of the app's keywords that the (market, phrase) pairs name.
    std::vector<std::string> uidsOf(const std::vector<std::pair<std::string, std::string>> &wanted)
    {
        // One query reads all keywords of the app into a map, and the pairs are then looked up in
        // memory rather than by a query each.
        std::map<std::pair<std::string, std::string>, std::string> byKey;
        sqlite3_stmt *s = nullptr;
        bench::check(sqlite3_prepare_v2(db,
                                        "SELECT uid, market_code, phrase FROM d_b_keyword_items WHERE app_id = 'a0'",
                                        -1, &s, nullptr),
                     db);
        // The texts are copied into strings at once, as the pointers from sqlite3_column_text do
        // not outlast the next step.
        while (sqlite3_step(s) == SQLITE_ROW)
            byKey[{reinterpret_cast<const char *>(sqlite3_column_text(s, 1)),
                   reinterpret_cast<const char *>(sqlite3_column_text(s, 2))}] =
                reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        std::vector<std::string> uids;
        // Pairs without a row are left out, so the result can be shorter than the list wanted;
        // before an add it is empty.
        for (const auto &key : wanted)
            if (auto it = byKey.find(key); it != byKey.end())
                uids.push_back(it->second);
        return uids;
    }

    // The head is the statement up to its WHERE and must hold no parameters of its own, since the
    // uids are bound from 1. With no uids, the transaction is opened and committed empty.
    void batched(const std::string &head, const std::vector<std::string> &uids)
    {
        bench::check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        for (std::size_t start = 0; start < uids.size(); start += batch) {
            // The last batch takes what is left: 5,000 uids make 12 statements of 400 and one of
            // 200. The text is built for each batch, as the number of placeholders follows the
            // count.
            const std::size_t count = std::min<std::size_t>(batch, uids.size() - start);
            std::string sql = head + " WHERE app_id = 'a0' AND uid IN (";
            for (std::size_t i = 0; i < count; ++i)
                sql += i == 0 ? "?" : ", ?";
            sql += ")";
            sqlite3_stmt *s = nullptr;
            bench::check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db);
            // SQLITE_STATIC makes SQLite use the strings in place without a copy; uids must
            // therefore stay unchanged until the statement is finalized.
            for (std::size_t i = 0; i < count; ++i)
                sqlite3_bind_text(s, int(i + 1), uids[start + i].c_str(), -1, SQLITE_STATIC);
            bench::check(sqlite3_step(s), db);
            sqlite3_finalize(s);
        }
        bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }

    void insert(const QStringList &markets, const char *prefix, int count)
    {
        bench::check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        sqlite3_stmt *s = nullptr;
        bench::check(
            sqlite3_prepare_v2(db,
                               "INSERT INTO d_b_keyword_items (uid, app_id, market_code, phrase, origin, brand, "
                               "proof, muted, favorite, note, since) VALUES (?, 'a0', ?, ?, 'typed', 0, "
                               "'unchecked', 0, 0, '', 1772355600)",
                               -1, &s, nullptr),
            db);
        for (const QString &market : markets)
            for (int i = 0; i < count; ++i) {
                // Rows put back after a removal get uids such as us-budget phrase 0007 instead of
                // the seeded us-p0007. Nothing depends on the difference, because uidsOf finds
                // them by market and phrase.
                bench::bindText(s, 1, market + QLatin1Char('-') + phraseOf(prefix, i));
                bench::bindText(s, 2, market);
                bench::bindText(s, 3, phraseOf(prefix, i));
                bench::check(sqlite3_step(s), db);
                sqlite3_reset(s);
            }
        sqlite3_finalize(s);
        bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
};

std::vector<std::pair<std::string, std::string>> pairsOf(const QStringList &markets, const char *prefix, int count)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const QString &market : markets)
        for (int i = 0; i < count; ++i)
            pairs.emplace_back(market.toStdString(), phraseOf(prefix, i).toStdString());
    return pairs;
}

void BM_ReferenceMark(benchmark::State &state)
{
    Reference reference;
    const auto wanted = pairsOf(tenMarkets, "budget phrase ", 500);
    // Joined into the SQL text because a column name cannot be a bound parameter. Argument 0 is
    // the counterpart of starring and 1 of hiding, in the order BM_OursMark uses.
    const std::string column = state.range(0) == 0 ? "favorite" : "muted";
    bool on = true;
    for (auto _ : state) {
        reference.batched("UPDATE d_b_keyword_items SET " + column + " = " + (on ? "1" : "0"),
                          reference.uidsOf(wanted));
        on = !on;
    }
}
BENCHMARK(BM_ReferenceMark)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReferenceRemove(benchmark::State &state)
{
    Reference reference;
    const auto wanted = pairsOf(tenMarkets, "budget phrase ", 500);
    for (auto _ : state) {
        reference.batched("DELETE FROM d_b_keyword_items", reference.uidsOf(wanted));
        // Restored outside the timing, or the next pass would find no uids and time an empty
        // transaction.
        state.PauseTiming();
        reference.insert(tenMarkets, "budget phrase ", 500);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReferenceRemove)->Unit(benchmark::kMillisecond);

void BM_ReferenceAdd(benchmark::State &state)
{
    Reference reference;
    const auto added = pairsOf(fiveMarkets, "new phrase ", 1000);
    for (auto _ : state) {
        // The phrases tracked already are read first, as the add does.
        benchmark::DoNotOptimize(reference.uidsOf(added));
        reference.insert(fiveMarkets, "new phrase ", 1000);
        state.PauseTiming();
        // The uids are read again, since the read before the insert could not find the new rows.
        reference.batched("DELETE FROM d_b_keyword_items", reference.uidsOf(added));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReferenceAdd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The names must match the registered benchmarks, with the argument after the slash; a renamed
    // benchmark or changed Arg has to be followed here.
    const int code = quorvel::bench::runPairs(
        argc, argv,
        {{"app by id", "BM_ToolAppArg/0", "BM_BareLoop/0", quorvel::bench::Ratio::Time},
         {"app by whole name", "BM_ToolAppArg/1", "BM_BareLoop/1", quorvel::bench::Ratio::Time},
         {"app by a part of its name", "BM_ToolAppArg/2", "BM_BareLoop/2", quorvel::bench::Ratio::Time},
         {"keywords_star of 5,000", "BM_OursMark/0", "BM_ReferenceMark/0", quorvel::bench::Ratio::Time},
         {"keywords_hide of 5,000", "BM_OursMark/1", "BM_ReferenceMark/1", quorvel::bench::Ratio::Time},
         {"keywords_remove of 5,000", "BM_OursRemove", "BM_ReferenceRemove", quorvel::bench::Ratio::Time},
         {"keywords_add of 1,000 in 5 markets", "BM_OursAdd", "BM_ReferenceAdd", quorvel::bench::Ratio::Time}});
    // Printed after the runs, when the maximum is final; it stays 0.00 if no benchmark of ours
    // from (b) ran.
    std::printf("\n(b) worst lateness of a 1 ms timer on the main thread while ours ran: %.2f ms\n", worstLatenessMs);
    return code;
}
