// Listing drafts: the evaluation of a draft of 70 phrases with 3, 10 and 20 variants (0 or
// 5 review fixes each) beside the same listings through the listing check and the phrase
// tests called one by one; the coverages with one match cache beside a fresh cache per
// listing; the stored document written and read beside nlohmann dumping and parsing the
// same object; 200 chained store updates on a real file beside 200 raw sqlite3 upserts of
// the same payloads into a file of the same schema with the same journal and sync
// settings, both files in one folder; and the heap after 100 evaluations beside after a
// warm-up.
// The folder is one kept in memory (/dev/shm) where there is one, or the one
// QUORVEL_BENCH_DB_FOLDER names: on a disk shared with other work the time of a sync
// varies by tens of times from one run to the next and decides both sides' times, which
// hides the work each side does. The syncs each update asked for are printed beside the
// times, so a side that syncs more than the other shows even where a sync costs nothing.
// Goals: evaluation within 1.3x of its reference, the fresh caches at least 1.3x slower,
// 20 variants within 8x of 3, the document within 2x, the updates within 1.5x, the heap
// within 5 %.
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_json.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/drafts/phrase_coverage.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/matching/phrase_matching.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/bench_reporter.h"
#include "bench/process_figures.h"
#include "bench/raw_sqlite.h"
#include "bench/sync_counting_vfs.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/vfs.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace quorvel;

namespace {

constexpr int phraseCount = 70;
constexpr int chainLength = 200;
const QStringList words = {
    QStringLiteral("habit"),   QStringLiteral("tracker"), QStringLiteral("daily"),   QStringLiteral("planner"),
    QStringLiteral("goals"),   QStringLiteral("streak"),  QStringLiteral("routine"), QStringLiteral("mood"),
    QStringLiteral("journal"), QStringLiteral("focus"),   QStringLiteral("timer"),   QStringLiteral("reminder"),
    QStringLiteral("water"),   QStringLiteral("sleep"),   QStringLiteral("fitness"), QStringLiteral("garden"),
};

QString wordAt(int i)
{
    return words[i % words.size()];
}

VerdictRules benchRules()
{
    VerdictRules rules;
    rules.topRank = 10;
    rules.hardDifficulty = 60;
    rules.calibration.nearDifficulty = 20;
    rules.calibration.reachNear = 1.0;
    rules.calibration.reachFar = 0.25;
    return rules;
}

// A draft of 70 measured two-word phrases and the given variants, each with `fixes`
// review fixes of its subtitle and keyword field.
ListingDraft benchDraft(int variantCount, int fixes)
{
    ListingDraft d;
    d.appId = QStringLiteral("app");
    d.marketCode = QStringLiteral("us");
    d.createdAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    d.baseName = QStringLiteral("Habit Garden");
    d.baseSubtitle = QStringLiteral("Daily planner");
    d.baseKeywords = QStringLiteral("streak,goals,routine");
    for (int p = 0; p < phraseCount; ++p) {
        PhrasePlanRow phrase;
        phrase.phrase = wordAt(p) + QLatin1Char(' ') + wordAt(p / words.size() + p + 1);
        phrase.volume = 10 + p % 60;
        phrase.difficulty = 20 + p % 50;
        phrase.rank = p % 3 == 0 ? std::optional<int>(1 + p % 40) : std::nullopt;
        d.evidence.push_back(phrase);
    }
    for (int v = 0; v < variantCount; ++v) {
        DraftVariant variant;
        variant.id = QStringLiteral("v%1").arg(v);
        variant.goal = EDraftGoal(v % 4);
        variant.name = QStringLiteral("Habit Garden: %1 %2").arg(wordAt(v), wordAt(v + 3));
        variant.subtitle = QStringLiteral("%1 %2 and %3").arg(wordAt(v + 1), wordAt(v + 5), wordAt(v + 7));
        QStringList keywords;
        for (int k = 0; k < 9; ++k)
            keywords << wordAt(v + k * 2);
        variant.keywords = keywords.join(QLatin1Char(','));
        variant.rationale = QStringLiteral("Takes the phrases of the most demand.");
        variant.review = fixes > 0 ? EDraftReview::done : EDraftReview::none;
        for (int f = 0; f < fixes; ++f) {
            const bool subtitle = f % 2 == 0;
            variant.fixes.push_back(DraftChange{subtitle ? EListingField::subtitle : EListingField::keywords,
                                                subtitle ? variant.subtitle : variant.keywords,
                                                subtitle ? variant.subtitle + QLatin1Char(' ') + wordAt(f + 9)
                                                         : variant.keywords + QLatin1Char(',') + wordAt(f),
                                                QStringLiteral("adds a phrase"), false});
        }
        d.variants.push_back(variant);
    }
    d.critique = QStringLiteral("The subtitle carries no measured phrase.");
    return d;
}

StoreListing benchListing()
{
    StoreListing listing;
    listing.appId = QStringLiteral("app");
    listing.marketCode = QStringLiteral("us");
    listing.name = QStringLiteral("Habit Garden");
    listing.subtitle = QStringLiteral("Daily planner");
    listing.keywords = QStringLiteral("streak,goals,routine");
    return listing;
}

void BM_Evaluate_Ours(benchmark::State &state)
{
    const ListingDraft draft = benchDraft(int(state.range(0)), int(state.range(1)));
    const StoreListing listing = benchListing();
    const VerdictRules rules = benchRules();
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluateDraft(listing.name, listing, false, draft, rules, 0.1));
}

// The same listings one call at a time: each variant (and each fixed form) through the
// listing check, and each phrase through the whole-phrase and all-words tests.
void BM_Evaluate_Reference(benchmark::State &state)
{
    const ListingDraft draft = benchDraft(int(state.range(0)), int(state.range(1)));
    const StoreListing listing = benchListing();
    ListingCheckInput input;
    for (const PhrasePlanRow &phrase : draft.evidence)
        input.measuredPhrases.append(MeasuredPhrase{phrase.phrase, phrase.volume});
    input.currentListing = listing;
    std::vector<StoreListing> listings{listing};
    for (const DraftVariant &variant : draft.variants) {
        listings.push_back(listingForCheck(variant, draft.appId, draft.marketCode));
        for (const DraftChange &fix : variant.fixes)
            listings.push_back(
                listingForCheck(variantWithField(variant, fix.field, fix.after), draft.appId, draft.marketCode));
    }
    for (auto _ : state) {
        PhraseMatchCache cache;
        int hits = 0;
        for (const StoreListing &each : listings) {
            benchmark::DoNotOptimize(checkListing(each, input));
            const QString lines = each.name + QLatin1Char(' ') + each.subtitle;
            for (const PhrasePlanRow &phrase : draft.evidence) {
                hits += fieldHasPhrase(each.name, phrase.phrase, cache);
                hits += fieldHasPhrase(each.subtitle, phrase.phrase, cache);
                hits += textHasAllWords(lines, phrase.phrase, cache);
                hits += textHasAllWords(each.keywords, phrase.phrase, cache);
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}

// Every variant's coverage with the one cache of the run, beside a fresh cache per listing.
void BM_Coverage_SharedCache_Ours(benchmark::State &state)
{
    const ListingDraft draft = benchDraft(20, 0);
    const VerdictRules rules = benchRules();
    for (auto _ : state) {
        PhraseMatchCache cache;
        for (const DraftVariant &variant : draft.variants)
            benchmark::DoNotOptimize(measureListingCoverage(listingForCoverage(variant, draft.appId, draft.marketCode),
                                                            draft.evidence, cache, rules, true));
    }
}

void BM_Coverage_FreshCache_Reference(benchmark::State &state)
{
    const ListingDraft draft = benchDraft(20, 0);
    const VerdictRules rules = benchRules();
    for (auto _ : state) {
        for (const DraftVariant &variant : draft.variants) {
            PhraseMatchCache cache;
            benchmark::DoNotOptimize(measureListingCoverage(listingForCoverage(variant, draft.appId, draft.marketCode),
                                                            draft.evidence, cache, rules, true));
        }
    }
}

void BM_Document_Ours(benchmark::State &state)
{
    const ListingDraft draft = benchDraft(20, 5);
    for (auto _ : state) {
        const std::string text = draftToJson(draft).dump();
        benchmark::DoNotOptimize(
            draftFromJson(draft.appId, draft.marketCode, draft.createdAt, nlohmann::ordered_json::parse(text)));
    }
}

void BM_Document_Reference(benchmark::State &state)
{
    const nlohmann::ordered_json object = draftToJson(benchDraft(20, 5));
    for (auto _ : state) {
        const std::string text = object.dump();
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    }
}

// The folder both sides' files are made in: see the head of the file.
QString databaseFolderBase()
{
    const QString named = qEnvironmentVariable("QUORVEL_BENCH_DB_FOLDER");
    if (!named.isEmpty())
        return named;
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

// One folder for the run, so both sides write to the same file system.
QTemporaryDir &databaseFolder()
{
    static QTemporaryDir folder(databaseFolderBase() + QStringLiteral("/quorvel-drafts-bench-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qPrintable(databaseFolderBase()));
        std::abort();
    }
    return folder;
}

// Whether the folder is kept in memory, where a sync costs nothing.
bool folderInMemory()
{
    struct statfs system
    {};
    constexpr long tmpfsMagic = 0x01021994;
    return statfs(QFile::encodeName(databaseFolder().path()).constData(), &system) == 0 && system.f_type == tmpfsMagic;
}

// The journal and sync settings our database runs with, read from its connection.
struct JournalSettings
{
    QString journalMode;
    qint64 synchronous = -1;
};

JournalSettings journalSettingsOf(LocalDatabase &database)
{
    return database
        .run([](SqliteSession &s) {
            JournalSettings settings;
            const ResultSet mode = s.query(QStringLiteral("PRAGMA journal_mode;"));
            const ResultSet sync = s.query(QStringLiteral("PRAGMA synchronous;"));
            settings.journalMode = std::get<QString>(mode.rows.at(0).at(0));
            settings.synchronous = std::get<qint64>(sync.rows.at(0).at(0));
            return settings;
        })
        .result();
}

JournalSettings oursSettings;
JournalSettings referenceSettings;
double oursSyncsPerUpdate = 0;
double referenceSyncsPerUpdate = 0;

// The syncs the benchmark's updates asked for, per update.
double syncsPerUpdate(long long syncsBefore, const benchmark::State &state)
{
    const double updates = double(state.iterations()) * chainLength;
    return updates > 0 ? double(bench::syncsSoFar() - syncsBefore) / updates : 0;
}

// 200 changes of one stored draft, each chained after the one before, on a real file.
void BM_ChainedUpdates_Ours(benchmark::State &state)
{
    const QString path = databaseFolder().filePath(QStringLiteral("drafts.sqlite"));
    QFile::remove(path);
    LocalDatabase database(path);
    DraftStore store(database);
    oursSettings = journalSettingsOf(database);
    const ListingDraft draft = benchDraft(10, 2);
    QCoro::waitFor(store.saveDraft(draft));
    int round = 0;
    const long long syncsBefore = bench::syncsSoFar();
    for (auto _ : state) {
        ++round;
        std::vector<QCoro::Task<ListingDraft>> updates;
        for (int i = 0; i < chainLength; ++i) {
            updates.push_back(store.updateStoredDraft(
                draft.appId, draft.marketCode, [i, round](const std::optional<ListingDraft> &stored) {
                    ListingDraft next = *stored;
                    next.critique = QStringLiteral("round %1 change %2").arg(round).arg(i);
                    return next;
                }));
        }
        for (auto &update : updates)
            benchmark::DoNotOptimize(QCoro::waitFor(std::move(update)));
    }
    oursSyncsPerUpdate = syncsPerUpdate(syncsBefore, state);
}

// The same 200 changes, each awaited before the next is asked for: nothing to fold, each
// reads, reads back and writes the whole draft. No goal: it shows what one change costs.
void BM_AwaitedUpdates_Ours(benchmark::State &state)
{
    const QString path = databaseFolder().filePath(QStringLiteral("awaited.sqlite"));
    QFile::remove(path);
    LocalDatabase database(path);
    DraftStore store(database);
    const ListingDraft draft = benchDraft(10, 2);
    QCoro::waitFor(store.saveDraft(draft));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < chainLength; ++i) {
            benchmark::DoNotOptimize(QCoro::waitFor(store.updateStoredDraft(
                draft.appId, draft.marketCode, [i, round](const std::optional<ListingDraft> &stored) {
                    ListingDraft next = *stored;
                    next.critique = QStringLiteral("round %1 change %2").arg(round).arg(i);
                    return next;
                })));
        }
    }
}

// The payloads the chain writes, upserted one by one through the C API into a file our
// database made (its schema), with the journal and sync settings it runs with.
void BM_ChainedUpdates_Reference(benchmark::State &state)
{
    using bench::bindText;
    using bench::check;
    const QString path = databaseFolder().filePath(QStringLiteral("raw.sqlite"));
    QFile::remove(path);
    {
        LocalDatabase made(path);
        referenceSettings = journalSettingsOf(made);
        made.closeDatabase().waitForFinished();
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    const QByteArray pragmas = QStringLiteral("PRAGMA journal_mode = %1; PRAGMA synchronous = %2;")
                                   .arg(referenceSettings.journalMode)
                                   .arg(referenceSettings.synchronous)
                                   .toUtf8();
    check(sqlite3_exec(db, pragmas.constData(), nullptr, nullptr, nullptr), db);
    sqlite3_stmt *upsert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO d_b_proposal_items VALUES (?, ?, ?, ?, ?) ON CONFLICT (app_id, listing) "
                             "DO UPDATE SET market_code = excluded.market_code, payload = excluded.payload, "
                             "created_at = excluded.created_at",
                             -1, &upsert, nullptr),
          db);
    ListingDraft draft = benchDraft(10, 2);
    std::vector<QString> payloads;
    for (int i = 0; i < chainLength; ++i) {
        draft.critique = QStringLiteral("round 1 change %1").arg(i);
        payloads.push_back(draftPayloadText(draft));
    }
    const long long syncsBefore = bench::syncsSoFar();
    for (auto _ : state) {
        for (const QString &payload : payloads) {
            sqlite3_reset(upsert);
            bindText(upsert, 1, draft.appId);
            bindText(upsert, 2, QStringLiteral("en-US"));
            bindText(upsert, 3, draft.marketCode);
            bindText(upsert, 4, payload);
            sqlite3_bind_int64(upsert, 5, draft.createdAt.toSecsSinceEpoch());
            check(sqlite3_step(upsert), db);
        }
    }
    referenceSyncsPerUpdate = syncsPerUpdate(syncsBefore, state);
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

// The heap in use after 100 evaluations at 70 x 20 beside after a warm-up. glibc keeps
// freed small blocks in a per-thread cache that mallinfo2 counts as in use; it fills over
// the first few dozen evaluations and then stays (run with
// GLIBC_TUNABLES=glibc.malloc.tcache_count=0 to see the heap without it), so the figure
// starts after a warm-up of 50 evaluations.
void printHeapGrowth()
{
    const ListingDraft draft = benchDraft(20, 5);
    const StoreListing listing = benchListing();
    const VerdictRules rules = benchRules();
    const auto evaluate = [&](int times) {
        for (int i = 0; i < times; ++i)
            benchmark::DoNotOptimize(evaluateDraft(listing.name, listing, false, draft, rules, 0.1));
        return bench::heapInUse();
    };
    const size_t afterFirst = evaluate(1);
    const size_t afterWarmUp = evaluate(49);
    const size_t afterHundredMore = evaluate(100);
    // A second hundred tells a cache that levels off from a leak that goes on.
    const size_t afterTwoHundredMore = evaluate(100);
    const auto growth = [afterWarmUp](size_t bytes) {
        return 100.0 * (double(bytes) - double(afterWarmUp)) / double(afterWarmUp);
    };
    std::printf("heap in use after 1 evaluation: %zu bytes; after a warm-up of 50: %zu; 100 more: %zu (%+.2f %%, "
                "goal within 5 %%); 200 more: %zu (%+.2f %%)\n",
                afterFirst, afterWarmUp, afterHundredMore, growth(afterHundredMore), afterTwoHundredMore,
                growth(afterTwoHundredMore));
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
}

} // namespace

BENCHMARK(BM_Evaluate_Ours)->ArgsProduct({{3, 10, 20}, {0, 5}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Evaluate_Reference)->ArgsProduct({{3, 10, 20}, {0, 5}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Coverage_SharedCache_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Coverage_FreshCache_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Document_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Document_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainedUpdates_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainedUpdates_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AwaitedUpdates_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    bench::installSyncCounting();
    QCoreApplication app(argc, argv);
    printHeapGrowth();
    using bench::Pair;
    using bench::Ratio;
    std::vector<Pair> pairs;
    for (const int variants : {3, 10, 20}) {
        for (const int fixes : {0, 5}) {
            const std::string args = "/" + std::to_string(variants) + "/" + std::to_string(fixes);
            pairs.push_back({"evaluation, 70 phrases x " + std::to_string(variants) + " variants x " +
                                 std::to_string(fixes) + " fixes (goal <= 1.3)",
                             "BM_Evaluate_Ours" + args, "BM_Evaluate_Reference" + args, Ratio::Time});
        }
    }
    pairs.push_back({"evaluation, 20 variants over 3, 0 fixes (goal <= 8)", "BM_Evaluate_Ours/20/0",
                     "BM_Evaluate_Ours/3/0", Ratio::Time});
    pairs.push_back({"evaluation, 20 variants over 3, 5 fixes (goal <= 8)", "BM_Evaluate_Ours/20/5",
                     "BM_Evaluate_Ours/3/5", Ratio::Time});
    pairs.push_back({"coverages, fresh cache per listing over one cache (goal >= 1.3)",
                     "BM_Coverage_FreshCache_Reference", "BM_Coverage_SharedCache_Ours", Ratio::Time});
    pairs.push_back({"document of 20 variants written and read (goal <= 2)", "BM_Document_Ours",
                     "BM_Document_Reference", Ratio::Time});
    pairs.push_back({"200 chained updates on a file (goal <= 1.5)", "BM_ChainedUpdates_Ours",
                     "BM_ChainedUpdates_Reference", Ratio::Time});
    pairs.push_back({"200 updates each awaited before the next (no goal)", "BM_AwaitedUpdates_Ours",
                     "BM_ChainedUpdates_Reference", Ratio::Time});
    // Ours and the reference in turn, 15 times each, unless the command line says otherwise.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=15";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given)
        args.push_back(repetitions.data());
    const int code = bench::runPairs(int(args.size()), args.data(), pairs);
    if (!oursSettings.journalMode.isEmpty() || !referenceSettings.journalMode.isEmpty()) {
        std::printf("chained updates: files in %s (%s); journal %s, synchronous %lld (ours) and %s, %lld "
                    "(reference); file syncs per update: ours %.2f, reference %.2f\n",
                    qPrintable(databaseFolder().path()),
                    folderInMemory() ? "kept in memory: a sync costs nothing" : "on a disk: the syncs weigh",
                    qPrintable(oursSettings.journalMode), oursSettings.synchronous,
                    qPrintable(referenceSettings.journalMode), referenceSettings.synchronous, oursSyncsPerUpdate,
                    referenceSyncsPerUpdate);
    }
    return code;
}
