/*
 * Turns actions on the drafts page into queued draft tasks. A request first checks that the page
 * is alive, then copies the app, draft and other inputs out of the page's values, remembers the
 * instructions for the app, and wraps the queueing call in a small coroutine. That coroutine goes
 * through runReportingErrors, whose bool becomes the request's answer. Everything the task needs
 * is copied before the first co_await, since the page may change or go away during it. The
 * dialog's data is read the same way, with a second check of the page after its await.
 */
#include "app/keywords/drafts/draft_requests.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/workspace/workspace_controller.h"

namespace quorvel {

namespace {

// The QPointer turns null once the page is destroyed; isDisposed covers a page object that still
// exists but has been shut down.
bool isUsable(const QPointer<DraftsPageController> &page)
{
    return page && !page->isDisposed();
}

// The direction picked on the page's directions report, for an idea.
std::optional<DraftDirection> pickedDirectionOf(const DraftsPageController &page, const TrackedApp &app)
{
    // Apps of another kind get no direction, even if the page still holds a picked index.
    if (app.kind != EAppKind::idea)
        return std::nullopt;
    const std::optional<DirectionsReport> report = page.directions.value();
    const std::optional<int> index = page.pickedDirection.value();
    // The report and the index are separate values, so the index is checked against the report as
    // it is now: with 3 directions, 0 to 2 pass, while -1 and 3 give none.
    if (!report || !index || *index < 0 || *index >= int(report->directions.size()))
        return std::nullopt;
    const IdeaDirection &direction = report->directions[size_t(*index)];
    return DraftDirection{direction.title, direction.audience, direction.positioning};
}

} // namespace

QCoro::Task<bool> requestListingDraft(QPointer<DraftsPageController> page, DraftRequestServices services,
                                      std::optional<QString> marketCode, QString request)
{
    if (!isUsable(page))
        co_return false;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    if (!app || page->activeDraftTask.value())
        co_return false;
    // Read before selectMarket below, so the direction is the one picked while the page still
    // showed its earlier market.
    const std::optional<DraftDirection> direction = pickedDirectionOf(*page, *app);
    const QString market =
        marketCode.value_or(selectedListingMarket(app->markets, page->workspace().marketCode.value()));
    if (market != page->workspace().marketCode.value())
        page->workspace().selectMarket(market);
    // Remembered before the queueing, so the text is kept even when the start fails.
    rememberDraftInstructions(app->id, request);
    const TrackedApp asked = *app;
    // A lambda coroutine reads its captures from the function object, not from its own frame.
    // Keeping that object in a local across the co_await keeps the captures alive until the start
    // has finished.
    const std::function<QCoro::Task<void>()> start = [services, asked, market, direction,
                                                      request]() -> QCoro::Task<void> {
        services.startListing(asked, {market}, direction, std::nullopt, request);
        co_return;
    };
    const bool started = co_await runReportingErrors(page, start);
    co_return started;
}

QCoro::Task<bool> requestDraftVariants(QPointer<DraftsPageController> page, DraftRequestServices services,
                                       EDraftGoal goal, QString request)
{
    if (!isUsable(page))
        co_return false;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    const std::optional<ListingDraft> draft = page->draft.value();
    // Needs a draft on the page as well as an open app, because the new variant is added to that
    // draft.
    if (!app || !draft || page->activeDraftTask.value())
        co_return false;
    rememberDraftInstructions(app->id, request);
    const TrackedApp asked = *app;
    // The task gets the draft as it was at the request, with the createdAt that serves as its
    // version, even if the page shows another one by the time it runs.
    const ListingDraft shown = *draft;
    const std::function<QCoro::Task<void>()> start = [services, asked, shown, goal, request]() -> QCoro::Task<void> {
        services.startVariant(asked, shown, goal, request);
        co_return;
    };
    const bool started = co_await runReportingErrors(page, start);
    co_return started;
}

QCoro::Task<bool> startDescription(QPointer<DraftsPageController> page, DraftRequestServices services,
                                   QString variantId, QString instructions)
{
    if (!isUsable(page))
        co_return false;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    const std::optional<ListingDraft> draft = page->draft.value();
    if (!app || !draft || page->activeDraftTask.value())
        co_return false;
    // Trimmed once, so the remembered text and the one the task gets are the same.
    const QString trimmed = instructions.trimmed();
    rememberDraftInstructions(app->id, trimmed);
    const TrackedApp asked = *app;
    const ListingDraft shown = *draft;
    const std::function<QCoro::Task<void>()> start = [services, asked, shown, variantId,
                                                      trimmed]() -> QCoro::Task<void> {
        services.startDescription(asked, shown, variantId, trimmed);
        co_return;
    };
    const bool started = co_await runReportingErrors(page, start);
    co_return started;
}

QCoro::Task<bool> queueDraftsForLanguages(QPointer<DraftsPageController> page, DraftRequestServices services,
                                          QStringList markets, std::optional<ChosenVariant> anchor, QString request)
{
    if (!isUsable(page))
        co_return false;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    // An active draft task does not hold this request back; a missing app or an empty market list
    // does.
    if (!app || markets.isEmpty())
        co_return false;
    rememberDraftInstructions(app->id, request);
    const TrackedApp asked = *app;
    const std::function<QCoro::Task<void>()> start = [services, asked, markets, anchor,
                                                      request]() -> QCoro::Task<void> {
        // One call queues the whole market list. No direction is passed, even for an idea; the
        // anchor, when given, takes that place.
        services.startListing(asked, markets, std::nullopt, anchor, request);
        co_return;
    };
    const bool started = co_await runReportingErrors(page, start);
    co_return started;
}

void stopDraftTask(DraftsPageController &page)
{
    const std::optional<TaskRecord> task = page.activeDraftTask.value();
    // The task queue is optional among the page's services, so it is tested before use.
    if (task && page.services().tasks)
        page.services().tasks->stopTask(task->id);
}

QCoro::Task<std::optional<DraftRequestDialogData>> draftRequestDialogData(QPointer<DraftsPageController> page)
{
    if (!isUsable(page))
        co_return std::nullopt;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    // Copied before the await, so the store and notice pointers can be used afterwards without
    // touching a page that may be gone.
    const DraftsPageServices services = page->services();
    if (!app || !services.drafts)
        co_return std::nullopt;
    DraftRequestDialogData data;
    data.app = *app;
    data.marketCode = page->workspace().marketCode.value();
    data.lastRequest = lastDraftInstructions(app->id);
    try {
        // std::move is only a cast here, so marketCode is still intact when the key is worked out;
        // the draft is moved inside insert_or_assign. When two drafts share a listing key, the
        // later one stays.
        for (ListingDraft &draft : co_await services.drafts->readAppDrafts(app->id))
            data.drafts.insert_or_assign(listingKeyOfMarket(draft.marketCode), std::move(draft));
    } catch (const std::exception &error) {
        // The page may have been closed during the read, and then no notice is shown. Either way
        // the half-filled data is dropped.
        if (isUsable(page) && services.notices)
            services.notices->showErrorNotice(QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    co_return data;
}

} // namespace quorvel
