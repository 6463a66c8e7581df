// The keyword export with history of the heavy user's app (1,500 phrases in each of us, de,
// fr, ru and jp: 7,500 keywords, a year of daily searches), each format from the app's
// keywords to the saved file: the history read (every stored search of the app's phrases,
// the app's place and the built-in numbers worked out of each) and the file's writing, as
// the export dialog runs them. Beside each, in the same run, a plain reader of the same
// stored rankings: python3's sqlite3 reading the app's keywords and, in one pass, every stored
// search of their phrases, decoding each ranking with json and finding the app's place in it,
// and writing a row per keyword and day with csv (python's start is in its time). Python,
// not a C++ loop: it is the plain reader a user would write, and the goal was set against it.
// Goal: each format within 3x of the plain read. Ours works the history out on a few workers
// and the plain read on one thread, so each pair runs pinned to one processor as well. The
// history read alone is printed beside the plain read too: it is nearly all of an export.
//
// The workbook holds at most 1,048,576 rows a sheet, so its export and its plain read take
// the last 120 days (900,000 rows); the CSV ZIP and the JSON take the whole year.
// Each side runs once a repetition, one repetition by default (--benchmark_repetitions=N for
// more): at the full sizes one run, unpinned and pinned, takes about four minutes.
// --seed_days=N and --seed_phrases=N change the sizes; the seeded file (about 6 GB at the
// full sizes) stays beside the program, named for its sizes, for the next run; the exports
// are removed at the end.
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/keywords/export/export_history.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/numbers/builtin_kit.h"

#include "bench/bench_reporter.h"
#include "bench/heavy_user_file.h"
#include "bench/heavy_user_keywords.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace quorvel;

namespace {

seed::HeavyUserSizes sizes;
constexpr int workbookDays = 120;

const QString benchName = QStringLiteral("export_history_bench");

// A file of this run beside the seeded one, named for the sizes.
QString benchFile(const QString &name)
{
    return bench::heavyUserRunFilePath(benchName, sizes, name);
}

QString databasePath()
{
    return bench::heavyUserFilePath(benchName, sizes);
}

LocalDatabase &database()
{
    static LocalDatabase *opened = bench::openHeavyUserFile(databasePath(), sizes);
    return *opened;
}

// The first day of the workbook's export: the last `workbookDays` days of the seed.
QString workbookFirstDay()
{
    return sizes.lastDay.addDays(1 - workbookDays).toString(Qt::ISODate);
}

// The app's keywords as the export dialog hands them over, before their history is read.
const KeywordExportData &appKeywords()
{
    static const KeywordExportData data = bench::heavyUserExportKeywords(database(), sizes);
    return data;
}

// An export is its history read, then its file written; the dialog runs one after the other.
// The CSV ZIP and the JSON read the same year of the same keywords, so each repetition reads
// that year once and writes both files from it, and each format's time is the read's plus
// its own writing. Every export is measured whole, its read included, once a repetition; the
// read, the slow half, runs once for both formats that share it.
struct HistoryRead
{
    std::optional<QString> firstDay;
    KeywordExportData data;
    std::vector<double> seconds; // of each read, in the order they ran
};

HistoryRead &yearRead()
{
    static HistoryRead read;
    return read;
}

HistoryRead &workbookRead()
{
    static HistoryRead read{workbookFirstDay(), {}, {}};
    return read;
}

void readHistory(HistoryRead &read)
{
    RowHistorySources sources;
    sources.database = &database();
    sources.rules = [] { return verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration); };
    QElapsedTimer clock;
    clock.start();
    read.data = test::awaitTask(withExportHistory(sources, appKeywords(), {}, read.firstDay));
    read.seconds.push_back(double(clock.nsecsElapsed()) / 1e9);
}

// The history read alone, beside the plain read of the same days.
void BM_HistoryReadYearOurs(benchmark::State &state)
{
    for (auto _ : state) {
        readHistory(yearRead());
        state.SetIterationTime(yearRead().seconds.back());
    }
}

void BM_HistoryReadWorkbookDaysOurs(benchmark::State &state)
{
    for (auto _ : state) {
        readHistory(workbookRead());
        state.SetIterationTime(workbookRead().seconds.back());
    }
}

// One format's whole export: the n-th run of a format takes the n-th read of its days (the
// one of its repetition); with none left to take (a filter or an order that ran no read
// first), it reads the history itself.
void exportOnce(benchmark::State &state, EExportFormat format, HistoryRead &read, std::size_t &taken)
{
    if (taken >= read.seconds.size()) {
        readHistory(read);
        taken = read.seconds.size() - 1;
    }
    const double readSeconds = read.seconds[taken++];
    qint64 days = 0;
    for (const KeywordWithHistory &entry : read.data.entries)
        days += qint64(entry.history.size());
    KeywordExportData data = read.data; // the writing takes its own copy, as the dialog hands it over
    QElapsedTimer clock;
    clock.start();
    const QString written = test::awaitTask(writeKeywordExport(
        std::move(data), format, true, benchFile(QStringLiteral("ours")), std::make_shared<CancelToken>()));
    state.SetIterationTime(readSeconds + double(clock.nsecsElapsed()) / 1e9);
    state.counters["rows"] = double(days);
    state.counters["bytes"] = double(QFileInfo(written).size());
}

void BM_ExportCsvZipOurs(benchmark::State &state)
{
    static std::size_t taken = 0;
    for (auto _ : state)
        exportOnce(state, EExportFormat::csv, yearRead(), taken);
}

void BM_ExportJsonOurs(benchmark::State &state)
{
    static std::size_t taken = 0;
    for (auto _ : state)
        exportOnce(state, EExportFormat::json, yearRead(), taken);
}

void BM_ExportXlsxOurs(benchmark::State &state)
{
    static std::size_t taken = 0;
    for (auto _ : state)
        exportOnce(state, EExportFormat::xlsx, workbookRead(), taken);
}

// The plain read: python3 with sqlite3, json and csv, in one pass over the stored searches
// in the file's order (a query per market would walk the table once for each).
const char *plainReader = R"(import csv, json, sqlite3, sys
path, app, store_id, first_day, out = sys.argv[1:6]
db = sqlite3.connect('file:' + path + '?mode=ro', uri=True)
tracked = set(db.execute('SELECT market_code, phrase FROM d_b_keyword_items WHERE app_id = ?', (app,)))
rows = 0
with open(out, 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f)
    w.writerow(['keyword', 'market', 'day', 'rank'])
    for phrase, market, day, ranking in db.execute(
            'SELECT phrase, market_code, day, ranking FROM d_b_snapshot_items'):
        if day < first_day or (market, phrase) not in tracked:
            continue
        ids = json.loads(ranking)
        w.writerow([phrase, market, day, ids.index(store_id) + 1 if store_id in ids else ''])
        rows += 1
print(rows)
)";

void plainRead(benchmark::State &state, const QString &firstDay)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(plainReader), databasePath(), seed::seededAppId(0),
                  seed::seededStoreId(0), firstDay, benchFile(QStringLiteral("reference.csv"))});
    python.waitForFinished(-1);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        state.SkipWithError("python3 failed");
        return;
    }
    state.counters["rows"] = python.readAllStandardOutput().trimmed().toDouble();
}

void BM_PlainReadYear(benchmark::State &state)
{
    for (auto _ : state)
        plainRead(state, QStringLiteral("0000"));
}

void BM_PlainReadWorkbookDays(benchmark::State &state)
{
    for (auto _ : state)
        plainRead(state, workbookFirstDay());
}

// In this order, one iteration each: a format's export follows the read it takes.
BENCHMARK(BM_HistoryReadYearOurs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsvZipOurs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportJsonOurs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadYear)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryReadWorkbookDaysOurs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXlsxOurs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadWorkbookDays)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One repetition of each unless the command line asks for more (a run, unpinned and pinned,
// takes about four minutes at the full sizes), in the order registered.
std::vector<char *> withDefaultRuns(int argc, char **argv)
{
    static char repetitions[] = "--benchmark_repetitions=1";
    static char inOrder[] = "--benchmark_enable_random_interleaving=false";
    std::vector<char *> args(argv, argv + argc);
    const auto given = [&](const char *flag) {
        return std::any_of(args.begin() + 1, args.end(),
                           [flag](const char *arg) { return std::strncmp(arg, flag, std::strlen(flag)) == 0; });
    };
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(inOrder);
    return args;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    bench::takeHeavyUserSizeOptions(argc, argv, sizes);
    std::printf("Heavy user: %d phrases x %lld markets x %d days; %zu keywords; the workbook from %s\n", sizes.phrases,
                static_cast<long long>(sizes.markets.size()), sizes.days, appKeywords().entries.size(),
                qPrintable(workbookFirstDay()));
    std::vector<char *> args = withDefaultRuns(argc, argv);
    const int code = bench::runPairs(int(args.size()), args.data(),
                                     {
                                         {"history read, a year", "BM_HistoryReadYearOurs", "BM_PlainReadYear",
                                          bench::Ratio::Time, bench::Cores::AlsoPinned},
                                         {"history read, 120 days", "BM_HistoryReadWorkbookDaysOurs",
                                          "BM_PlainReadWorkbookDays", bench::Ratio::Time, bench::Cores::AlsoPinned},
                                         {"CSV ZIP export with history, a year", "BM_ExportCsvZipOurs",
                                          "BM_PlainReadYear", bench::Ratio::Time, bench::Cores::AlsoPinned},
                                         {"JSON export with history, a year", "BM_ExportJsonOurs", "BM_PlainReadYear",
                                          bench::Ratio::Time, bench::Cores::AlsoPinned},
                                         {"workbook export with history, 120 days", "BM_ExportXlsxOurs",
                                          "BM_PlainReadWorkbookDays", bench::Ratio::Time, bench::Cores::AlsoPinned},
                                     });
    bench::removeHeavyUserRunFiles(benchName, sizes);
    return code;
}
