/*
 * Runs one module's numbers task from planning to outcome. Batches of phrase and market pairs and
 * the formula items are worked out before the first request, so the total is known when progress
 * starts. The numbers phase then asks batch by batch and the formula phase item by item, and both
 * store what was answered. In both, a request that throws becomes a Failure, whose Miss decides
 * whether the loop stops, ends the task with an error, repeats the same index after a wait, or
 * counts an issue and moves on. The phases share one stop signal, one run object and one outcome.
 */
#include "app/keywords/numbers/numbers_task.h"

#include "app/core/db/numbers_task_steps.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/formula_request.h"
#include "app/keywords/numbers/numbers_task_plan.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/runtime/module_numbers.h"
#include "app/sources/runtime/number_calls.h"

namespace quorvel {

namespace {

constexpr int formulaResultsPerWrite = 50;

// One formula request to make. The row stays beside its arguments because the answer is stored
// under that row's phrase, market and day.
struct FormulaItem
{
    nlohmann::ordered_json arguments;
    KeywordRow row;
};

// The loaded source that answers the module's numbers, or none.
std::shared_ptr<ModuleSource> numbersSourceOf(const ModuleManager &modules, const QString &moduleId)
{
    const LoadedModule *loaded = modules.module(moduleId);
    // The emptiness test has to come before front() below, which is undefined on an empty list. Of
    // several sources the first in the module's order is taken.
    if (!loaded || loaded->error || !loaded->manifest || loaded->sourceOrder.isEmpty())
        return nullptr;
    return loaded->sources.at(loaded->sourceOrder.front());
}

QString notLoadedText(const ModuleManager *modules, const QString &moduleId)
{
    const LoadedModule *loaded = modules ? modules->module(moduleId) : nullptr;
    if (loaded && loaded->error)
        return *loaded->error;
    return moduleText("errors.modules.notAdded");
}

// A single market is tested before a single phrase: 1 market with 1 phrase shows the country, 3
// markets with 1 phrase show the phrase, and 2 markets with 5 phrases show both country names.
QString batchStep(const NumbersBatch &batch)
{
    if (batch.markets.size() == 1)
        return countryDisplayName(batch.markets.front());
    if (batch.phrases.size() == 1)
        return batch.phrases.front();
    QStringList names;
    for (const QString &code : batch.markets)
        names << countryDisplayName(code);
    return names.join(QStringLiteral(", "));
}

TaskChanges progress(int done, std::optional<QString> step = std::nullopt)
{
    TaskChanges changes;
    changes.done = done;
    changes.step = std::move(step);
    return changes;
}

TaskChanges stepText(QString text)
{
    TaskChanges changes;
    changes.step = std::move(text);
    return changes;
}

// How a request of the task ended when it did not answer.
enum class Miss { stopped, fatal, limited, other };

// The limit is set only together with Miss::limited, so it may be dereferenced only in that case.
// A stopped request carries no message.
struct Failure
{
    Miss miss = Miss::other;
    QString message;
    std::optional<SourceError> limit;
};

// Sorts a kept exception by rethrowing it. C++ takes the first handler that fits, so the general
// std::exception handler has to stay below the specific ones.
Failure failureOf(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const SourceStopped &) {
        return {Miss::stopped, {}, {}};
    } catch (const TaskStoppedError &) {
        return {Miss::stopped, {}, {}};
    } catch (const SourceError &error) {
        // These two kinds end the task at once, since each later request would go to the same
        // source.
        if (error.kind() == StoreFailure::badKey || error.kind() == StoreFailure::unusable)
            return {Miss::fatal, error.message(), {}};
        if (error.kind() == StoreFailure::limited)
            return {Miss::limited, error.message(), error};
        return {Miss::other, error.message(), {}};
    } catch (const NumbersRequestError &error) {
        return {Miss::other, error.message(), {}};
    } catch (const std::exception &error) {
        return {Miss::other, QString::fromUtf8(error.what()), {}};
    } catch (...) {
        return {Miss::other, QStringLiteral("unknown failure"), {}};
    }
}

// Makes one row per phrase of the batch, even for a phrase the market's answer leaves out; that
// row keeps its default numbers but still has its day and read time. If a phrase is answered
// twice, the first entry counts.
std::vector<PhraseNumber> phraseNumbersOf(const QString &sourceId, const QString &today, const NumbersBatch &batch,
                                          const MarketPhraseNumbers &market, const QDateTime &readAt)
{
    std::vector<PhraseNumber> rows;
    rows.reserve(size_t(batch.phrases.size()));
    for (const QString &phrase : batch.phrases) {
        PhraseNumber row;
        row.source = sourceId;
        row.marketCode = market.marketCode;
        row.phrase = phrase;
        row.day = today;
        row.readAt = readAt;
        const auto found = std::find_if(market.numbers.begin(), market.numbers.end(),
                                        [&](const auto &entry) { return entry.first == phrase; });
        if (found != market.numbers.end()) {
            const ScaledPhraseNumbers &numbers = found->second;
            if (numbers.volume)
                row.volume = *numbers.volume;
            if (numbers.difficulty)
                row.difficulty = *numbers.difficulty;
            row.rawVolume = numbers.rawVolume;
            row.rawDifficulty = numbers.rawDifficulty;
            row.raw = numbers.raw;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The formula items of step 5: rows of the keywords the task looks at, in markets the
// module's formula serves, that have no result of this module version.
QCoro::Task<std::vector<FormulaItem>> formulaItemsOf(const NumbersTaskServices &services,
                                                     const NumbersTaskArguments &arguments,
                                                     const ModuleManifest &manifest, const NumbersTaskScope &scope)
{
    std::vector<FormulaItem> items;
    // Leaving here first lets a module without a formula run even when no keyword table is
    // provided.
    if (!manifest.formula)
        co_return items;
    if (!services.keywordTable)
        throw OperationError(EActionFailure::failed, moduleText("tasks.numbers.noKeywordList"));
    const KeywordTable table = co_await services.keywordTable(arguments.app.id);
    // Keys are phrase|market|day. Results stored under another module version are not loaded, so a
    // new version asks its rows again. When asked anew the set starts empty and only drops repeats
    // within this run.
    QSet<QString> known;
    if (!arguments.formulaAnew && services.numbers) {
        const std::vector<FormulaResult> stored =
            co_await services.numbers->formulaResultsOf(arguments.sourceId, manifest.version, arguments.app.id);
        for (const FormulaResult &result : stored)
            known.insert(result.phrase + QLatin1Char('|') + result.marketCode + QLatin1Char('|') + result.day);
    }
    for (const KeywordRow &row : table.rows) {
        // Only the two fields that numbersTaskTakes reads are filled in.
        TrackedKeyword keyword;
        keyword.uid = row.keyword.uid;
        keyword.muted = row.keyword.muted;
        const QString &market = row.keyword.marketCode;
        if (!numbersTaskTakes(scope, keyword) ||
            !moduleServesMarket(manifest.formula->stores, manifest.formula->markets, market) ||
            (!arguments.markets.isEmpty() && !arguments.markets.contains(market)))
            continue;
        std::vector<KeywordRow> rows{row};
        if (arguments.formulaAnew && services.historyRows)
            rows = co_await services.historyRows(table, row);
        const auto scale = table.marketScales.find(market);
        const double marketScale = scale == table.marketScales.end() ? 1.0 : scale->second;
        for (const KeywordRow &dayRow : rows) {
            // The day is part of the key a result is stored under, so a row without one cannot be
            // asked about.
            if (!dayRow.day())
                continue;
            const QString key = dayRow.keyword.phrase + QLatin1Char('|') + market + QLatin1Char('|') + *dayRow.day();
            if (known.contains(key))
                continue;
            // Two keywords with the same phrase and market, or a day that comes twice in the
            // history, thus give one request.
            known.insert(key);
            items.push_back({formulaRequestArguments(dayRow, marketScale), dayRow});
        }
    }
    co_return items;
}

FormulaResult formulaResultOf(const NumbersTaskArguments &arguments, const ModuleManifest &manifest,
                              const KeywordRow &row, const ModuleFormulaAnswer &answer)
{
    FormulaResult result;
    result.module = arguments.sourceId;
    result.version = manifest.version;
    result.appId = arguments.app.id;
    result.marketCode = row.keyword.marketCode;
    result.phrase = row.keyword.phrase;
    // Planned items do have a day, because formulaItemsOf drops rows without one.
    result.day = row.day().value_or(QString());
    if (answer.volume)
        result.volume = *answer.volume;
    if (answer.difficulty)
        result.difficulty = *answer.difficulty;
    result.why = answer.why;
    result.verdict = answer.verdict;
    result.reach = answer.reach;
    result.workedAt = appClock().now();
    return result;
}

} // namespace

QCoro::Task<bool> waitBeforeRetry(TaskHandle handle, std::chrono::seconds wait)
{
    // The time shown is the moment the wait ends: a wait of 90 seconds begun at 12:00:00 shows
    // 12:01:30.
    TaskChanges until;
    until.retryAfter = appClock().now().addSecs(wait.count());
    handle.update(until);
    // Cancelling the task fires this signal, which ends the wait early instead of letting it run
    // out.
    auto stop = StopSignal::create();
    const auto removeStop = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    const bool ranOut = co_await waitClock().waitFor(wait, stop);
    removeStop();
    TaskChanges cleared;
    cleared.clearRetryAfter = true;
    handle.update(cleared);
    // The second test catches a stop that came after the wait had already run out.
    co_return ranOut && !handle.isCancelled();
}

// The parameters are taken by value because the coroutine suspends, and references to the caller's
// objects could dangle by the time it resumes.
QCoro::Task<TaskOutcome> runNumbersTask(NumbersTaskServices services, NumbersTaskArguments arguments, TaskHandle handle)
{
    TaskOutcome outcome;
    // The shared pointer keeps the source alive across all the waits below, even if the manager
    // lets go of it meanwhile.
    const std::shared_ptr<ModuleSource> source =
        services.modules ? numbersSourceOf(*services.modules, arguments.sourceId) : nullptr;
    if (!source) {
        outcome.error = notLoadedText(services.modules, arguments.sourceId);
        co_return outcome;
    }
    const ModuleManifest manifest = source->manifest();
    // The record passed in dates from when the task was queued, so the stored one, with its
    // current markets, takes its place. If the app is not found, the queued copy is used.
    if (services.apps) {
        const std::optional<TrackedApp> again = co_await services.apps->findAppById(arguments.app.id);
        if (again)
            arguments.app = *again;
    }

    const AppSettings settings = services.settings ? services.settings() : AppSettings();
    const QDateTime now = appClock().now();
    const QString today = dayKey(settings, now);
    // Today counts as the first fresh day: with 7 the range starts 6 days back, with 1 it is today
    // alone. The lower bound of 1 keeps a 0 from moving the start to tomorrow.
    const int fresh = manifest.numbers ? std::max(1, manifest.numbers->fresh) : 1;
    const QString freshFrom = dayKey(settings, now.addDays(-(fresh - 1)));

    NumbersTaskScope scope;
    scope.keywordIds = arguments.keywordIds;
    scope.markets = arguments.markets;
    scope.numbersAnew = arguments.numbersAnew;

    std::vector<NumbersBatch> batches;
    if (manifest.numbers) {
        // Plain statements: a co_await inside ?: breaks with GCC 12.
        std::vector<TrackedKeyword> keywords;
        if (services.keywords)
            keywords = co_await services.keywords->loadAppKeywords(arguments.app.id);
        QSet<QString> freshKeys;
        if (!arguments.numbersAnew && services.numbers)
            freshKeys = co_await services.numbers->phraseMarketKeysWithNumbers(arguments.sourceId, freshFrom);
        batches = numbersTaskBatches(arguments.app, keywords, *manifest.numbers, scope, freshKeys);
    }
    // Without its items the formula cannot be asked: the task fails, saying why.
    std::vector<FormulaItem> items;
    std::optional<QString> itemsFailure;
    try {
        items = co_await formulaItemsOf(services, arguments, manifest, scope);
    } catch (const std::exception &error) {
        itemsFailure = toOperationError(error).message();
    }
    // This comes before any request, so the numbers phase does not run either, although its
    // batches are already planned.
    if (itemsFailure) {
        outcome.error = moduleText("tasks.numbers.formulaNotAsked", {{QStringLiteral("reason"), *itemsFailure}});
        co_return outcome;
    }

    // Progress counts one unit per formula item and one per phrase and market pair: 5 items and
    // two batches of 10 phrases in 3 markets make 65. Both phases raise the done count in the same
    // units.
    int total = int(items.size());
    for (const NumbersBatch &batch : batches)
        total += int(batch.phrases.size() * batch.markets.size());
    int done = 0;
    {
        TaskChanges start = progress(0);
        start.total = total;
        handle.update(start);
    }

    // Each request gets this signal, so cancelling the task also ends the request in flight and
    // not just the loop.
    auto stop = StopSignal::create();
    const auto removeStop = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    NumbersTaskRun run(
        *services.numbers, [handle](const QString &text) { handle.update(stepText(text)); },
        [handle](std::chrono::seconds wait) { return waitBeforeRetry(handle, wait); });
    // The outcome counts all issues but shows the text of the first one only.
    auto keepFirst = [&outcome](const QString &text) {
        if (!outcome.issue)
            outcome.issue = text;
    };
    // Ends the task on a fatal failure or a rate limit it gives up on; none goes on.
    auto endOn = [&outcome](const QString &message, bool limited) {
        outcome.error = message;
        outcome.refused = limited;
    };
    // Set when the numbers phase ends the task with an error, so that the formula phase does not
    // start.
    bool ended = false;

    // The numbers phase.
    for (size_t index = 0; index < batches.size() && !handle.isCancelled() && !ended;) {
        // The index moves on only once the batch is answered or given up, which is how a retry
        // after a rate limit asks the same batch again.
        const NumbersBatch &batch = batches[index];
        const int pairs = int(batch.phrases.size() * batch.markets.size());
        handle.update(progress(done, batchStep(batch)));
        // The exception is kept and handled after the try block, because C++ forbids co_await
        // inside a catch handler and the rate limit branch has to wait.
        std::exception_ptr thrown;
        try {
            const auto markets = co_await askModuleNumbers(*source, batch.phrases, batch.markets, stop);
            const QDateTime readAt = appClock().now();
            std::vector<PhraseNumber> rows;
            for (const MarketPhraseNumbers &market : markets) {
                // A failed market costs only its own pairs, and the other markets of the answer
                // are still stored. With 10 phrases in 3 markets and one failure, issues grow by
                // 10, the count by 20 and the done units by 30.
                if (market.error) {
                    outcome.issues += int(batch.phrases.size());
                    keepFirst(market.error->message());
                    continue;
                }
                auto stored = phraseNumbersOf(arguments.sourceId, today, batch, market, readAt);
                rows.insert(rows.end(), std::make_move_iterator(stored.begin()), std::make_move_iterator(stored.end()));
                outcome.count += int(batch.phrases.size());
            }
            if (!rows.empty()) {
                co_await services.numbers->savePhraseNumbers(std::move(rows));
                services.numbers->announceNumbersChanged();
            }
            run.countAnswered();
            done += pairs;
            handle.update(progress(done));
            ++index;
            continue;
        } catch (...) {
            thrown = std::current_exception();
        }
        const Failure failure = failureOf(thrown);
        if (failure.miss == Miss::stopped)
            break;
        if (failure.miss == Miss::fatal) {
            endOn(failure.message, false);
            ended = true;
            break;
        }
        if (failure.miss == Miss::limited) {
            if (co_await run.answerRateLimit(*failure.limit))
                continue; // the same batch again
            // A false result can also mean that the task was stopped during the wait, and a stop
            // is not reported as an error.
            if (!handle.isCancelled()) {
                endOn(failure.message, true);
                ended = true;
            }
            break;
        }
        // The whole batch counts as issues but also as done, so progress can still reach the
        // total.
        outcome.issues += pairs;
        keepFirst(failure.message);
        done += pairs;
        handle.update(progress(done));
        ++index;
    }

    // The formula phase; its results are written 50 at a time and at the end.
    for (size_t index = 0; index < items.size() && !handle.isCancelled() && !ended;) {
        const FormulaItem &item = items[index];
        handle.update(progress(done, item.row.keyword.phrase));
        std::exception_ptr thrown;
        try {
            const ModuleFormulaAnswer answer =
                co_await requestModuleFormula(*source, item.row.keyword.marketCode, item.arguments, stop);
            run.gather(formulaResultOf(arguments, manifest, item.row, answer));
            ++outcome.count;
            run.countAnswered();
            if (run.gathered().size() >= size_t(formulaResultsPerWrite))
                co_await run.saveGatheredResults();
            ++done;
            handle.update(progress(done));
            ++index;
            continue;
        } catch (...) {
            thrown = std::current_exception();
        }
        // Failures are handled as in the numbers phase, but here one item is at stake, so an
        // ordinary failure adds one issue and one done unit.
        const Failure failure = failureOf(thrown);
        if (failure.miss == Miss::stopped)
            break;
        if (failure.miss == Miss::fatal) {
            endOn(failure.message, false);
            break;
        }
        if (failure.miss == Miss::limited) {
            // The answers gathered so far are written before the wait, so that they do not depend
            // on how it ends.
            co_await run.saveGatheredResults();
            if (co_await run.answerRateLimit(*failure.limit))
                continue; // the same item again
            if (!handle.isCancelled())
                endOn(failure.message, true);
            break;
        }
        ++outcome.issues;
        keepFirst(failure.message);
        ++done;
        handle.update(progress(done));
        ++index;
    }
    // Every way out of the loop passes here, so answers gathered before a stop or a fatal failure
    // are still written.
    co_await run.saveGatheredResults();
    removeStop();
    co_return outcome;
}

} // namespace quorvel
