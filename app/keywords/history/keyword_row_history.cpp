/*
 * Rebuilds the past of keywords from their stored searches. The searches are read in groups of
 * phrases, and each group goes to a worker thread that turns it into built-in numbers per day,
 * while the coroutine collects the groups in the order it read them. For one keyword's history the
 * stored source numbers are then fetched and, where a formula leads, evaluated for each day,
 * before the leading numbers are picked. The same points can also be spread into full keyword
 * rows, one per day, which is what the formula evaluation takes as its input.
 */
#include "app/keywords/history/keyword_row_history.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/history/snapshot_reader.h"
#include "app/keywords/history/stored_search_text.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/table/keyword_table_numbers.h"

#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace quorvel {

namespace {

// After each wait: the services may have been disposed (the app closing) while it lasted.
void stopIfServicesDisposed(const RowHistorySources &sources)
{
    // A null flag means there is nothing to watch, so the read goes on.
    if (sources.servicesDisposed && *sources.servicesDisposed)
        throw std::runtime_error("The history read stopped: the app is closing");
}

// A group is the unit of reading, of work on the pool and of progress. It never spans two markets:
// 100 phrases in one market make groups of 40, 40 and 20, and the next market starts a new group.
constexpr qsizetype phrasesPerGroup = 40;

// The worker the past points are worked out on, off the event loop.
QThreadPool &pastPool()
{
    // Made on first use and never deleted, so no destructor runs at exit that would wait for its
    // threads.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("past"));
        return made;
    }();
    return *pool;
}

// Runs on "past": everything it reads was copied in.
QHash<QString, std::vector<ChosenNumbers>> pointsByPhrase(const std::vector<StoredSearchText> &rows,
                                                          const QString &marketCode,
                                                          const std::optional<QString> &storeId,
                                                          const VerdictRules &rules, double scale)
{
    // Gathers the searches under their phrase first, because the numbers are worked out from all
    // the snapshots of a phrase together.
    QHash<QString, std::vector<SearchSnapshot>> snapshots;
    for (const StoredSearchText &row : rows) {
        try {
            snapshots[row.phrase].push_back(searchForDayNumbers(row, marketCode, storeId));
        } catch (const std::exception &) {
            // A stored search that does not read leaves its day out.
        }
    }
    QHash<QString, std::vector<ChosenNumbers>> points;
    // One cache for the group: the leaders of a market's phrases share most of their titles'
    // words, which each phrase would otherwise split and singularize again.
    PhraseMatchCache cache;
    // Each phrase's snapshots are moved out, as the hash is not read again.
    for (auto it = snapshots.begin(); it != snapshots.end(); ++it)
        points.insert(it.key(), numbersBySnapshot(std::move(it.value()), storeId, rules, scale, cache));
    return points;
}

// A group of phrases being worked out on "past" while the next group is read.
struct PendingGroup
{
    // Market and phrases stay beside the future because the worker answers by phrase alone; the
    // two together lead back to the uids.
    QString market;
    QStringList phrases;
    QFuture<QHash<QString, std::vector<ChosenNumbers>>> points;
};

} // namespace

// Reading and working out overlap: the coroutine reads a group, starts it on the pool and goes on
// to read the next while there is room in the queue. Everything but the database is taken by
// value, since a coroutine does not keep what its references point to alive across waits; the
// database must outlive the task. A stop returns the points collected so far, without the groups
// still queued.
QCoro::Task<QHash<QString, std::vector<ChosenNumbers>>>
pastPointsOf(LocalDatabase &database, std::optional<QString> firstDay, std::vector<TrackedKeyword> keywords,
             std::map<QString, double> scales, std::optional<QString> storeId, VerdictRules rules,
             PastPointsControl control)
{
    // Markets in the order of their first keyword; phrases once each, with their uids.
    QStringList markets;
    QHash<QString, QStringList> phrasesOfMarket;
    QHash<QString, QStringList> uidsOfKey;
    for (const TrackedKeyword &keyword : keywords) {
        if (!markets.contains(keyword.marketCode))
            markets << keyword.marketCode;
        // The zero character keeps pairs apart that would otherwise join alike, such as "a" with
        // "bc" and "ab" with "c".
        const QString key = keyword.marketCode + QChar(0) + keyword.phrase;
        // Asked before the key is added below, so a phrase tracked twice in a market is read once
        // and both uids get its points.
        if (!uidsOfKey.contains(key))
            phrasesOfMarket[keyword.marketCode] << keyword.phrase;
        uidsOfKey[key] << keyword.uid;
    }
    QHash<QString, std::vector<ChosenNumbers>> points;
    int done = 0;
    // Progress counts keywords, not phrases: a phrase with three uids moves `done` by three, and a
    // read that is not stopped ends with `done` equal to `total`.
    const int total = int(keywords.size());
    // Groups are worked out while the next ones are read; a few at once, each holding its
    // stored searches' text (a year of 40 phrases is about 20 MB). No more than the
    // processors the process may run on now: the pool was sized when it was made, and on one
    // processor groups worked out side by side only take turns and crowd the caches.
    const int processors = std::min(pastPool().maxThreadCount(), QThread::idealThreadCount());
    // The collecting loop waits once the queue reaches this number. At 1 each group is finished
    // before the next is read; at 4 at most three groups are in the queue during a read.
    const size_t inFlight = size_t(std::clamp(processors, 1, 4));
    std::deque<PendingGroup> pending;
    // To be called only with the result of the front group, since it takes the phrases from the
    // front and then removes it. The removal comes after the last use of `group`, which refers
    // into the queue.
    const auto takeOldest = [&](const QHash<QString, std::vector<ChosenNumbers>> &byPhrase) {
        const PendingGroup &group = pending.front();
        for (const QString &phrase : group.phrases) {
            const QStringList &uids = uidsOfKey[group.market + QChar(0) + phrase];
            // A phrase the worker gave nothing for still gets an empty list, so a finished keyword
            // has an entry and one cut off by a stop has none.
            for (const QString &uid : uids)
                points.insert(uid, byPhrase.value(phrase));
            done += int(uids.size());
        }
        pending.pop_front();
        if (control.progress)
            control.progress(done, total);
    };
    for (const QString &market : markets) {
        const auto found = scales.find(market);
        const double scale = found == scales.end() ? 1.0 : found->second;
        const QStringList &phrases = phrasesOfMarket[market];
        for (qsizetype start = 0; start < phrases.size(); start += phrasesPerGroup) {
            if (control.stopped && control.stopped())
                co_return points;
            const QStringList group = phrases.mid(start, phrasesPerGroup);
            std::vector<StoredSearchText> rows = co_await readStoredSearchTexts(database, firstDay, market, group);
            // The rows are moved into the job and the rest is copied, so the job can run on even
            // when a stop ends this coroutine first.
            pending.push_back(
                {market, group, QtConcurrent::run(&pastPool(), [rows = std::move(rows), market, storeId, rules, scale] {
                     return pointsByPhrase(rows, market, storeId, rules, scale);
                 })});
            // Collects when the queue is full, or when the front is already finished and costs no
            // wait. Only the front is looked at: a finished group behind an unfinished one stays
            // queued, which keeps the progress in order.
            while (pending.size() >= inFlight || (!pending.empty() && pending.front().points.isFinished())) {
                if (control.stopped && control.stopped())
                    co_return points;
                // A copy of the future shares its result, so the wait does not depend on a
                // reference into the queue.
                QFuture<QHash<QString, std::vector<ChosenNumbers>>> oldest = pending.front().points;
                const QHash<QString, std::vector<ChosenNumbers>> byPhrase = co_await oldest;
                takeOldest(byPhrase);
            }
        }
    }
    // Everything is read by now; the groups left, three at most, are collected in the same order.
    while (!pending.empty()) {
        if (control.stopped && control.stopped())
            co_return points;
        QFuture<QHash<QString, std::vector<ChosenNumbers>>> oldest = pending.front().points;
        const QHash<QString, std::vector<ChosenNumbers>> byPhrase = co_await oldest;
        takeOldest(byPhrase);
    }
    co_return points;
}

std::vector<KeywordHistoryDay> keywordHistoryPoints(const std::vector<ChosenNumbers> &points,
                                                    const DayNumbersContext &context, bool withRank,
                                                    const FormulaBatchResult *dayOutcomes)
{
    // When the built-in numbers lead both, each point already holds the answer. One of the two led
    // by another source is enough to send every day through the choice again.
    const bool builtInLeads =
        context.volumeSource.kind == NumberLead::Kind::ours && context.difficultySource.kind == NumberLead::Kind::ours;
    std::vector<KeywordHistoryDay> history;
    history.reserve(points.size());
    // One working copy serves all days, because only the formula outcomes change from day to day.
    DayNumbersContext ofDay = context;
    for (size_t i = 0; i < points.size(); ++i) {
        const ChosenNumbers &point = points[i];
        // Outcomes belong to points by position, so the batch must have been evaluated over rows
        // in the order of `points`.
        if (dayOutcomes && i < dayOutcomes->size())
            ofDay.formulaOutcomes = (*dayOutcomes)[i];
        const ChosenNumbers chosen = builtInLeads ? point : chosenNumbersOfDay(point, ofDay);
        history.push_back(
            KeywordHistoryDay{point.day, withRank ? point.rank : std::nullopt, chosen.volume, chosen.difficulty});
    }
    return history;
}

std::vector<KeywordRow> keywordRowsOfDays(const KeywordRow &row, const std::vector<ChosenNumbers> &points,
                                          const std::vector<PhraseNumber> &numbers)
{
    std::vector<KeywordRow> rows;
    rows.reserve(points.size());
    for (const ChosenNumbers &point : points) {
        // Starts as a full copy, so whatever is not replaced below stays as the given row has it.
        KeywordRow ofDay = row;
        ofDay.editSearch().day = point.day;
        ofDay.editSearch().rank = point.rank;
        ofDay.builtIn.volume = point.volume;
        ofDay.builtIn.difficulty = point.difficulty;
        ofDay.numbersBySource = latestNumbersBySource(numbers, point.day);
        // Results copied from the given row were not worked out from this day's numbers, so they
        // are dropped and not carried into the past.
        ofDay.formulaResults.clear();
        ofDay.numberResults.reset();
        rows.push_back(std::move(ofDay));
    }
    return rows;
}

QCoro::Task<std::vector<KeywordRow>> keywordRowsOfPastDays(LocalDatabase *database, NumbersStore *numbers,
                                                           VerdictRules rules, KeywordTable table, KeywordRow row)
{
    if (!database)
        co_return std::vector<KeywordRow>{};
    // The searches are read by phrase and market; the rest of the keyword is not needed.
    TrackedKeyword keyword;
    keyword.uid = row.keyword.uid;
    keyword.phrase = row.keyword.phrase;
    keyword.marketCode = row.keyword.marketCode;
    const auto scale = table.marketScales.find(keyword.marketCode);
    // Named values, never braced lists, go into the coroutines.
    std::vector<TrackedKeyword> asked{keyword};
    std::map<QString, double> scales;
    scales[keyword.marketCode] = scale == table.marketScales.end() ? 1.0 : scale->second;
    auto reading =
        pastPointsOf(*database, std::nullopt, std::move(asked), std::move(scales), table.app.storeId, std::move(rules));
    // The points come back under the uid set above. A keyword without stored searches gives an
    // empty list here, which also spares the query for the sources' numbers.
    const std::vector<ChosenNumbers> days = (co_await reading).value(keyword.uid);
    std::vector<PhraseNumber> stored;
    if (numbers && !days.empty()) {
        QStringList phrases{keyword.phrase};
        QStringList markets{keyword.marketCode};
        auto numbering = numbers->phraseNumbersByPhraseMarket(phrases, markets);
        stored = (co_await numbering).value(phraseMarketKey(keyword.phrase, keyword.marketCode));
    }
    co_return keywordRowsOfDays(row, days, stored);
}

// Settings, rules, modules and number sources go in as functions, so they are looked up when a
// history is read and not when the sources are put together. The plain pointers own nothing, which
// is why the disposed flag travels with them.
RowHistorySources rowHistorySources(ServiceContainer &c)
{
    RowHistorySources sources;
    sources.database = c.find<LocalDatabase>();
    sources.numbers = c.find<NumbersStore>();
    sources.rules = [rules = c.make<CurrentVerdictRules>()] { return (*rules)(); };
    const SettingsStore *settings = c.find<SettingsStore>();
    sources.settings = [settings] { return settings ? settings->current() : defaultSettings(); };
    sources.formulaModules = [modules = c.make<NumberModulesUseCase>()](EStore store) {
        std::map<QString, QString> versions;
        // A module with no formula part, or whose formula does not list the store, gets no entry.
        for (const auto &manifest : (*modules)())
            if (manifest->formula && manifest->formula->stores.count(store))
                versions[manifest->id] = manifest->version;
        return versions;
    };
    sources.runner = c.find<FormulaRunner>();
    sources.numberSources = [list = c.make<NumberSourceListUseCase>()] { return (*list)(); };
    sources.builtInFormula = [] { return readShippedBuiltInKit().formula; };
    sources.servicesDisposed = c.disposedFlag();
    return sources;
}

// Goes from the stored searches to the built-in points, then to the stored numbers of other
// sources, then to a user formula. The later steps run only where the leads call for them, so a
// store led by built-in numbers costs a single pass over the searches. The disposed flag is asked
// after each wait that is followed by more use of the sources.
QCoro::Task<std::vector<KeywordHistoryDay>> readRowHistory(RowHistorySources sources, TrackedApp app, KeywordRow row,
                                                           double scale, std::optional<QString> firstDay)
{
    if (!row.day() || !sources.database)
        co_return std::vector<KeywordHistoryDay>{};
    const TrackedKeyword keyword = trackedKeywordFromRow(row.keyword);
    // A function left empty in the sources falls back to a default, here and for the settings,
    // number sources and built-in formula below.
    const VerdictRules rules = sources.rules ? sources.rules() : VerdictRules();
    // Named values, never braced lists, go into the coroutines.
    std::vector<TrackedKeyword> asked{keyword};
    std::map<QString, double> scales{{keyword.marketCode, scale}};
    auto reading =
        pastPointsOf(*sources.database, std::move(firstDay), std::move(asked), std::move(scales), app.storeId, rules);
    const QHash<QString, std::vector<ChosenNumbers>> points = co_await reading;
    stopIfServicesDisposed(sources);

    // Asked for after the wait, so the leads are those in force once the points are there. This
    // one copy also supplies the formulas, so leads and formulas agree.
    const AppSettings settings = sources.settings ? sources.settings() : defaultSettings();
    DayNumbersContext context;
    context.volumeSource = volumeSourceFor(settings.leads, app.store);
    context.difficultySource = difficultySourceFor(settings.leads, app.store);
    const bool builtInLeads =
        context.volumeSource.kind == NumberLead::Kind::ours && context.difficultySource.kind == NumberLead::Kind::ours;
    // With built-in numbers leading both, keywordHistoryPoints returns the points as they are, so
    // both queries would be wasted.
    if (!builtInLeads && sources.numbers) {
        QStringList phrases{keyword.phrase};
        QStringList markets{keyword.marketCode};
        auto numbering = sources.numbers->phraseNumbersByPhraseMarket(phrases, markets);
        const QHash<QString, std::vector<PhraseNumber>> numbers = co_await numbering;
        stopIfServicesDisposed(sources);
        context.numbers = numbers.value(phraseMarketKey(keyword.phrase, keyword.marketCode));
        auto resulting = sources.numbers->formulaResultsByPhraseMarket(app.id, phrases, markets);
        const QHash<QString, std::vector<FormulaResult>> results = co_await resulting;
        stopIfServicesDisposed(sources);
        context.moduleFormulaResults = results.value(phraseMarketKey(keyword.phrase, keyword.marketCode));
        if (sources.formulaModules)
            context.moduleVersions = sources.formulaModules(app.store);
    }
    const std::vector<ChosenNumbers> days = points.value(keyword.uid);
    // A user formula that leads works each day out again, on the formula worker.
    const bool formulaLeads = context.volumeSource.kind == NumberLead::Kind::formula ||
        context.difficultySource.kind == NumberLead::Kind::formula;
    // A leading formula also means the built-in numbers do not lead both, so `context.numbers` was
    // filled above if there is a numbers store, and each day's row carries them into the formula.
    // If one of these conditions fails, the points go through the plain path without outcomes.
    if (formulaLeads && !settings.formulas.empty() && sources.runner && !days.empty()) {
        QHash<QString, double> marketScales{{keyword.marketCode, scale}};
        auto evaluating = evaluateFormulaBatch(
            *sources.runner, keywordRowsOfDays(row, days, context.numbers), settings.formulas,
            sources.numberSources ? sources.numberSources() : std::vector<NumberSource>(), std::move(marketScales),
            sources.builtInFormula ? sources.builtInFormula() : readShippedBuiltInKit().formula);
        // Outcomes come from rows made out of `days`, in the same order, which is what lets them
        // be matched by position. No source is used after this wait.
        const FormulaBatchResult outcomes = co_await evaluating;
        co_return keywordHistoryPoints(days, context, app.kind != EAppKind::idea, &outcomes);
    }
    co_return keywordHistoryPoints(days, context, app.kind != EAppKind::idea);
}

} // namespace quorvel
