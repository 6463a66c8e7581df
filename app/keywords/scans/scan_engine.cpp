/*
 * Runs scans as tasks on the queue: it works out which phrase and market pairs are still to be
 * searched, searches them one after another and stores a snapshot for each. scanApp and
 * scanKeywords only describe and enqueue the work; runScan does it later, rereading the keywords
 * when its list runs out, so ones added meanwhile are searched too. Failures are sorted by
 * failureOf into those that end the run, those worth a wait and those that cost one pair.
 * probePhrases searches given pairs without a task, and scanNeed only tells whether a scan would
 * find work.
 */
#include "app/keywords/scans/scan_engine.h"

#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/scan_report.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/routing/day_key.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

using std::chrono::microseconds;

TaskChanges stepChange(const QString &step)
{
    TaskChanges changes;
    changes.step = step;
    return changes;
}

// Callers leave empty the side they do not mean to set: runScan sends a new total alone after a
// reread and the done count alone after each pair.
TaskChanges progressChange(std::optional<int> done, std::optional<int> total)
{
    TaskChanges changes;
    changes.done = done;
    changes.total = total;
    return changes;
}

// How one search ended, read outside the handler so the run may wait afterwards.
enum class SearchEnd { stored, stopped, endsRun, refused, failed };

// The default value means success, so the loop can treat a search without an exception like any
// other ending.
struct SearchFailure
{
    SearchEnd end = SearchEnd::stored;
    QString message;
    std::optional<std::chrono::milliseconds> retryAfter;
};

// Handlers are tried from the top, so the specific types must stand before std::exception, which
// would otherwise take those derived from it. The source's own waiting time is kept only for a
// refusal.
SearchFailure failureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SourceStopped &) {
        return {SearchEnd::stopped, {}, {}};
    } catch (const TaskStoppedError &) {
        return {SearchEnd::stopped, {}, {}};
    } catch (const SourceError &source) {
        switch (source.kind()) {
        case StoreFailure::badKey:
        case StoreFailure::unusable:
            return {SearchEnd::endsRun, source.message(), {}};
        case StoreFailure::limited:
            return {SearchEnd::refused, source.message(), source.retryAfter()};
        default:
            return {SearchEnd::failed, source.message(), {}};
        }
    } catch (const OperationError &operation) {
        return {SearchEnd::failed, operation.message(), {}};
    } catch (const std::exception &other) {
        return {SearchEnd::failed, QString::fromUtf8(other.what()), {}};
    } catch (...) {
        return {SearchEnd::failed, QStringLiteral("unknown failure"), {}};
    }
}

// Counts up for as long as it lives.
class Counted
{
public:
    explicit Counted(int &count) : m_count(count) { ++m_count; }
    ~Counted() { --m_count; }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

private:
    int &m_count;
};

} // namespace

// Sends when there is nothing left to search, when the next pair is in another market, or when
// enough is waiting. With 5 cards per request and 4 ids waiting, a next pair in the same market is
// searched first; one in another market forces the flush. As runScan flushes before it searches,
// its queue holds answers of a single market at a time.
bool ScanEngine::shouldFlushCards(const CardQueue &queue, const ScanPair *next) const
{
    const PhraseResult *head = queue.headResult();
    if (!head)
        return false;
    if (!next || next->marketCode != head->pair.marketCode)
        return true;
    return queue.waitingIds() >= m_search.cardsPerRequest(head->pair.marketCode) ||
        queue.waitingAnswers() >= maxWaitingAnswers;
}

ScanEngine::ScanEngine(AppsRepository &apps, KeywordsStore &keywords, SnapshotsStore &snapshots,
                       AppCardsRepository &cards, TaskQueue &queue, ScanRouting routing, QObject *parent)
    : QObject(parent)
    , m_apps(apps)
    , m_keywords(keywords)
    , m_snapshots(snapshots)
    , m_queue(queue)
    , m_search(std::move(routing), snapshots, cards)
{}

QString ScanEngine::todayKey() const
{
    return dayKey(m_search.routing().settings(), appClock().now());
}

// Lists the pairs of the request without looking at today's snapshots. Callers use it when nothing
// is pending, to tell an app without keywords from one already searched. The app is read again by
// id because it may have been removed since the task was queued.
QCoro::Task<std::vector<ScanPair>> ScanEngine::scanPairsOfApp(QString appId, ScanRequest request)
{
    const std::optional<TrackedApp> app = co_await m_apps.findAppById(appId);
    if (!app)
        throw OperationError(EActionFailure::notFound, moduleText("tasks.scan.appGone"));
    const std::vector<TrackedKeyword> keywords = co_await m_keywords.loadAppKeywords(appId);
    co_return scanPairsOfKeywords(*app, keywords, request.markets, request.keywordIds);
}

// The source routed to each market now is looked up through the lambda while the snapshots' keys
// are sorted through.
QCoro::Task<QSet<QString>> ScanEngine::searchedTodayKeys(std::optional<QDateTime> since)
{
    const std::vector<SnapshotKey> readings = co_await m_snapshots.snapshotKeysOfDay(todayKey());
    const ScanRouting &routing = m_search.routing();
    co_return searchedKeys(
        readings, [&routing](const QString &market) { return routing.routedSourceId(market, DataKind::results); },
        since);
}

// Reads the app, its keywords and today's snapshots afresh on each call, so a reread sees what
// changed during the run. The caller passes the same seen set every time, and it is carried from
// one read to the next.
QCoro::Task<std::vector<ScanPair>> ScanEngine::pendingScanPairs(QString appId, ScanRequest request,
                                                                std::shared_ptr<QSet<QString>> seen)
{
    const std::optional<TrackedApp> app = co_await m_apps.findAppById(appId);
    if (!app)
        throw OperationError(EActionFailure::notFound, moduleText("tasks.scan.appGone"));
    PendingPairsInput input;
    input.app = *app;
    input.keywords = co_await m_keywords.loadAppKeywords(appId);
    input.readingsOfToday = co_await m_snapshots.snapshotKeysOfDay(todayKey());
    input.markets = request.markets;
    input.keywordIds = request.keywordIds;
    input.since = request.since;
    // Routing is read here, on the engine's thread; only plain values go to the pool.
    for (const QString &market : request.markets ? *request.markets : app->markets)
        input.routedResults.insert(market, m_search.routing().routedSourceId(market, DataKind::results));
    // The set is moved out for the work and put back after it. Until then the caller's set must
    // not be used, so two calls sharing one set must not overlap; if the work throws, its content
    // is not restored.
    input.seen = std::move(*seen);
    // Thousands of keys are built, hashed and sorted: off the event loop, so a large
    // app's start and re-read do not hold up the screens.
    // Named before the co_await: a temporary inside one corrupted memory under GCC 12.
    QFuture<PendingPairs> working = QtConcurrent::run(pendingPairsOf, std::move(input));
    PendingPairs pending = co_await working;
    *seen = std::move(pending.seen);
    co_return std::move(pending.pairs);
}

// Shows the time of the next try on the task, waits, and takes that time off again. The result is
// true only if the wait ran its full length and the task was not cancelled; on false the run ends.
QCoro::Task<bool> ScanEngine::waitBeforeRetry(TaskHandle handle, microseconds wait)
{
    TaskChanges until;
    // Microseconds are cut down to whole milliseconds here: 2500000 becomes 2500. The wait itself
    // keeps the full value.
    until.retryAfter = appClock().now().addMSecs(wait.count() / 1000);
    handle.update(until);
    auto stop = StopSignal::create();
    const auto removeStop = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    const Counted waiting(m_waitingRuns);
    const bool ranOut = co_await waitClock().waitFor(wait, stop);
    removeStop();
    TaskChanges cleared;
    cleared.clearRetryAfter = true;
    handle.update(cleared);
    co_return ranOut && !handle.isCancelled();
}

// Returns at the first of four events: the other task ends, the app's keywords change, this task
// is cancelled, or 20 seconds pass. It does not say which, so the caller looks at everything
// again. The time limit keeps a run from hanging on a signal that does not come.
QCoro::Task<void> ScanEngine::waitForTaskOrKeywords(QString appId, QString taskId, std::shared_ptr<CancelToken> token)
{
    const std::optional<TaskRecord> other = m_queue.findTaskById(taskId);
    if (!other || !other->isActive())
        co_return;
    auto done = StopSignal::create();
    // Connected right after the check above with no suspension in between, so on the event loop
    // the other task's end cannot slip through unnoticed.
    const auto ended = connect(&m_queue, &TaskQueue::taskEnded, done.get(), [done, taskId](const TaskRecord &task) {
        if (task.id == taskId)
            done->fire();
    });
    const auto added =
        connect(&m_keywords, &KeywordsStore::keywordsChanged, done.get(), [done, appId](const QString &changed) {
            if (changed == appId)
                done->fire();
        });
    const auto removeCancel = listenWithRemover(token, [done] { done->fire(); });
    const Counted waiting(m_waitingRuns);
    co_await waitClock().waitFor(std::chrono::seconds(20), done);
    removeCancel();
    // Both lambdas hold done, which is also the context of the connections. Without the
    // disconnects it would keep itself alive and go on listening.
    disconnect(ended);
    disconnect(added);
}

// Turns a failed save into a message instead of an exception, so whoever awaits the task later
// only has to count it. An empty result means the row was stored.
QCoro::Task<std::optional<QString>> ScanEngine::commitRow(SearchSnapshot snapshot)
{
    std::exception_ptr failed;
    try {
        co_await m_search.saveSnapshot(std::move(snapshot));
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed)
        co_return failureOf(failed).message;
    co_return std::nullopt;
}

void ScanEngine::countCommit(TaskOutcome &outcome, const std::optional<QString> &failure)
{
    if (!failure) {
        ++outcome.count;
        return;
    }
    ++outcome.issues;
    if (!outcome.issue)
        outcome.issue = failure;
}

// Each turn of the loop does one thing: reread, wait, flush the card queue or search one pair. The
// index moves on only when a pair is done with, so after a flush or a refusal the same pair comes
// up again.
QCoro::Task<TaskOutcome> ScanEngine::runScan(TrackedApp app, TaskHandle handle, ScanRequest request)
{
    const Counted running(m_runs);
    const qint64 startedAt = waitClock().nowMicros();
    const SourceCallTallies before = sourceCallTallies();
    TaskOutcome outcome;
    microseconds waited{0};
    auto stop = StopSignal::create();
    const auto removeStop = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    const QString label = QStringLiteral("scan of ") + app.name;
    // Called on every way out. The waiting time is passed apart from the total, so that pauses
    // after refusals can be told from work.
    const auto report = [&] {
        writeScanReport(label, microseconds(waitClock().nowMicros() - startedAt), before,
                        outcome.count + outcome.issues, waited);
    };

    std::exception_ptr escaped;
    try {
        auto seen = std::make_shared<QSet<QString>>();
        std::vector<ScanPair> pending = co_await pendingScanPairs(app.id, request, seen);
        // Chosen keywords may have been deleted while the task was queued, which is an error for
        // the user to see. If they still exist but have nothing pending, the run goes on and ends
        // without a search.
        if (request.keywordIds && pending.empty()) {
            const std::vector<ScanPair> chosen = co_await scanPairsOfApp(app.id, request);
            if (chosen.empty()) {
                outcome.error = moduleText("tasks.scan.noKeywordsLeft");
                report();
                removeStop();
                co_return outcome;
            }
        }
        handle.update(progressChange(0, int(pending.size())));
        size_t index = 0;
        int refusals = 0;
        CardQueue cardQueue = newCardWaitList();
        // The row of the pair before commits while the next one is asked; it is awaited
        // before anything that reads the counts or ends the run.
        std::optional<QCoro::Task<std::optional<QString>>> committing;
        bool endedEarly = false;
        bool rereadAfterWait = false;
        while (!handle.isCancelled()) {
            // The reread runs while the last row may still be committing. Its failure is only
            // noted here, so that the commit is counted before the loop is left; what was searched
            // until then stands.
            if (index >= pending.size()) {
                bool reread = true;
                std::vector<ScanPair> more;
                try {
                    more = co_await pendingScanPairs(app.id, request, seen);
                } catch (...) {
                    reread = false;
                }
                if (committing) {
                    countCommit(outcome, co_await std::move(*committing));
                    committing.reset();
                }
                if (!reread)
                    break;
                if (!more.empty()) {
                    pending.insert(pending.end(), more.begin(), more.end());
                    handle.update(progressChange(std::nullopt, int(pending.size())));
                    continue;
                }
            }
            // Taken anew on each turn, after any append to pending, because growing the vector may
            // move its elements and leave an older pointer dangling.
            const ScanPair *next = index < pending.size() ? &pending[index] : nullptr;
            const bool flush = shouldFlushCards(cardQueue, next);
            // Without a next pair, a waiting answer always asks for a flush, so this point is
            // reached only with an empty card queue.
            if (!next && !flush) {
                if (!request.waitsFor)
                    break;
                const std::optional<TaskRecord> other = m_queue.findTaskById(*request.waitsFor);
                if (!other || !other->isActive()) {
                    // The task waited for can end, its keywords written, while the
                    // reread above is under way: once it has ended, one more reread
                    // leaves none of them out.
                    if (rereadAfterWait)
                        break;
                    rereadAfterWait = true;
                    continue;
                }
                handle.update(stepChange(moduleText("tasks.scan.waiting")));
                co_await waitForTaskOrKeywords(app.id, *request.waitsFor, handle.token());
                continue;
            }

            // A co_await is not allowed inside a handler, and a refusal has to be waited out. The
            // exception is therefore kept and dealt with below.
            std::exception_ptr failed;
            bool stored = false;
            if (flush) {
                try {
                    const PhraseSearch::Flush flushed = co_await m_search.flushCardQueue(cardQueue, stop);
                    outcome.count += flushed.saved;
                    outcome.issues += flushed.failed;
                    if (!outcome.issue && flushed.firstError)
                        outcome.issue = flushed.firstError;
                } catch (...) {
                    failed = std::current_exception();
                }
            } else {
                const ScanPair pair = *next;
                handle.update(stepChange(pair.phrase));
                try {
                    // With one card per request there is nothing to gain from gathering ids, so
                    // the pair is searched to the end at once. Otherwise the answer may go to the
                    // queue and share a request with others.
                    if (m_search.cardsPerRequest(pair.marketCode) < 2) {
                        SearchSnapshot snapshot = co_await m_search.searchPhrase(pair, stop);
                        // The earlier row is awaited before the next one starts, so at most one
                        // commit is under way. If the search throws, that commit stays open and is
                        // counted later.
                        if (committing) {
                            countCommit(outcome, co_await std::move(*committing));
                            committing.reset();
                        }
                        // A QCoro task starts running when it is created, so the row is already
                        // being written while the loop goes on to the next search.
                        committing.emplace(commitRow(std::move(snapshot)));
                    } else {
                        stored = co_await m_search.searchPhraseOrQueue(pair, cardQueue, stop);
                    }
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            const SearchFailure failure = failed ? failureOf(failed) : SearchFailure{};
            if (failure.end == SearchEnd::stored) {
                // Set only when searchPhraseOrQueue saved the snapshot itself. Rows from commitRow
                // are counted by countCommit and queued answers by their flush, so no snapshot is
                // counted twice.
                if (stored)
                    ++outcome.count;
                refusals = 0;
                if (flush)
                    continue; // the pair is still to search
            } else if (failure.end == SearchEnd::stopped) {
                break;
            } else if (failure.end == SearchEnd::endsRun) {
                if (!outcome.issue)
                    outcome.issue = failure.message;
                outcome.error = failure.message;
                endedEarly = true;
                break;
            } else if (failure.end == SearchEnd::refused) {
                // The number of refusals in a row picks the step, and any success sets it back to
                // 0. When no step is left the run gives up, even if the source named a time.
                std::optional<std::chrono::seconds> listed = rateLimitWait(refusals, std::nullopt);
                if (!listed) {
                    if (!outcome.issue)
                        outcome.issue = failure.message;
                    outcome.error = failure.message;
                    outcome.refused = true;
                    endedEarly = true;
                    break;
                }
                // The source's own time replaces the listed one: if it says 90 seconds, 90 are
                // waited whatever the list holds.
                const microseconds wait =
                    failure.retryAfter ? microseconds(*failure.retryAfter) : microseconds(*listed);
                const qint64 waitStart = waitClock().nowMicros();
                const bool ranOut = co_await waitBeforeRetry(handle, wait);
                // Measured rather than taken from the plan, so a wait cut short by a cancel counts
                // only for the time it lasted.
                waited += microseconds(waitClock().nowMicros() - waitStart);
                if (!ranOut)
                    break;
                ++refusals;
                continue; // the same pair again
            } else if (flush) {
                // The cards request broke in a way no retry mends: its answers are lost
                // for this run (the next one searches them again).
                outcome.issues += cardQueue.waitingAnswers();
                if (!outcome.issue)
                    outcome.issue = failure.message;
                clearCardQueue(cardQueue);
                continue;
            } else {
                ++outcome.issues;
                if (!outcome.issue)
                    outcome.issue = failure.message;
            }
            // Reached after a stored, committing or queued answer and after a failure that
            // concerns this pair alone, so a failed pair is not tried again by moving the index
            // back.
            ++index;
            handle.update(progressChange(int(index), std::nullopt));
        }
        // A stop or a refusal can leave the loop with a row still committing. It is awaited here
        // so the outcome includes it.
        if (committing) {
            countCommit(outcome, co_await std::move(*committing));
            committing.reset();
        }
        // When the source itself ended the run, the card queue is not flushed and scanFinished is
        // not emitted.
        if (endedEarly) {
            report();
            removeStop();
            co_return outcome;
        }
        // Answers already received are stored even after a stop.
        const StopSignalPtr noStop;
        while (!cardQueue.isEmpty()) {
            try {
                const PhraseSearch::Flush flushed = co_await m_search.flushCardQueue(cardQueue, noStop);
                outcome.count += flushed.saved;
            } catch (...) {
                // Clearing is what ends this loop after a failure, since a failed request leaves
                // its answers in the queue.
                clearCardQueue(cardQueue);
            }
        }
        // Nothing was left to search: tell an app without keywords from one searched
        // already today.
        if (!handle.isCancelled() && pending.empty() && !request.keywordIds) {
            const std::vector<ScanPair> all = co_await scanPairsOfApp(app.id, request);
            outcome.noKeywords = all.empty();
        }
        if (!handle.isCancelled()) {
            // An empty list stands for a scan of the whole app. The ids come from a set, so their
            // order means nothing.
            QStringList limitedTo;
            if (request.keywordIds)
                limitedTo = QStringList(request.keywordIds->cbegin(), request.keywordIds->cend());
            QStringList searched;
            searched.reserve(qsizetype(std::min(index, pending.size())));
            // Takes the pairs the loop has gone through, including those whose search failed. Both
            // limits are checked, so the index never reads past the list.
            for (size_t done = 0; done < index && done < pending.size(); ++done)
                searched.append(pending[done].key());
            emit scanFinished(app, limitedTo, searched);
        }
    } catch (...) {
        // Held back so that the report is written and the cancel listener removed on this way out
        // too.
        escaped = std::current_exception();
    }
    report();
    removeStop();
    if (escaped)
        std::rethrow_exception(escaped);
    co_return outcome;
}

// Searches pairs that have no snapshot from today, each key once, and saves them one by one
// without a card queue. A failure of the source on one phrase is passed over; a refusal is not
// waited out but thrown to the caller. With 3 pairs left, progress gets 0, 1 and 2 of 3 before the
// searches and 3 of 3 at the end, the last not after a stop.
QCoro::Task<void> ScanEngine::probePhrases(std::vector<ScanPair> pairs, std::shared_ptr<CancelToken> cancel,
                                           std::function<void(int, int)> progress)
{
    const Counted running(m_runs);
    const QSet<QString> searched = co_await searchedTodayKeys(std::nullopt);
    std::vector<ScanPair> kept;
    QSet<QString> keys;
    for (const ScanPair &pair : pairs) {
        const QString key = pair.key();
        if (searched.contains(key) || keys.contains(key))
            continue;
        keys.insert(key);
        kept.push_back(pair);
    }
    const SourceCallTallies before = sourceCallTallies();
    const qint64 startedAt = waitClock().nowMicros();
    auto stop = StopSignal::create();
    // A caller may pass no cancel token; the empty function then lets the end of the method call
    // removeStop in either case.
    const std::function<void()> removeStop =
        cancel ? listenWithRemover(cancel, [stop] { stop->fire(); }) : std::function<void()>([] {});
    const int total = int(kept.size());
    int tried = 0;
    bool stopped = false;
    std::exception_ptr escaped;
    try {
        for (const ScanPair &pair : kept) {
            if (cancel && cancel->isCancelled()) {
                stopped = true;
                break;
            }
            if (progress)
                progress(tried, total);
            ++tried;
            std::exception_ptr failed;
            try {
                const SearchSnapshot snapshot = co_await m_search.searchPhrase(pair, stop);
                co_await m_search.saveSnapshot(snapshot);
            } catch (...) {
                failed = std::current_exception();
            }
            if (!failed)
                continue;
            const SearchFailure failure = failureOf(failed);
            if (failure.end == SearchEnd::stopped) {
                stopped = true;
                break;
            }
            // A refusal or a source that cannot work is the caller's to handle; a
            // failure that is not the source's goes up as it is.
            bool ofSource = false;
            try {
                std::rethrow_exception(failed);
            } catch (const SourceError &) {
                ofSource = true;
            } catch (...) {
            }
            if (!ofSource || failure.end == SearchEnd::endsRun || failure.end == SearchEnd::refused)
                std::rethrow_exception(failed);
        }
        if (!stopped && progress)
            progress(total, total);
    } catch (...) {
        escaped = std::current_exception();
    }
    // When each pair was already searched today, no source was asked and no report is written.
    if (tried > 0)
        writeScanReport(QStringLiteral("probe"), microseconds(waitClock().nowMicros() - startedAt), before, tried,
                        microseconds(0));
    removeStop();
    if (escaped)
        std::rethrow_exception(escaped);
}

// Only when nothing is pending is a second read made, to tell why: no pairs at all means no
// keywords, otherwise they were searched today.
QCoro::Task<EScanNeed> ScanEngine::scanNeed(QString appId, std::optional<QStringList> markets)
{
    const Counted running(m_runs);
    ScanRequest request;
    request.markets = std::move(markets);
    auto seen = std::make_shared<QSet<QString>>();
    const std::vector<ScanPair> pending = co_await pendingScanPairs(appId, request, seen);
    if (!pending.empty())
        co_return EScanNeed::something;
    const std::vector<ScanPair> all = co_await scanPairsOfApp(appId, request);
    co_return all.empty() ? EScanNeed::noKeywords : EScanNeed::searchedToday;
}

// The lambda holds this engine by pointer and copies of the app and the request, so the engine
// must outlive the tasks it queues.
TaskRecord ScanEngine::scanApp(const TrackedApp &app, std::optional<QStringList> markets, bool automatic, bool restart,
                               std::optional<QString> waitsFor, std::optional<EActionOrigin> origin)
{
    if (restart) {
        for (const TaskRecord &task : m_queue.currentTaskList()) {
            // Only a whole-app scan is stopped; scans of chosen keywords have ids and go on. The
            // stop comes before the enqueue, which may otherwise hand back the equal task still in
            // flight.
            if (task.kind == ETaskKind::scan && task.appId == app.id && task.keywordIds.isEmpty() && task.isActive()) {
                m_queue.stopTask(task.id);
                break;
            }
        }
    }
    TaskParams params;
    params.sourceId = m_search.routing().storeResultsSourceId(app.store);
    // The task shows an empty list when no markets were given, while the request keeps them unset,
    // and the run then uses the app's own markets.
    params.markets = markets.value_or(QStringList());
    params.automatic = automatic;
    params.waitsFor = waitsFor;
    params.origin = origin;
    ScanRequest request;
    // The moment of the request is kept, not that of the run's start, which can be later if the
    // task has to wait its turn.
    if (restart)
        request.since = appClock().now();
    request.markets = markets;
    request.waitsFor = waitsFor;
    return m_queue.enqueueTask(
        ETaskKind::scan, app, [this, app, request](TaskHandle handle) { return runScan(app, handle, request); },
        params);
}

// Leaves out keywords that a queued scan already covers and repeats within the list, and gives
// nothing when none remain. For keywords a, b, a with b busy, the task gets a alone and only its
// market.
std::optional<TaskRecord> ScanEngine::scanKeywords(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                                   std::optional<EActionOrigin> origin)
{
    const QSet<QString> busy = keywordUidsInQueuedScans(m_queue, app.id);
    QStringList uids;
    QStringList markets;
    for (const TrackedKeyword &keyword : keywords) {
        if (busy.contains(keyword.uid) || uids.contains(keyword.uid))
            continue;
        uids << keyword.uid;
        if (!markets.contains(keyword.marketCode))
            markets << keyword.marketCode;
    }
    if (uids.isEmpty())
        return std::nullopt;
    TaskParams params;
    params.sourceId = m_search.routing().storeResultsSourceId(app.store);
    params.markets = markets;
    params.keywordIds = uids;
    params.origin = origin;
    ScanRequest request;
    request.since = appClock().now();
    request.markets = markets;
    // The run looks ids up in a set, while the task keeps them as a list in the order given.
    request.keywordIds = QSet<QString>(uids.cbegin(), uids.cend());
    return m_queue.enqueueTask(
        ETaskKind::scan, app, [this, app, request](TaskHandle handle) { return runScan(app, handle, request); },
        params);
}

} // namespace quorvel
