/*
 * Runs a keyword search task over one or several markets and turns the results into one task
 * outcome. The task body reads the pattern listing, sets the progress total, then either awaits a
 * single market directly or hands the markets to a group of workers. The workers are coroutines
 * that take markets from one shared state, which also gathers the counts, the first troubles and a
 * fatal failure. Progress goes out through the task handle, and the cancel token is looked at
 * before each new market.
 */
#include "app/ai/actions/keyword_finder_task.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/finding/find_parallelism.h"
#include "app/sources/runtime/module_manager.h"

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

// What the workers of one task share; changed only between awaits.
struct WorkerState
{
    QStringList markets;
    MarketWork work;
    MarketReport report;
    std::shared_ptr<CancelToken> cancel;
    int stepsPerMarket = 1;
    // Index of the next market nobody has taken yet.
    int next = 0;
    // Counts failed markets as well as successful ones, but not one that ended in a fatal failure
    // or a cancel.
    int marketsDone = 0;
    int stepsDone = 0;
    int rowsAdded = 0;
    int marketsFailed = 0;
    std::optional<QString> firstIssue;
    std::optional<QString> aiTrouble;
    std::optional<QString> moduleTrouble;
    std::optional<OperationError> fatal;

    // Without a token the run cannot be cancelled.
    bool cancelled() const { return cancel && cancel->isCancelled(); }
    void reportProgress() const
    {
        if (!cancelled() && report)
            report(stepsDone, marketsDone);
    }
};

QCoro::Task<void> runWorker(std::shared_ptr<WorkerState> state)
{
    for (;;) {
        if (state->cancelled() || state->fatal)
            co_return;
        if (state->next >= state->markets.size())
            co_return;
        // The index moves on in the same statement, before any await, so no two workers get the
        // same market.
        const QString market = state->markets.at(state->next++);
        // Shared between this worker and the step callback, which may be copied into the running
        // work; both must see the same count.
        auto reported = std::make_shared<int>(0);
        std::function<void()> step = [state, reported] {
            // Steps beyond the market's share are dropped, or the task's progress could pass its
            // total.
            if (*reported >= state->stepsPerMarket)
                return;
            ++*reported;
            ++state->stepsDone;
            state->reportProgress();
        };
        // Once one market has reported AI trouble, markets started later run without the AI.
        // Markets already running keep the choice they started with.
        const bool useAi = !state->aiTrouble;
        try {
            auto running = state->work(market, useAi, step);
            const MarketFindResult result = co_await running;
            state->rowsAdded += result.added;
            if (!state->aiTrouble)
                state->aiTrouble = result.aiTrouble;
            if (!state->moduleTrouble)
                state->moduleTrouble = result.moduleTrouble;
        } catch (const OperationError &error) {
            // A failure that arrives after a cancel is taken as part of stopping and is not
            // counted.
            if (state->cancelled())
                co_return;
            // The fatal failure makes the other workers stop before their next market; the markets
            // they are in still run to their end and add their rows. Only the first fatal failure
            // is kept, and this market does not go into marketsFailed.
            if (isFatalFailure(error)) {
                if (!state->fatal)
                    state->fatal = error;
                co_return;
            }
            ++state->marketsFailed;
            if (!state->firstIssue)
                state->firstIssue = error.message();
        } catch (...) {
            if (state->cancelled())
                co_return;
            ++state->marketsFailed;
            if (!state->firstIssue)
                state->firstIssue = toOperationError(std::current_exception()).message();
        }
        // A market that ended early or failed still fills its share: with 3 steps per market and 1
        // reported, 2 are added here. Setting the count to the full share then makes a late call
        // of the step callback do nothing.
        state->stepsDone += state->stepsPerMarket - *reported;
        *reported = state->stepsPerMarket;
        ++state->marketsDone;
        state->reportProgress();
    }
}

bool smartAiSet(const AppSettings &settings)
{
    return aiConnectionFor(settings, AiPurpose::smart).has_value();
}

// The pattern's name, subtitle and description; a store that cannot tell gives none.
QCoro::Task<std::optional<ListingTexts>> readPatternListing(const FinderServices &services,
                                                            std::optional<PatternApp> pattern)
{
    if (!pattern || !services.modules)
        co_return std::nullopt;
    // The routes are copied once into the lookup, so a settings change during the read does not
    // switch sources halfway. The module manager is held by plain pointer and has to outlive the
    // read.
    const ModuleManager *modules = services.modules;
    const SourceRouteTable routes = services.settings->current().sourceRoles;
    ListingSourceOf listingSource = [modules, routes](const QString &market) {
        return resolveDataSource(*modules, routes, market, DataKind::listing);
    };
    auto reading = readListingTexts(listingSource, pattern->storeId, pattern->marketCode);
    co_return co_await reading;
}

} // namespace

int findParallelism(const AppSettings &settings)
{
    // Without a smart AI the markets run one after another.
    return smartAiSet(settings) ? findKeywordsParallelism(smartAiIsRemote(settings, &aiKindOf)) : 1;
}

int findStepsPerMarket(const AppSettings &settings)
{
    return smartAiSet(settings) ? 3 : 1;
}

QCoro::Task<TaskOutcome> runMarketWorkers(int workers, QStringList markets, MarketWork work, int stepsPerMarket,
                                          MarketReport report, std::shared_ptr<CancelToken> cancel)
{
    auto state = std::make_shared<WorkerState>();
    state->markets = std::move(markets);
    state->work = std::move(work);
    state->report = std::move(report);
    state->cancel = std::move(cancel);
    state->stepsPerMarket = stepsPerMarket;
    // At least one worker and never more than there are markets: 0 workers asked for 3 markets
    // gives 1, 4 for 2 markets gives 2. With no markets none starts, and the outcome below is an
    // empty success.
    const int count = std::min<int>(std::max(workers, 1), int(state->markets.size()));
    std::vector<QCoro::Task<void>> running;
    running.reserve(count);
    // A QCoro task starts running when it is called, so the workers already overlap here; the loop
    // below only waits for each to end.
    for (int i = 0; i < count; ++i)
        running.push_back(runWorker(state));
    for (QCoro::Task<void> &worker : running)
        co_await worker;

    TaskOutcome outcome;
    // A fatal failure sets the error but keeps the counts, since rows of other markets may already
    // be written.
    if (state->fatal) {
        outcome.count = state->rowsAdded;
        outcome.issues = state->marketsFailed;
        outcome.issue = state->firstIssue;
        outcome.error = state->fatal->message();
        outcome.aiTrouble = state->aiTrouble;
        outcome.moduleTrouble = state->moduleTrouble;
    } else if (!state->markets.isEmpty() && state->marketsFailed == state->markets.size()) {
        // Reached only when every market failed, with the first failure as the error. The check
        // for an empty list keeps 0 failures of 0 markets from counting as a failed task.
        outcome.error = state->firstIssue;
    } else {
        outcome.count = state->rowsAdded;
        outcome.issues = state->marketsFailed;
        outcome.issue = state->firstIssue;
        outcome.aiTrouble = state->aiTrouble;
        outcome.moduleTrouble = state->moduleTrouble;
    }
    co_return outcome;
}

QCoro::Task<TaskOutcome> runFindKeywordsTask(FinderServices services, FindTaskInput input, TaskHandle handle)
{
    // 1. The pattern app's listing.
    auto readingPattern = readPatternListing(services, input.pattern);
    const std::optional<ListingTexts> pattern = co_await readingPattern;

    // 2. Steps.
    const AppSettings settings = services.settings->current();
    // The same settings copy gives the total here and the number of workers below, so a change of
    // settings during the run cannot set the two at odds. Three markets with a smart AI make a
    // total of 9 steps.
    const int stepsPerMarket = findStepsPerMarket(settings);
    TaskChanges start;
    start.total = stepsPerMarket * int(input.markets.size());
    start.done = 0;
    handle.update(start);

    MarketFindOptions base;
    base.confirmedOnly = input.confirmedOnly;
    base.hint = input.hint;
    base.moduleIds = input.moduleIds;
    base.patternListing = pattern;

    // 3. One market: its stages and steps are shown.
    if (input.markets.size() == 1) {
        MarketFindOptions options = base;
        options.onStage = [handle](FinderStage stage) {
            TaskChanges change;
            change.searchStep = stage;
            handle.update(change);
        };
        auto reported = std::make_shared<int>(0);
        // The handle gets the steps done so far, not an increment, and the cap keeps that number
        // within the total.
        options.onStep = [handle, reported, stepsPerMarket] {
            if (*reported >= stepsPerMarket)
                return;
            TaskChanges change;
            change.done = ++*reported;
            handle.update(change);
        };
        // Nothing is caught on this path: a failure of the single market leaves this coroutine as
        // an exception, while with several markets the workers catch and count it.
        auto running = findKeywordsInMarket(services, input.app, input.markets.first(), input.brands, handle.token(),
                                            std::move(options));
        const MarketFindResult result = co_await running;
        TaskOutcome outcome;
        outcome.count = result.added;
        outcome.aiTrouble = result.aiTrouble;
        outcome.moduleTrouble = result.moduleTrouble;
        co_return outcome;
    }

    // 4. Several markets among the workers.
    MarketWork work = [services, input, base, token = handle.token()](QString market, bool useAi,
                                                                      std::function<void()> step) {
        // Each market gets its own copy of the base options. No stage callback is set, as markets
        // running side by side have no single stage to show.
        MarketFindOptions options = base;
        options.useAi = useAi;
        options.onStep = std::move(step);
        return findKeywordsInMarket(services, input.app, std::move(market), input.brands, token, std::move(options));
    };
    MarketReport report = [handle](int doneSteps, int marketsDone) {
        TaskChanges change;
        change.done = doneSteps;
        change.marketIndex = marketsDone;
        handle.update(change);
    };
    auto working = runMarketWorkers(findParallelism(settings), input.markets, std::move(work), stepsPerMarket,
                                    std::move(report), handle.token());
    co_return co_await working;
}

QCoro::Task<TaskOutcome> ServicesKeywordFinder::findKeywords(TaskHandle handle, TrackedApp app, QStringList markets,
                                                             FindKeywordsOptions options)
{
    // The pattern stays unset here, so a run started this way reads no pattern listing.
    FindTaskInput input;
    input.app = std::move(app);
    input.markets = std::move(markets);
    input.brands = options.brands;
    input.confirmedOnly = options.useStoreHints;
    input.hint = options.seedText;
    input.moduleIds = options.moduleSources;
    auto running = runFindKeywordsTask(finderServicesOf(m_services), std::move(input), std::move(handle));
    co_return co_await running;
}

} // namespace quorvel
