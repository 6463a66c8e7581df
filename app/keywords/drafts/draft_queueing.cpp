/*
 * Turns requests for drafts, further variants and descriptions into tasks of the TaskQueue. Each
 * function fills the TaskParams with the markets concerned and wraps the run in a TaskWork, which
 * gets its TaskHandle, and with it the stop token, only when it is called. Everything a run needs
 * is copied into the closure, because the caller's references may be gone by then. Only listing
 * drafts are first checked against active tasks.
 */
#include "app/keywords/drafts/draft_queueing.h"

#include "app/keywords/drafts/description_run.h"
#include "app/keywords/drafts/variant_draft_run.h"
#include "app/keywords/finding/active_task_markets.h"

#include <QSet>

namespace quorvel {

namespace {

// Progress of a one-market run: the step and its counts as they come.
DraftProgress progressInto(const TaskHandle &handle)
{
    // The handle is captured by value, so the callback can still report after progressInto has
    // returned.
    return [handle](EDraftStep step, int done, int total) {
        TaskChanges changes;
        changes.draftStep = step;
        changes.done = done;
        changes.total = total;
        handle.update(changes);
    };
}

TaskOutcome oneDone()
{
    TaskOutcome outcome;
    outcome.count = 1;
    return outcome;
}

} // namespace

std::optional<TaskRecord> enqueueDraftListing(TaskQueue &queue, DraftRunServices services, const TrackedApp &app,
                                              const QStringList &markets, std::optional<DraftDirection> direction,
                                              std::optional<ChosenVariant> anchor, QString request)
{
    // Markets are compared by listing key, not by code, so a market is also busy when an active
    // task writes the same listing under another market's code.
    QSet<QString> busyKeys;
    for (const QString &market : marketsOfActiveTasks(queue, app.id, ETaskKind::draftListing))
        busyKeys.insert(listingKeyOfMarket(market));
    QStringList taken;
    for (const QString &market : markets)
        if (!busyKeys.contains(listingKeyOfMarket(market)))
            taken << market;
    if (taken.isEmpty())
        return std::nullopt;
    TaskParams params;
    params.markets = taken;
    TaskWork work = [services, app, taken, anchor, direction, request](TaskHandle handle) {
        return runDraftListingTask(services, app, taken, anchor, direction, request, std::move(handle));
    };
    return queue.enqueueTask(ETaskKind::draftListing, app, std::move(work), std::move(params));
}

TaskRecord enqueueDraftVariant(TaskQueue &queue, DraftRunServices services, const TrackedApp &app,
                               const ListingDraft &draft, EDraftGoal goal, QString instructions)
{
    TaskParams params;
    params.markets = {draft.marketCode};
    const QString market = draft.marketCode;
    // The creation time tells the run which version of the market's draft was meant, as the draft
    // itself is not handed over.
    const QDateTime version = draft.createdAt;
    // A coroutine lambda reads its captures from the closure, not from its own frame, so the
    // stored work must stay alive while the run is suspended.
    TaskWork work = [services, app, market, version, goal,
                     instructions](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
        VariantDraftOptions options{version, goal, instructions, handle.token(), progressInto(handle)};
        co_await runVariantDraft(services, app, market, std::move(options));
        co_return oneDone();
    };
    return queue.enqueueTask(ETaskKind::draftVariant, app, std::move(work), std::move(params));
}

TaskRecord enqueueDescription(TaskQueue &queue, DraftRunServices services, const TrackedApp &app,
                              const ListingDraft &draft, QString variantId, QString instructions)
{
    TaskParams params;
    params.markets = {draft.marketCode};
    // The stop token is null for now, as there is no handle before the work is called.
    DescriptionRequest request{app,    draft.marketCode, draft.createdAt, std::move(variantId), std::move(instructions),
                               nullptr};
    TaskWork work = [services, request](TaskHandle handle) mutable -> QCoro::Task<TaskOutcome> {
        // The token goes into a copy, which is then moved away, so the captured request keeps its
        // texts.
        DescriptionRequest asked = request;
        asked.stop = handle.token();
        co_await runDescription(services, std::move(asked));
        co_return oneDone();
    };
    return queue.enqueueTask(ETaskKind::draftDescription, app, std::move(work), std::move(params));
}

} // namespace quorvel
