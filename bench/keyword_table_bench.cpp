// The keyword table over a heavy user's file (one App Store app, 1,500 phrases in us, de,
// fr, ru and jp: 7,500 rows; a year of daily searches, 100-id rankings holding the app at
// varying places or not; ten leaders titled in the market's language; listings; one
// module's numbers), each beside a plain reference over the same data:
// (a) buildKeywordTable beside raw sqlite3 reads, nlohmann decoding and the rows built in a
//     plain loop, with the worst lateness of a 1 ms timer on the main thread while ours runs;
// (b) regrouping the shown rows beside a hash of phrases and std::sort;
// (c) sorting by every column both ways beside std::sort over precomputed values;
// (d) the text filter as typed (Latin, Cyrillic, Japanese) beside a plain contains loop;
// (e) the workspace's recompute after one filter change beside a filter loop, std::sort and
//     the plain regroup;
// (f) building every row with one match cache for the pass beside a cache per row;
// and the heap bytes per row of one built table beside the reference's.
// Goals: (a) within 1.3x and no stall over 16 ms; (b) to (e) within 2x and each under 16 ms;
// (f) at least twice as fast; a table at most twice the reference's bytes.
//
// The file is written once per size by the seeded generator and reused. --seed_days=N and
// --seed_phrases=N change the sizes (a smaller file for a quick look).
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/table/keyword_filters.h"
#include "app/keywords/table/keyword_groups.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_table_builder.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/keywords/table/keyword_workspace.h"

#include "bench/bench_reporter.h"
#include "bench/heavy_user_file.h"
#include "bench/process_figures.h"
#include "bench/raw_sqlite.h"
#include "bench/reference_keyword_rows.h"
#include "app/core/development/heavy_user_seed.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

using namespace quorvel;

namespace {

seed::HeavyUserSizes sizes;

QString databasePath()
{
    return bench::heavyUserFilePath(QStringLiteral("keyword_table_bench"), sizes);
}

VerdictRules benchRules()
{
    static const VerdictRules rules = verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
    return rules;
}

// ---- our side: the app's stores and the table builder over the file ----

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &out, QEventLoop &loop, bool &done)
{
    out = co_await std::move(task);
    done = true;
    loop.quit();
}

template <typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> out;
    capture<T>(std::move(task), out, loop, done);
    if (!done)
        loop.exec();
    return std::move(*out);
}

struct Ours
{
    LocalDatabase db{databasePath()};
    AppsRepository apps{db};
    KeywordsStore keywords{db};
    NumbersStore numbers{db};
    SnapshotsStore snapshots{db};

    KeywordTableSources sources()
    {
        KeywordTableSources s;
        s.apps = &apps;
        s.keywords = &keywords;
        s.numbers = &numbers;
        s.snapshots = &snapshots;
        s.settings = [] { return defaultSettings(); };
        s.rules = [] { return benchRules(); };
        s.now = [] { return QDateTime(QDate(2026, 12, 31), QTime(8, 0), Qt::UTC); };
        return s;
    }
    KeywordTableBuilder builder{sources()};
};

Ours &ours()
{
    static Ours instance;
    return instance;
}

// The worst lateness of a 1 ms timer on the main thread in each build of (a).
std::vector<double> buildLatenessMs;

KeywordTable buildOurs()
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    double worst = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, double(now - last) / 1e6 - 1.0);
        last = now;
    });
    clock.start();
    timer.start();
    KeywordTable table = await(ours().builder.buildKeywordTable(seed::seededAppId(0)));
    const qint64 end = clock.nsecsElapsed();
    buildLatenessMs.push_back(std::max(worst, double(end - last) / 1e6 - 1.0));
    return table;
}

void printBuildLateness()
{
    if (buildLatenessMs.empty())
        return;
    std::vector<double> sorted = buildLatenessMs;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "\n(a) worst lateness of a 1 ms timer on the main thread per build: median %.2f ms [%.2f-%.2f] over %zu "
        "builds\n",
        sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
}

// ---- the reference: raw sqlite3, nlohmann, std::vector, the rows built in a plain loop ----

struct Raw
{
    sqlite3 *db = nullptr;
    Raw() { sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Raw() { sqlite3_close(db); }
};

Raw &raw()
{
    static Raw instance;
    return instance;
}

std::vector<KeywordRow> buildReference()
{
    return bench::readReferenceKeywordRows(raw().db, seed::seededAppId(0), benchRules());
}

// What a row shows, for comparing ours with the reference.
bool sameRow(const KeywordRow &a, const KeywordRow &b)
{
    return a.keyword == b.keyword && a.day() == b.day() && a.rank() == b.rank() && a.rankBefore() == b.rankBefore() &&
        a.dayBefore() == b.dayBefore() && a.answerSize == b.answerSize && a.builtIn == b.builtIn &&
        a.verdict == b.verdict && a.spot == b.spot && a.reach == b.reach && a.ranking() == b.ranking() &&
        a.rankingBefore() == b.rankingBefore() && a.leaders() == b.leaders() &&
        a.leaderRelevance() == b.leaderRelevance() && a.numbersBySource == b.numbersBySource &&
        a.numberResults == b.numberResults;
}

bool sameRows(std::vector<KeywordRow> a, std::vector<KeywordRow> b)
{
    auto byUid = [](const KeywordRow &x, const KeywordRow &y) { return x.keyword.uid < y.keyword.uid; };
    std::sort(a.begin(), a.end(), byUid);
    std::sort(b.begin(), b.end(), byUid);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameRow);
}

const KeywordTable &table()
{
    static const KeywordTable built = buildOurs();
    return built;
}

const std::vector<KeywordRow> &rows()
{
    return table().rows;
}

void BM_A_BuildTable_Ours(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildOurs());
}

void BM_A_BuildTable_Reference(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReference());
}

// ---- (f) the rows of the pass, one match cache against one per row ----

struct PassInputs
{
    std::vector<DBKeywordItem> keywords;
    std::vector<SnapshotPair> pairs;
    std::vector<std::optional<StoreListing>> listings;
};

// The inputs of the built rows, taken back from them.
const PassInputs &passInputs()
{
    static const PassInputs inputs = [] {
        PassInputs in;
        for (const KeywordRow &row : rows()) {
            in.keywords.push_back(row.keyword);
            SnapshotPair pair;
            if (row.day()) {
                SearchSnapshot latest;
                latest.phrase = row.keyword.phrase;
                latest.marketCode = row.keyword.marketCode;
                latest.day = *row.day();
                latest.ranking = row.ranking();
                latest.leaders = row.leaders();
                pair.latest = latest;
            }
            if (row.dayBefore())
                pair.previous = DayRanking{*row.dayBefore(), row.rankingBefore()};
            in.pairs.push_back(pair);
            StoreListing listing;
            listing.marketCode = row.keyword.marketCode;
            listing.name = QStringLiteral("chess clock");
            in.listings.push_back(listing);
        }
        return in;
    }();
    return inputs;
}

std::vector<KeywordRow> buildRows(bool oneCache)
{
    const PassInputs &in = passInputs();
    std::vector<KeywordRow> built;
    built.reserve(in.keywords.size());
    PhraseMatchCache shared;
    for (size_t i = 0; i < in.keywords.size(); ++i) {
        PhraseMatchCache own;
        built.push_back(buildKeywordRow(oneCache ? shared : own, in.keywords[i], in.listings[i], 500.0, in.pairs[i],
                                        seed::seededStoreId(0), 1, benchRules()));
    }
    return built;
}

void BM_F_RowsOneCache_Ours(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildRows(true));
}
void BM_F_RowsCachePerRow_Reference(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildRows(false));
}

// ---- (c) sorting ----

// Every number column both ways (the day, rival and source keys have nothing chosen).
const KeywordColumn numberColumns[] = {KeywordColumn::rank,    KeywordColumn::change, KeywordColumn::direct,
                                       KeywordColumn::floor,   KeywordColumn::volume, KeywordColumn::difficulty,
                                       KeywordColumn::verdict, KeywordColumn::keyword};

void BM_C_SortEveryKey_Ours(benchmark::State &state)
{
    KeywordSort sort;
    for (auto _ : state)
        for (KeywordColumn column : numberColumns)
            for (bool ascending : {true, false}) {
                sort.sortKey = column;
                sort.sortAscending = ascending;
                benchmark::DoNotOptimize(sortKeywordRows(sort, rows()));
            }
}

// Values taken beforehand, rows copied out in order: the least a sort can do.
std::vector<KeywordRow> plainSort(KeywordColumn column, bool ascending, const std::vector<const KeywordRow *> &from)
{
    const KeywordSort values;
    struct Entry
    {
        std::optional<double> value;
        const KeywordRow *row;
    };
    std::vector<Entry> entries;
    entries.reserve(from.size());
    for (const KeywordRow *row : from)
        entries.push_back(
            {column == KeywordColumn::keyword ? std::nullopt : keywordColumnValue(values, *row, column), row});
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (column == KeywordColumn::keyword) {
            if (a.row->keyword.phrase != b.row->keyword.phrase)
                return ascending ? a.row->keyword.phrase < b.row->keyword.phrase
                                 : b.row->keyword.phrase < a.row->keyword.phrase;
        } else if (a.value != b.value) {
            if (!a.value || !b.value)
                return bool(a.value);
            return ascending ? *a.value < *b.value : *b.value < *a.value;
        }
        if (a.row->keyword.phrase != b.row->keyword.phrase)
            return a.row->keyword.phrase < b.row->keyword.phrase;
        return a.row->keyword.marketCode < b.row->keyword.marketCode;
    });
    std::vector<KeywordRow> sorted;
    sorted.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        if (entry.row->keyword.favorite)
            sorted.push_back(*entry.row);
    for (const Entry &entry : std::as_const(entries))
        if (!entry.row->keyword.favorite)
            sorted.push_back(*entry.row);
    return sorted;
}

std::vector<const KeywordRow *> pointersTo(const std::vector<KeywordRow> &list)
{
    std::vector<const KeywordRow *> out;
    out.reserve(list.size());
    for (const KeywordRow &row : list)
        out.push_back(&row);
    return out;
}

void BM_C_SortEveryKey_Reference(benchmark::State &state)
{
    const std::vector<const KeywordRow *> all = pointersTo(rows());
    for (auto _ : state)
        for (KeywordColumn column : numberColumns)
            for (bool ascending : {true, false})
                benchmark::DoNotOptimize(plainSort(column, ascending, all));
}

// ---- (d) the text filter as typed ----

const QStringList typed[] = {
    {"c", "ch", "che", "ches", "chess"}, {"ш", "ша", "шах", "шахм", "шахматы"}, {"チ", "チェ", "チェス"}};

void BM_D_TextFilterTyped_Ours(benchmark::State &state)
{
    KeywordFilters filters;
    const KeywordSort sort;
    for (auto _ : state)
        for (const QStringList &letters : typed)
            for (const QString &text : letters) {
                filters.searchText = text;
                benchmark::DoNotOptimize(computeShownRows(filters, sort, rows()));
            }
}

std::vector<KeywordRow> plainFilter(const QString &text)
{
    std::vector<const KeywordRow *> kept;
    for (const KeywordRow &row : rows())
        if (!row.keyword.muted && row.keyword.phrase.toLower().contains(text))
            kept.push_back(&row);
    return plainSort(KeywordColumn::volume, false, kept);
}

void BM_D_TextFilterTyped_Reference(benchmark::State &state)
{
    for (auto _ : state)
        for (const QStringList &letters : typed)
            for (const QString &text : letters)
                benchmark::DoNotOptimize(plainFilter(text));
}

// ---- (b) regrouping ----

std::vector<KeywordRow> visibleRows()
{
    std::vector<KeywordRow> visible;
    for (const KeywordRow &row : rows())
        if (!row.keyword.muted)
            visible.push_back(row);
    return visible;
}

const std::vector<KeywordRow> &shownRows()
{
    static const std::vector<KeywordRow> shown = computeShownRows(KeywordFilters(), KeywordSort(), rows());
    return shown;
}

// A phrase's rows with the range of the volume column (the default order), as plainly as
// it can be worked out.
struct PlainGroup
{
    QString phrase;
    std::vector<KeywordRow> rows;
    std::map<QString, KeywordRow> byMarket;
    std::optional<double> most;
    std::optional<double> least;
    int favorites = 0;
};

std::vector<PlainGroup> plainGroups(const std::vector<KeywordRow> &shown, const std::vector<KeywordRow> &visible)
{
    std::vector<PlainGroup> groups;
    std::unordered_map<QString, size_t> indexOf;
    for (const KeywordRow &row : shown) {
        const auto [it, fresh] = indexOf.emplace(row.keyword.phrase, groups.size());
        if (fresh)
            groups.push_back(PlainGroup{row.keyword.phrase, {}, {}, {}, {}, 0});
        PlainGroup &group = groups[it->second];
        group.rows.push_back(row);
        if (const std::optional<int> volume = shownVolume(row)) {
            group.most = std::max(group.most.value_or(*volume), double(*volume));
            group.least = std::min(group.least.value_or(*volume), double(*volume));
        }
        group.favorites += row.keyword.favorite;
    }
    for (const KeywordRow &row : visible)
        if (const auto it = indexOf.find(row.keyword.phrase); it != indexOf.end())
            groups[it->second].byMarket[row.keyword.marketCode] = row;
    std::sort(groups.begin(), groups.end(), [](const PlainGroup &a, const PlainGroup &b) {
        if ((a.favorites > 0) != (b.favorites > 0))
            return a.favorites > 0;
        if (bool(a.most) != bool(b.most))
            return bool(a.most);
        if (a.most && *a.most != *b.most)
            return *a.most > *b.most;
        if (a.least && *a.least != *b.least)
            return *a.least > *b.least;
        return a.phrase < b.phrase;
    });
    return groups;
}

void BM_B_Regroup_Ours(benchmark::State &state)
{
    const std::vector<KeywordRow> visible = visibleRows();
    const KeywordSort sort;
    for (auto _ : state)
        benchmark::DoNotOptimize(groupKeywordRows(sort, shownRows(), visible));
}

void BM_B_Regroup_Reference(benchmark::State &state)
{
    const std::vector<KeywordRow> visible = visibleRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(plainGroups(shownRows(), visible));
}

// ---- (e) the workspace's recompute after one filter change ----

// Two filters the user flips between: every row, and the target verdicts only.
KeywordFilters filterTurn(int turn)
{
    KeywordFilters filters;
    if (turn % 2)
        filters.verdicts = {EStance::target};
    return filters;
}

void BM_E_WorkspaceFilterChange_Ours(benchmark::State &state)
{
    KeywordWorkspace workspace;
    workspace.setTable(table());
    workspace.recomputeNow();
    int turn = 0;
    for (auto _ : state) {
        workspace.setFilters(filterTurn(++turn));
        workspace.recomputeNow();
        const std::size_t shown = workspace.shownRows().size();
        benchmark::DoNotOptimize(shown);
    }
}

struct PlainView
{
    std::vector<KeywordRow> shown;
    std::vector<PlainGroup> groups;
};

PlainView plainRecompute(const KeywordFilters &filters, const std::vector<const KeywordRow *> &all,
                         const std::vector<KeywordRow> &visible)
{
    std::vector<const KeywordRow *> kept;
    for (const KeywordRow *row : all)
        if (!row->keyword.muted && (filters.verdicts.empty() || std::ranges::count(filters.verdicts, row->verdict) > 0))
            kept.push_back(row);
    PlainView view;
    view.shown = plainSort(KeywordColumn::volume, false, kept);
    view.groups = plainGroups(view.shown, visible);
    return view;
}

void BM_E_WorkspaceFilterChange_Reference(benchmark::State &state)
{
    const std::vector<const KeywordRow *> all = pointersTo(rows());
    const std::vector<KeywordRow> visible = visibleRows();
    int turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRecompute(filterTurn(++turn), all, visible));
}

// ---- agreement and memory ----

// Rows kept as a list or as pointers into a table.
template <typename Rows>
QStringList uidsOf(const Rows &list)
{
    QStringList out;
    for (const KeywordRow &row : list)
        out << row.keyword.uid;
    return out;
}

const KeywordRow &rowOf(const KeywordRow &row)
{
    return row;
}

const KeywordRow &rowOf(const KeywordRow *row)
{
    return *row;
}

template <typename Group>
QStringList phrasesOf(const std::vector<Group> &groups)
{
    QStringList out;
    for (const Group &group : groups) {
        out << group.phrase;
        for (const KeywordRow &row : group.rows)
            out << row.keyword.uid;
        for (const auto &[market, row] : group.byMarket)
            out << market + rowOf(row).keyword.uid;
    }
    return out;
}

// Ours and the references must give the same results before their times mean anything.
bool resultsAgree()
{
    auto fail = [](const char *what) {
        std::fprintf(stderr, "keyword_table_bench: ours and the reference disagree on %s\n", what);
        return false;
    };
    if (rows().size() != size_t(sizes.phrases * sizes.markets.size()))
        return fail("the number of rows");
    if (!sameRows(rows(), buildReference()))
        return fail("(a) the built rows");
    const std::vector<KeywordRow> separate = buildRows(false);
    const std::vector<KeywordRow> shared = buildRows(true);
    for (size_t i = 0; i < shared.size(); ++i)
        if (!sameRow(separate[i], shared[i]))
            return fail("(f) the rows of one cache");
    const std::vector<const KeywordRow *> all = pointersTo(rows());
    KeywordSort sort;
    for (KeywordColumn column : numberColumns)
        for (bool ascending : {true, false}) {
            sort.sortKey = column;
            sort.sortAscending = ascending;
            if (uidsOf(sortKeywordRows(sort, rows())) != uidsOf(plainSort(column, ascending, all)))
                return fail("(c) an order");
        }
    KeywordFilters filters;
    for (const QStringList &letters : typed)
        for (const QString &text : letters) {
            filters.searchText = text;
            if (uidsOf(computeShownRows(filters, KeywordSort(), rows())) != uidsOf(plainFilter(text)))
                return fail("(d) a filtered list");
        }
    const std::vector<KeywordRow> visible = visibleRows();
    if (phrasesOf(groupKeywordRows(KeywordSort(), shownRows(), visible)) !=
        phrasesOf(plainGroups(shownRows(), visible)))
        return fail("(b) the groups");
    KeywordWorkspace workspace;
    workspace.setTable(table());
    for (int turn = 0; turn < 2; ++turn) {
        workspace.setFilters(filterTurn(turn));
        workspace.recomputeNow();
        const PlainView view = plainRecompute(filterTurn(turn), all, visible);
        if (uidsOf(workspace.shownRows()) != uidsOf(view.shown) ||
            phrasesOf(workspace.groups()) != phrasesOf(view.groups))
            return fail("(e) the recomputed view");
    }
    return true;
}

// What the heap holds once the workers have ended and their leftovers are deleted.
size_t heapInUse()
{
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 200) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    malloc_trim(0);
    return bench::heapInUse();
}

template <typename Build>
double bytesPerRow(Build build)
{
    build(); // the first build fills the connections' page caches; they stay
    const size_t before = heapInUse();
    const auto built = build();
    const size_t after = heapInUse();
    return double(after > before ? after - before : 0) / double(std::max<size_t>(built.size(), 1));
}

} // namespace

BENCHMARK(BM_A_BuildTable_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_A_BuildTable_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_B_Regroup_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_B_Regroup_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_C_SortEveryKey_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_C_SortEveryKey_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D_TextFilterTyped_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D_TextFilterTyped_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E_WorkspaceFilterChange_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E_WorkspaceFilterChange_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F_RowsOneCache_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_F_RowsCachePerRow_Reference)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::takeHeavyUserSizeOptions(argc, argv, sizes);
    bench::writeHeavyUserOnce(databasePath(), sizes);
    if (!resultsAgree())
        return 1;
    const double ourBytes =
        bytesPerRow([] { return await(ours().builder.buildKeywordTable(seed::seededAppId(0), sizes.markets)).rows; });
    const double referenceBytes = bytesPerRow([] { return buildReference(); });
    buildLatenessMs.clear();
    const int code = bench::runPairs(
        argc, argv,
        {{"(a) buildKeywordTable / raw reads, rows in a plain loop", "BM_A_BuildTable_Ours",
          "BM_A_BuildTable_Reference", bench::Ratio::Time},
         {"(b) regroup the shown rows / hash and std::sort", "BM_B_Regroup_Ours", "BM_B_Regroup_Reference",
          bench::Ratio::Time},
         {"(c) sort by 8 columns both ways (16 sorts) / std::sort on taken values", "BM_C_SortEveryKey_Ours",
          "BM_C_SortEveryKey_Reference", bench::Ratio::Time},
         {"(d) text filter typed, 13 texts / contains loop", "BM_D_TextFilterTyped_Ours",
          "BM_D_TextFilterTyped_Reference", bench::Ratio::Time},
         {"(e) workspace recompute after one filter change / filter, sort, regroup", "BM_E_WorkspaceFilterChange_Ours",
          "BM_E_WorkspaceFilterChange_Reference", bench::Ratio::Time},
         {"(f) 7,500 rows, one match cache / a cache per row", "BM_F_RowsOneCache_Ours",
          "BM_F_RowsCachePerRow_Reference", bench::Ratio::Speed}});
    printBuildLateness();
    std::printf("Heap bytes per row of one table: ours %.0f, reference %.0f (%.2fx)\n", ourBytes, referenceBytes,
                ourBytes / referenceBytes);
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
    ours().db.closeDatabase().waitForFinished();
    return code;
}
