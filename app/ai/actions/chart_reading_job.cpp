/*
 * Carries out the task that reads an app's due charts and the cards of the app and its followed
 * rivals. A run loads the app, finds the chart groups not yet read today, refreshes cards and
 * categories where needed, and turns the rest into steps that are worked through one after
 * another. All steps share the run's counters and its stop signal, and what they store stays
 * stored when a later step fails. A rate limit makes a step wait and start again, a bad key or
 * unusable source ends the run, and other step failures are counted and passed over. The queued
 * task holds the services weakly until it starts.
 */
#include "app/ai/actions/chart_reading_job.h"

#include "app/core/records/keyword_work.h"
#include "app/core/util/clock.h"
#include "app/keywords/charts/charts_task_queue.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/operation_calls.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QSet>

namespace quorvel {

namespace {

// One step of a run: a market shown as the task's step, and the work, which gives the
// number of charts it stored.
struct ChartStep
{
    QString marketCode;
    // Kept as a function and not as a task, because a step that hits a rate limit is started
    // afresh by a second call.
    std::function<QCoro::Task<int>()> run;
};

// The pointer is borrowed from the shared pointer inside source, so it is good only while that
// source lives; null when the source is not a module.
const ModuleSource *moduleSourceOf(const ResolvedSource &source)
{
    if (const auto *module = std::get_if<std::shared_ptr<ModuleSource>>(&source))
        return module->get();
    return nullptr;
}

// An unusable source still has an id to report; any other source that is not a module gives an
// empty one.
QString sourceIdOf(const ResolvedSource &source)
{
    if (const ModuleSource *module = moduleSourceOf(source))
        return module->id();
    if (const auto *unusable = std::get_if<UnusableSource>(&source))
        return unusable->sourceId;
    return {};
}

// Midnight is taken in UTC, so the same release day gives the same moment whatever the machine's
// time zone.
std::optional<QDateTime> releaseMoment(const std::optional<QDate> &day)
{
    if (!day)
        return std::nullopt;
    return QDateTime(*day, QTime(0, 0), Qt::UTC);
}

StoredAppCard storedCardOf(const CardDetails &details)
{
    return {details.card, releaseMoment(details.released), details.price};
}

// Gives the first match, or null. The pointer reaches into cards and must not be used after that
// vector changes or goes away.
const CardDetails *detailsFor(const std::vector<std::pair<QString, CardDetails>> &cards, const QString &id)
{
    for (const auto &[cardId, details] : cards)
        if (cardId == id)
            return &details;
    return nullptr;
}

// The state of one run: its counters and what it reaches.
class ChartsRun
{
public:
    ChartsRun(ChartJobServices services, TaskHandle handle)
        : m_services(std::move(services))
        , m_handle(std::move(handle))
        , m_stop(StopSignal::create())
    {
        // The listener captures the signal pointer and not the run, so cancelling the task stops
        // requests and waits without touching this object.
        m_removeStop = listenWithRemover(m_handle.token(), [stop = m_stop] { stop->fire(); });
    }
    ~ChartsRun() { m_removeStop(); }

    QCoro::Task<TaskOutcome> run(QString appId);

private:
    const ChartQueries &queries() const { return m_services.queries; }
    const ScanRouting &routing() const { return m_services.queries.routing(); }

    // Takes the counters as they stand, so an outcome with an error still reports the charts
    // stored before it.
    TaskOutcome outcome(std::optional<QString> error = std::nullopt, bool refused = false) const
    {
        TaskOutcome outcome;
        outcome.count = m_kept;
        outcome.issues = m_failed;
        outcome.issue = m_firstFailure;
        outcome.error = std::move(error);
        outcome.refused = refused;
        return outcome;
    }
    // The first text is kept for the outcome; later failures only raise the count.
    void countFailure(const QString &text)
    {
        ++m_failed;
        if (!m_firstFailure)
            m_firstFailure = text;
    }

    QCoro::Task<std::optional<QStringList>> refreshAppAndRivalCards(std::vector<RivalRecord> rivals);
    QCoro::Task<int> readChartGroup(ChartGroup group, QString today);
    QCoro::Task<void> readMissingChartAppCards(QString marketCode, QStringList ids, bool strict);
    QCoro::Task<std::vector<ChartStep>> rivalCardSteps(std::vector<RivalRecord> rivals);
    QCoro::Task<std::optional<TaskOutcome>> runChartSteps(std::vector<ChartStep> steps);
    QCoro::Task<bool> waitBeforeRetry(std::chrono::milliseconds wait);
    QCoro::Task<void> storeCards(QString marketCode, QStringList ids, CardsAnswer answer, QString source);

    ChartJobServices m_services;
    TaskHandle m_handle;
    StopSignalPtr m_stop;
    std::function<void()> m_removeStop;
    TrackedApp m_app;
    // Charts stored so far; steps that read only cards add 0.
    int m_kept = 0;
    // Counts failed steps and also failed card refreshes, which are not steps, so it can exceed
    // the number of steps that failed.
    int m_failed = 0;
    std::optional<QString> m_firstFailure;
    // Total and done run on over both rounds of steps: 5 steps followed by 2 for newly added
    // rivals show as 5 of 7 when the second round starts.
    int m_total = 0;
    int m_done = 0;
};

QCoro::Task<void> ChartsRun::storeCards(QString marketCode, QStringList ids, CardsAnswer answer, QString source)
{
    auto storing = queries().charts().storeChartAppCards(marketCode, storedCardsOf(ids, answer), source);
    co_await std::move(storing);
}

// Needs m_app.storeId to be set. Gives none when the answer has no card for the app itself, and an
// empty list when the card is there without categories; the caller keeps the known categories in
// both cases.
QCoro::Task<std::optional<QStringList>> ChartsRun::refreshAppAndRivalCards(std::vector<RivalRecord> rivals)
{
    const QString market = defaultMarketCode(m_app);
    const ResolvedSource source = routing().resolve(market, DataKind::cards);
    QStringList ids{*m_app.storeId};
    for (const auto &rival : rivals)
        ids.append(rival.card.id);
    auto reading = readCardsForIds(source, ids, market, m_stop);
    const CardsAnswer answer = co_await std::move(reading);
    co_await storeCards(market, ids, answer, sourceIdOf(source));
    for (const auto &rival : rivals) {
        const CardDetails *details = detailsFor(answer.cards, rival.card.id);
        const QStringList categories = details && details->categories ? *details->categories : QStringList{};
        // Lists are compared joined, so a changed order counts as a change. A rival whose
        // categories are still none is written even when the new list is empty.
        if (rival.categories && rival.categories->join(QLatin1Char('|')) == categories.join(QLatin1Char('|')))
            continue;
        co_await queries().updateRivalCategories(m_app.id, rival.card.id, categories);
    }
    const CardDetails *own = detailsFor(answer.cards, *m_app.storeId);
    if (!own)
        co_return std::nullopt;
    co_return own->categories.value_or(QStringList{});
}

// The day is handed in by the caller, so a run that passes into the next day files all its charts
// under the day it began with.
QCoro::Task<int> ChartsRun::readChartGroup(ChartGroup group, QString today)
{
    const ResolvedSource source = routing().resolve(group.marketCode, DataKind::chart);
    const QDateTime takenAt = appClock().now();
    auto reading = chartFromSource(source, group.category, group.marketCode, group.kinds, m_stop);
    const ChartAnswer answer = co_await std::move(reading);
    const QString sourceId = sourceIdOf(source);
    if (!answer.cards.empty()) {
        std::vector<StoredAppCard> cards;
        for (const auto &[id, details] : answer.cards) {
            cards.push_back(storedCardOf(details));
            // The key of the answer replaces whatever id the card itself carries, so the card is
            // stored under the id it was answered for.
            cards.back().card.id = id;
        }
        co_await queries().charts().storeChartAppCards(group.marketCode, std::move(cards), sourceId);
    }
    std::vector<ChartSnapshot> snapshots;
    QStringList everyId;
    QSet<QString> seen;
    // Each kind asked for gets a snapshot; one the answer leaves out is stored with an empty
    // ranking. Should a kind be answered twice, the later ranking counts.
    for (const EChartKind kind : group.kinds) {
        QStringList ranking;
        for (const auto &[answered, ids] : answer.rankings)
            if (answered == kind)
                ranking = ids;
        // Gathers the ids of all rankings once each: a, b and b, c give a, b, c. The snapshot
        // below keeps its full ranking.
        for (const QString &id : ranking)
            if (!seen.contains(id)) {
                seen.insert(id);
                everyId.append(id);
            }
        snapshots.push_back({{group.marketCode, group.category, kind}, today, sourceId, ranking, takenAt});
    }
    // Snapshots are stored before the missing cards are read, so a failure there doesn't lose the
    // chart. A rate limit there still repeats the whole step, chart request included.
    co_await queries().charts().storeChartSnapshots(std::move(snapshots));
    const ModuleSource *module = moduleSourceOf(source);
    // In the mode all, the separate reading of cards is skipped.
    if (module && module->manifest().chartCards != CardsMode::all)
        co_await readMissingChartAppCards(group.marketCode, everyId, false);
    co_return int(group.kinds.size());
}

// Strict makes any source failure reach the caller, for steps whose whole purpose is the cards.
// Otherwise only a rate limit, a bad key or an unusable source does, as these decide whether the
// run waits or ends.
QCoro::Task<void> ChartsRun::readMissingChartAppCards(QString marketCode, QStringList ids, bool strict)
{
    // Asked at the moment of reading, so cards stored by earlier steps, or by an earlier try of
    // this one, are left out if still fresh.
    auto asking = queries().idsNeedingCards(marketCode, ids);
    const QStringList need = co_await std::move(asking);
    if (need.isEmpty())
        co_return;
    const ResolvedSource source = routing().resolve(marketCode, DataKind::cards);
    const ModuleSource *module = moduleSourceOf(source);
    // At least 1, since a step of zero would keep the loop below from ever ending. With 20 per
    // request, 45 ids go out as 20, 20 and 5.
    const qsizetype perRequest = std::max(1, module ? module->manifest().cardsPerRequest : 1);
    for (qsizetype start = 0; start < need.size(); start += perRequest) {
        const QStringList slice = need.mid(start, perRequest);
        std::optional<SourceError> failure;
        try {
            auto reading = readCardsForIds(source, slice, marketCode, m_stop);
            const CardsAnswer answer = co_await std::move(reading);
            // Each slice is stored before the next is asked for, so a failure loses only the slice
            // it hits.
            co_await storeCards(marketCode, slice, answer, sourceIdOf(source));
        } catch (const SourceError &error) {
            failure = error;
        }
        if (!failure)
            continue;
        const StoreFailure kind = failure->kind();
        if (!strict && kind != StoreFailure::limited && kind != StoreFailure::badKey && kind != StoreFailure::unusable)
            co_return; // the chart of the step is stored; its cards wait for another run
        throw *failure;
    }
}

QCoro::Task<std::vector<ChartStep>> ChartsRun::rivalCardSteps(std::vector<RivalRecord> rivals)
{
    std::vector<ChartStep> steps;
    if (!m_app.storeId || rivals.empty())
        co_return steps;
    QStringList ids{*m_app.storeId};
    for (const auto &rival : rivals)
        ids.append(rival.card.id);
    for (const QString &market : m_app.markets) {
        // A market with no cards source is passed over here, where a step for it would only fail.
        if (!routing().routedSourceId(market, DataKind::cards))
            continue;
        auto asking = queries().idsNeedingCards(market, ids);
        // Markets whose cards are all fresh get no step, which keeps them out of the total shown.
        if ((co_await std::move(asking)).isEmpty())
            continue;
        // This lambda is itself a coroutine and reads its captures from the closure, not from its
        // own frame. The closure must therefore live until the task ends; runChartSteps sees to
        // that by holding the steps by value.
        steps.push_back({market, [this, market, ids]() -> QCoro::Task<int> {
                             co_await readMissingChartAppCards(market, ids, true);
                             co_return 0;
                         }});
    }
    co_return steps;
}

// True means try again; false means the wait was cut short or the task cancelled. The retry time
// is cleared in both cases, so the task doesn't go on showing a wait that is over.
QCoro::Task<bool> ChartsRun::waitBeforeRetry(std::chrono::milliseconds wait)
{
    TaskChanges until;
    until.retryAfter = appClock().now().addMSecs(wait.count());
    m_handle.update(until);
    const bool ranOut = co_await waitClock().waitFor(wait, m_stop);
    TaskChanges cleared;
    cleared.clearRetryAfter = true;
    m_handle.update(cleared);
    co_return ranOut && !m_handle.isCancelled();
}

// An outcome means the run must end with it. None means the steps are through or the task was
// stopped, so the caller has to check for cancelling itself.
QCoro::Task<std::optional<TaskOutcome>> ChartsRun::runChartSteps(std::vector<ChartStep> steps)
{
    m_total += int(steps.size());
    TaskChanges counts;
    counts.done = m_done;
    counts.total = m_total;
    m_handle.update(counts);
    // Rate-limit waits since the last step that succeeded, also the index into the backoff list.
    // Other failures don't reset it.
    int waits = 0;
    for (const ChartStep &step : steps) {
        if (m_handle.isCancelled())
            break;
        for (;;) {
            TaskChanges shown;
            shown.step = step.marketCode;
            m_handle.update(shown);
            // Failures are carried out of the try block because co_await is not allowed inside a
            // catch handler, and the rate-limit case has to wait.
            std::optional<SourceError> failure;
            std::optional<QString> otherFailure;
            bool stopped = false;
            try {
                auto running = step.run();
                m_kept += co_await std::move(running);
                waits = 0;
            } catch (const SourceStopped &) {
                stopped = true;
            } catch (const TaskStoppedError &) {
                stopped = true;
            } catch (const SourceError &error) {
                failure = error;
            } catch (const std::exception &error) {
                otherFailure = QString::fromUtf8(error.what());
            }
            if (stopped)
                co_return std::nullopt;
            if (failure) {
                const StoreFailure kind = failure->kind();
                // Ends the run at once and leaves the remaining steps undone.
                if (kind == StoreFailure::badKey || kind == StoreFailure::unusable)
                    co_return outcome(failure->message());
                if (kind == StoreFailure::limited) {
                    // Once each entry of the backoff list has been used without a success between,
                    // the run ends as refused. The check also guards the at() below, which is
                    // evaluated even when the source names its own waiting time.
                    if (waits >= int(rateLimitBackoffSeconds().size()))
                        co_return outcome(failure->message(), true);
                    const std::chrono::milliseconds wait = failure->retryAfter().value_or(
                        std::chrono::seconds(rateLimitBackoffSeconds().at(size_t(waits))));
                    if (!co_await waitBeforeRetry(wait))
                        co_return std::nullopt;
                    ++waits;
                    continue; // the same step again
                }
                // The step is given up and the loop goes on to the next one.
                countFailure(failure->message());
            } else if (otherFailure) {
                countFailure(*otherFailure);
            }
            break;
        }
        // A failed step counts as done too, so progress reaches the total when no step ends the
        // run.
        ++m_done;
        TaskChanges progress;
        progress.done = m_done;
        m_handle.update(progress);
    }
    co_return std::nullopt;
}

QCoro::Task<TaskOutcome> ChartsRun::run(QString appId)
{
    const auto &texts = texts::currentTranslations();
    auto finding = m_services.apps.findAppById(appId);
    const std::optional<TrackedApp> found = co_await std::move(finding);
    if (!found)
        co_return outcome(texts.errors().appGone());
    m_app = *found;
    QStringList categories = m_app.categories;
    std::vector<ChartGroup> groups;
    if (!categories.isEmpty())
        groups = co_await chartsToRead(queries(), m_app, categories);
    std::vector<RivalRecord> rivals;
    if (m_app.storeId)
        rivals = co_await followedRivalsOf(m_services.rivals, m_app.id);

    // Without a store id there is no card to learn categories from, so an app that has neither
    // can't go on.
    if (!m_app.storeId && categories.isEmpty())
        co_return outcome(texts.errors().ideas().noCategory());
    if (m_app.storeId) {
        // True for an app without rivals, which then needs no refresh on their account.
        const bool rivalsKnown =
            std::all_of(rivals.begin(), rivals.end(), [](const RivalRecord &rival) { return rival.categories; });
        // The refresh is skipped when the app has categories, no chart is due and each rival's
        // categories are known.
        if (categories.isEmpty() || !groups.empty() || !rivalsKnown) {
            std::optional<SourceError> failure;
            try {
                auto refreshing = refreshAppAndRivalCards(rivals);
                const std::optional<QStringList> fresh = co_await std::move(refreshing);
                // An empty answer never replaces known categories.
                if (fresh && !fresh->isEmpty() && fresh->join(QLatin1Char('|')) != categories.join(QLatin1Char('|'))) {
                    m_app = m_app.withCategories(*fresh);
                    co_await m_services.apps.updateApp(m_app);
                    // The groups found earlier were built from the old categories, so they are
                    // worked out again.
                    groups = co_await chartsToRead(queries(), m_app, *fresh);
                    categories = *fresh;
                }
            } catch (const SourceError &error) {
                failure = error;
            }
            if (failure) {
                // Known categories are enough to read the charts, so a failed refresh is then only
                // counted; without them the run ends here.
                if (categories.isEmpty())
                    co_return outcome(failure->message(), failure->kind() == StoreFailure::limited);
                countFailure(failure->message());
            }
            if (categories.isEmpty())
                co_return outcome(texts.errors().noChartCategory());
        }
    }

    const QString today = queries().todayKey();
    std::vector<ChartStep> steps;
    for (const ChartGroup &group : groups)
        steps.push_back({group.marketCode, [this, group, today]() { return readChartGroup(group, today); }});
    for (auto &step : co_await rivalCardSteps(rivals))
        steps.push_back(std::move(step));
    if (auto ended = co_await runChartSteps(std::move(steps)))
        co_return *ended;

    // Rivals may have been added while the steps ran. Their cards are read now and not left to the
    // next run; a rival removed meanwhile causes no second round.
    if (m_app.storeId && !m_handle.isCancelled()) {
        QSet<QString> known;
        for (const auto &rival : rivals)
            known.insert(rival.card.id);
        const std::vector<RivalRecord> again = co_await followedRivalsOf(m_services.rivals, m_app.id);
        const bool joined = std::any_of(again.begin(), again.end(),
                                        [&](const RivalRecord &rival) { return !known.contains(rival.card.id); });
        if (joined) {
            std::optional<SourceError> failure;
            try {
                co_await refreshAppAndRivalCards(again);
            } catch (const SourceError &error) {
                failure = error;
            }
            if (failure)
                countFailure(failure->message());
            // Only card steps are added here; the charts are not read a second time.
            if (auto ended = co_await runChartSteps(co_await rivalCardSteps(again)))
                co_return *ended;
        }
    }
    co_return outcome();
}

} // namespace

// A group is due as soon as one of its kinds is unread, and is then read whole: with 3 kinds of
// which 2 were read today, all 3 are asked for again.
QCoro::Task<std::vector<ChartGroup>> chartsToRead(const ChartQueries &queries, TrackedApp app, QStringList categories)
{
    auto reading = queries.chartKeysReadToday(queries.todayKey());
    const QSet<QString> readToday = co_await std::move(reading);
    const ScanRouting &routing = queries.routing();
    const auto readsTogether = [&routing](const QString &market) {
        const ResolvedSource source = routing.resolve(market, DataKind::chart);
        const ModuleSource *module = moduleSourceOf(source);
        // A market without a chart source is one group: its one call fails with the
        // no-source error and ends the run.
        return module ? module->manifest().chartTogether : true;
    };
    std::vector<ChartGroup> due;
    for (const ChartGroup &group : chartGroupsOf(app, categories, readsTogether)) {
        const bool someUnread = std::any_of(group.kinds.begin(), group.kinds.end(), [&](EChartKind kind) {
            return !readToday.contains(chartKeyOf({group.marketCode, group.category, kind}));
        });
        if (someUnread)
            due.push_back(group);
    }
    co_return due;
}

QCoro::Task<std::vector<RivalRecord>> followedRivalsOf(RivalsStore &rivals, QString appId)
{
    auto reading = rivals.rivalsOfApp(appId);
    const std::vector<DBRivalItem> rows = co_await std::move(reading);
    std::vector<RivalRecord> followed;
    for (const auto &row : rows) {
        RivalRecord rival = rivalFromRow(row);
        if (!rival.ignored)
            followed.push_back(std::move(rival));
    }
    co_return followed;
}

// A source that takes one card per request is asked id by id, and the answers are merged. Other
// sources, and those that are not modules, get all ids in a single call.
QCoro::Task<CardsAnswer> readCardsForIds(ResolvedSource source, QStringList ids, QString marketCode, StopSignalPtr stop)
{
    const ModuleSource *module = moduleSourceOf(source);
    if (!module || module->manifest().cardsPerRequest != 1) {
        auto reading = cardsFromSource(source, ids, marketCode, stop);
        co_return co_await std::move(reading);
    }
    CardsAnswer merged;
    // Starts true and turns false once any answer lacks subtitles; if no id gives an answer it
    // stays true.
    merged.subtitles = true;
    for (const QString &id : ids) {
        std::optional<CardsAnswer> answer;
        try {
            auto reading = cardsFromSource(source, QStringList{id}, marketCode, stop);
            answer = co_await std::move(reading);
        } catch (const SourceError &error) {
            // An unreadable answer costs only its own id. Any other failure leaves the function
            // and drops what was merged so far.
            if (error.kind() != StoreFailure::unreadable)
                throw;
        }
        if (!answer)
            continue;
        merged.subtitles = merged.subtitles && answer->subtitles;
        for (auto &[cardId, details] : answer->cards) {
            auto same = std::find_if(merged.cards.begin(), merged.cards.end(),
                                     [&](const auto &entry) { return entry.first == cardId; });
            // Keeps one entry per id, with the later answer replacing the earlier.
            if (same != merged.cards.end())
                same->second = details;
            else
                merged.cards.emplace_back(cardId, details);
        }
    }
    co_return merged;
}

// Gives one card per id in the order of ids. Cards in the answer under other ids are left out.
std::vector<StoredAppCard> storedCardsOf(const QStringList &ids, const CardsAnswer &answer)
{
    std::vector<StoredAppCard> cards;
    for (const QString &id : ids) {
        if (const CardDetails *details = detailsFor(answer.cards, id)) {
            StoredAppCard stored = storedCardOf(*details);
            stored.card.id = id;
            cards.push_back(std::move(stored));
            continue;
        }
        // An id without an answer still gets a card holding just the id, so the store is told of
        // each id that was asked for.
        StoredAppCard bare;
        bare.card.id = id;
        cards.push_back(std::move(bare));
    }
    return cards;
}

QCoro::Task<TaskOutcome> runChartsTask(ChartJobServices services, QString appId, TaskHandle handle)
{
    // The run lives in this coroutine's frame until the task ends, which keeps the this captured
    // by its steps valid.
    ChartsRun run(std::move(services), std::move(handle));
    co_return co_await run.run(std::move(appId));
}

ChartJobServices chartJobServicesOf(ServiceContainer &services)
{
    return {services.resolve<AppsRepository>(), services.resolve<RivalsStore>(), chartQueriesOf(services)};
}

namespace {

QCoro::Task<TaskOutcome> runChartsTaskOver(std::weak_ptr<ServiceContainer> weak, QString appId, TaskHandle handle)
{
    // Held in the frame for the whole run, so the services can't go away between two awaits.
    const std::shared_ptr<ServiceContainer> services = weak.lock();
    if (!services) {
        TaskOutcome ended;
        ended.error = QStringLiteral("The app's services have stopped.");
        co_return ended;
    }
    co_return co_await runChartsTask(chartJobServicesOf(*services), std::move(appId), std::move(handle));
}

} // namespace

// None when no module manager is registered; otherwise the answer follows the source roles set at
// the time of the call.
std::optional<QString> chartSourceIdOfStore(ServiceContainer &services, EStore store)
{
    const ModuleManager *modules = services.find<ModuleManager>();
    if (!modules)
        return std::nullopt;
    return routeSourceIdForStore(services.resolve<SettingsStore>().current().sourceRoles, store, DataKind::chart,
                                 modulesById(*modules));
}

TaskRecord queueChartsTaskOf(const std::shared_ptr<ServiceContainer> &services, const TrackedApp &app,
                             std::optional<EActionOrigin> origin)
{
    // The task outlives the call that queued it: it holds the services only while it runs.
    std::weak_ptr<ServiceContainer> weak = services;
    // The lambda is no coroutine itself: it passes the weak pointer on by value, so the running
    // task doesn't depend on this closure.
    ChartsTaskBody body = [weak](QString appId, TaskHandle handle) {
        return runChartsTaskOver(weak, std::move(appId), std::move(handle));
    };
    // The source id is worked out at queueing time, while the run resolves its sources again for
    // each step, so the two can differ if the settings change in between.
    return queueChartsTask(services->resolve<TaskQueue>(), app, chartSourceIdOfStore(*services, app.store),
                           std::move(body), origin);
}

} // namespace quorvel
