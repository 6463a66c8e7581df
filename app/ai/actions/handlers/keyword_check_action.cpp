/*
 * Checks whether phrases appear among the search hints of their market and stores the result as a
 * proof on the keyword. The action queues one task for the chosen keywords; the task goes through
 * them in turn, fetches hints, writes the proof and signals the change. Rate limits are waited out
 * and the same keyword is tried again, while a stop of the task reaches both fetches and waits
 * through a stop signal. When the task is over by the time of the answer, the stored proofs are
 * read back into it.
 */
#include "app/ai/actions/handlers/keyword_check_action.h"

#include "app/ai/actions/handlers/keyword_arguments.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/core/records/keyword_work.h"
#include "app/core/util/clock.h"
#include "app/core/util/text_utils.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/operation_calls.h"

#include <QHash>

namespace quorvel {

namespace {

// Waits out a rate limit, the time shown on the task; false when the task was stopped.
QCoro::Task<bool> waitBeforeRetry(const TaskHandle &handle, std::chrono::milliseconds wait)
{
    TaskChanges until;
    // This time is only for show on the task; the wait itself runs on waitClock with the duration.
    until.retryAfter = appClock().now().addMSecs(wait.count());
    handle.update(until);
    auto stop = StopSignal::create();
    // A stop of the task ends the wait early instead of letting it run its full time.
    const auto removeStop = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    auto waiting = waitClock().waitFor(wait, stop);
    const bool ranOut = co_await waiting;
    // The listener is taken off as soon as the wait is over, so repeated waits do not pile up
    // listeners on the token.
    removeStop();
    TaskChanges cleared;
    // Cleared after a stopped wait too, so the task does not keep showing a retry time.
    cleared.clearRetryAfter = true;
    handle.update(cleared);
    // Both are asked, since the task can be stopped just as the time runs out.
    co_return ranOut && !handle.isCancelled();
}

void reportDone(const TaskHandle &handle, int done, int total)
{
    TaskChanges changes;
    changes.done = done;
    changes.total = total;
    handle.update(changes);
}

QStringList marketsOf(const std::vector<TrackedKeyword> &keywords)
{
    QStringList markets;
    for (const auto &keyword : keywords)
        if (!markets.contains(keyword.marketCode))
            markets.append(keyword.marketCode);
    return markets;
}

} // namespace

KeywordCheckServices keywordCheckServicesOf(ServiceContainer &services)
{
    return {services.resolve<TaskQueue>(), services.resolve<KeywordsStore>(), services.resolve<SettingsStore>(),
            services.resolve<ModuleManager>(), services.make<SourceForMarket>()};
}

EKeywordProof proofFromHints(const PhraseIdeaPool &pool, const QString &phrase)
{
    // The key has to have the form in which the pool keeps its phrases: "Run  Tracker" is looked
    // up as "run tracker".
    const QString key = collapseSpaces(phrase).toLower();
    // Seen is asked before asked: the phrase itself was the query, so it can be in both sets, and
    // showing up among the hints is what confirms it.
    if (pool.seen.contains(key))
        return EKeywordProof::confirmed;
    if (pool.asked.contains(key))
        return EKeywordProof::unconfirmed;
    return EKeywordProof::unchecked;
}

QCoro::Task<EKeywordProof> checkPhraseProof(KeywordCheckServices services, TrackedKeyword keyword, StopSignalPtr stop)
{
    // A new pool for each phrase, so hints fetched for another keyword cannot confirm this one.
    PhraseIdeaPool pool;
    auto reading = hintsFromSource(services.sources->resolve(keyword.marketCode, DataKind::hints), keyword.phrase,
                                   keyword.marketCode, std::move(stop));
    // If the fetch throws, nothing below runs and the stored proof stays as it was.
    const QStringList hints = co_await reading;
    addHintPhrases(pool, keyword.phrase, hints);
    const EKeywordProof proof = proofFromHints(pool, keyword.phrase);
    KeywordsStore &store = services.keywords;
    auto writing = store.updateKeywordProofs(QHash<QString, EKeywordProof>{{keyword.uid, proof}});
    co_await writing;
    // Signalled after the write has finished, so a listener that reads the store finds the new
    // proof.
    emit store.keywordsChanged(keyword.appId, false);
    co_return proof;
}

QCoro::Task<TaskOutcome> runKeywordCheck(KeywordCheckServices services, TrackedApp app, QStringList uids,
                                         TaskHandle handle)
{
    auto loading = services.keywords.loadAppKeywords(app.id);
    const std::vector<TrackedKeyword> all = co_await loading;
    QHash<QString, TrackedKeyword> byUid;
    for (const auto &keyword : all)
        byUid.insert(keyword.uid, keyword);
    // A keyword removed while the task waited is skipped.
    std::vector<TrackedKeyword> keywords;
    // Follows the order of the uids from the request, not that of the store.
    for (const QString &uid : uids)
        if (const auto found = byUid.constFind(uid); found != byUid.cend())
            keywords.push_back(*found);
    // Counts the keywords still stored, so removed ones do not keep the progress from reaching its
    // total.
    const int total = int(keywords.size());
    reportDone(handle, 0, total);

    // One signal serves all the fetches of the run: once fired, it also stops the one in progress.
    auto stop = StopSignal::create();
    const auto removeStop = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    TaskOutcome outcome;
    // The number of waits so far, set back to 0 by a check that succeeds. It is what rateLimitWait
    // gets, so the first limited answer passes 0.
    int waits = 0;
    // Keywords finished either way, for the progress. outcome.count rises only for checks that
    // succeeded.
    int handled = 0;
    // The index moves at the end of the body only, so a continue tries the same keyword again. If
    // the second of three is limited once, i stays 1 for another round and the progress stays at 1
    // of 3.
    for (std::size_t i = 0; i < keywords.size() && !handle.isCancelled();) {
        TaskChanges step;
        step.step = keywords[i].phrase;
        handle.update(step);
        // The handlers only note what happened, because co_await is not allowed inside a catch
        // block and the wait for a limit needs one.
        std::optional<SourceError> limited;
        std::optional<QString> failure;
        try {
            auto checking = checkPhraseProof(services, keywords[i], stop);
            co_await checking;
            ++outcome.count;
            waits = 0;
        } catch (const SourceStopped &) {
            // A stop is not an error: the run ends with what it has counted so far.
            break;
        } catch (const TaskStoppedError &) {
            break;
        } catch (const SourceError &error) {
            // These two kinds end the run at once with their message, and the remaining keywords
            // are not tried.
            if (error.kind() == StoreFailure::badKey || error.kind() == StoreFailure::unusable) {
                outcome.error = error.message();
                break;
            }
            if (error.kind() == StoreFailure::limited)
                limited = error;
            else
                failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (limited) {
            // Rounded up to whole seconds, so the retry does not come before the time the source
            // asked for: 1500 ms become 2 s.
            std::optional<std::chrono::seconds> retryAfter;
            if (limited->retryAfter())
                retryAfter = std::chrono::ceil<std::chrono::seconds>(*limited->retryAfter());
            const auto wait = rateLimitWait(waits, retryAfter);
            if (!wait) {
                // The twelfth limited answer in a row ends the run.
                outcome.error = limited->message();
                outcome.refused = true;
                break;
            }
            auto waiting = waitBeforeRetry(handle, *wait);
            // False means that the task was stopped during the wait, so the keyword is not tried
            // again.
            if (!co_await waiting)
                break;
            ++waits;
            continue;
        }
        // A failure of one keyword does not stop the others. All are counted, but only the first
        // message is kept.
        if (failure) {
            ++outcome.issues;
            if (!outcome.issue)
                outcome.issue = failure;
        }
        ++handled;
        ++i;
        reportDone(handle, handled, total);
    }
    removeStop();
    co_return outcome;
}

TaskRecord queueKeywordCheck(KeywordCheckServices services, const TrackedApp &app,
                             const std::vector<TrackedKeyword> &keywords, std::optional<EActionOrigin> origin)
{
    // Asked before queueing, so a missing source fails the call at once instead of a task later.
    // The task still resolves a source for the market of each keyword itself.
    const std::optional<QString> sourceId = routeSourceIdForStore(services.settings.current().sourceRoles, app.store,
                                                                  DataKind::hints, modulesById(services.modules));
    if (!sourceId)
        throw noSourceError(NoSourceRoute{DataKind::hints, defaultMarketCode(app)});
    TaskParams params;
    params.sourceId = sourceId;
    params.markets = marketsOf(keywords);
    for (const auto &keyword : keywords)
        params.keywordIds.append(keyword.uid);
    params.origin = origin;
    // The work takes its own copies of the services bundle, the app and the uids. It has to be
    // built before params is moved into the queue below. Uids are passed rather than records, as
    // the task loads the keywords afresh when it runs.
    TaskWork work = [services, app, uids = params.keywordIds](TaskHandle handle) {
        return runKeywordCheck(services, app, uids, std::move(handle));
    };
    return services.queue.enqueueTask(ETaskKind::checkKeywords, app, std::move(work), std::move(params));
}

QCoro::Task<ActionAnswer> keywordsCheckAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::vector<TrackedKeyword> keywords = co_await toolArgKeywords(registry, app, args);
    const auto services = registry.servicesHandle();
    const KeywordCheckServices checking = keywordCheckServicesOf(*services);
    // Queued before the context is moved into the answer, because its origin is still needed here.
    const TaskRecord task = queueKeywordCheck(checking, app, keywords, context.origin);
    QList<TaskRecord> tasks{task};
    auto answering = answerWithTasks(registry, std::move(tasks), std::move(context));
    ActionAnswer answer = co_await answering;

    const std::optional<TaskRecord> now = checking.queue.findTaskById(task.id);
    // The answer can come while the task is still waiting or running. It then holds the task
    // alone, as the proofs are not final.
    if (!now || now->isActive())
        co_return answer;
    // The records read at the start hold the proofs from before the check, so the keywords are
    // loaded again.
    auto loading = checking.keywords.loadAppKeywords(app.id);
    const std::vector<TrackedKeyword> stored = co_await loading;
    QHash<QString, TrackedKeyword> byUid;
    for (const auto &keyword : stored)
        byUid.insert(keyword.uid, keyword);
    ActionAnswer checked = ActionAnswer::array();
    for (const auto &keyword : keywords) {
        // The order of the request is kept, and keywords removed in the meantime are left out.
        const auto found = byUid.constFind(keyword.uid);
        if (found == byUid.cend())
            continue;
        ActionAnswer item = ActionAnswer::object();
        item["keyword"] = found->phrase.toStdString();
        item["market"] = found->marketCode.toStdString();
        // This is the stored proof, so a keyword that the run did not reach or that failed shows
        // the one it had before.
        item["proof"] = enumName(found->proof).toStdString();
        checked.push_back(item);
    }
    answer["checked"] = checked;
    co_return answer;
}

} // namespace quorvel
