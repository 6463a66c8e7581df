/*
 * Keeps the drafts page's shared values in step with the workspace, the stores and the task queue,
 * and carries out the actions started from the page. A market change or a new page starts
 * reloadDraftsPage, which reads draft and listing, has the draft evaluated and then loads the
 * directions. Saved drafts, saved listings and new numbers arrive as signals and mostly wait until
 * the workspace is active. Changes to the draft pass through runDraftChange, which shows the
 * result or reports the failure. The free functions are coroutines that may outlive the page, so
 * they hold it by QPointer and look again after each wait before they touch it.
 */
#include "app/keywords/drafts/drafts_page_controller.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/core/util/failures.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_json.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_tables.h"

#include <QDebug>

#include <qcoro/qcorosignal.h>

namespace quorvel {

namespace {

bool isDraftTaskKind(ETaskKind kind)
{
    return kind == ETaskKind::draftListing || kind == ETaskKind::draftVariant || kind == ETaskKind::draftDescription;
}

QString failureText(const std::exception &error)
{
    if (const auto *state = dynamic_cast<const DraftStateError *>(&error))
        return state->message();
    return QString::fromUtf8(error.what());
}

// Path and expected form are filled only for a DraftReadError; any other failure carries just its
// message.
DraftReadFailure readFailureOf(const std::exception &error)
{
    DraftReadFailure failure;
    if (const auto *unread = dynamic_cast<const DraftReadError *>(&error)) {
        failure.path = unread->path();
        failure.expected = unread->expected();
    }
    failure.message = failureText(error);
    return failure;
}

} // namespace

DraftsPageController::DraftsPageController(std::shared_ptr<WorkspaceController> workspace, DraftsPageServices services,
                                           QObject *parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
    , m_services(std::move(services))
{
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{
             &draft, &savedListing, &evaluation, &weighing, &activeDraftTask, &editedVariant, &directions,
             &pickedDirection, &hasRead, &readFailure})
        m_registry.add(value);
    listingKey = listingKeyOfMarket(m_workspace->marketCode.value());
    if (m_services.settings)
        m_lastRenameMargin = m_services.settings->settings().value().renameMargin;
    connect(&m_evaluations, &DraftEvaluationRunner::evaluated, this,
            [this](const std::optional<DraftEvaluation> &value) { evaluation.set(value); });
    connect(&m_evaluations, &DraftEvaluationRunner::settled, this, [this] {
        // The flag drops before the signal goes out, so a listener that looks at it finds the
        // weighing over.
        weighing.set(false);
        emit evaluationSettled();
    });
    // The reactions are in place before the first read starts, so a market change during that read
    // is noticed and starts a newer one.
    installReactions();
    findActiveDraftTask();
    // The first read may answer at once: its evaluation waits for the next turn, by
    // which a page made with the controller holds it.
    holdEvaluations();
    QMetaObject::invokeMethod(this, &DraftsPageController::releaseEvaluations, Qt::QueuedConnection);
    // Not awaited, as a constructor cannot wait; the coroutine goes on by itself and stops
    // touching the page once it is gone or disposed.
    reloadDraftsPage(this);
}

DraftsPageController::~DraftsPageController()
{
    dispose();
}

void DraftsPageController::dispose()
{
    // May run twice, once called directly and once from the destructor; the second call does
    // nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    // Cancelling can still announce the evaluation as settled, which writes to weighing, so it
    // comes before the registry is disposed.
    m_evaluations.cancel();
    m_registry.dispose();
}

void DraftsPageController::evaluateInBackground(DraftEvaluationRunner::Job job)
{
    if (m_disposed)
        return;
    m_evaluations.run(std::move(job));
    // Stays set until the settled handler connected in the constructor clears it.
    weighing.set(true);
}

void DraftsPageController::setEvaluationNow(std::optional<DraftEvaluation> value)
{
    if (m_disposed)
        return;
    // Shown before the cancel announces it settled: a waiter then reads this one.
    evaluation.set(std::move(value));
    m_evaluations.cancel();
}

void DraftsPageController::holdEvaluations()
{
    m_evaluations.hold();
}

void DraftsPageController::releaseEvaluations()
{
    m_evaluations.release();
}

// Compares listing keys, not market codes: two markets that share a listing language count as the
// same listing.
bool DraftsPageController::isSameListing(const QString &marketCode) const
{
    return listingKeyOfMarket(marketCode) == listingKeyOfMarket(m_workspace->marketCode.value());
}

// Guards changes to the draft. During a read hasRead is false, after a failed one readFailure is
// set, and a draft left from another language fails the listing check, so a change cannot go into
// the wrong row.
bool DraftsPageController::mayChangeDraft() const
{
    const std::optional<ListingDraft> &shown = draft.value();
    return !m_disposed && hasRead.value() && !readFailure.value() && shown && isSameListing(shown->marketCode);
}

void DraftsPageController::findActiveDraftTask()
{
    std::optional<TaskRecord> found;
    if (m_services.tasks) {
        for (const TaskRecord &task : m_services.tasks->currentTaskList()) {
            const bool active = task.state == ETaskState::queued || task.state == ETaskState::running;
            if (!active || !isDraftTaskKind(task.kind) || task.appId != m_workspace->appId())
                continue;
            // A task may cover several markets; one with the listing key shown is enough. The
            // first match in the queue's list wins, and with no match the value is cleared, which
            // is how a finished task leaves the page.
            if (std::any_of(task.markets.begin(), task.markets.end(),
                            [this](const QString &market) { return isSameListing(market); })) {
                found = task;
                break;
            }
        }
    }
    activeDraftTask.set(std::move(found));
}

void DraftsPageController::pickDirection(std::optional<int> index)
{
    // Set also when the pick is none, so a later load of the directions does not put the
    // recommended one back over the user's choice.
    directionsPicked = true;
    pickedDirection.set(index);
}

void DraftsPageController::whenActive(const QString &operation, std::function<void()> step)
{
    // A step left waiting for a hidden workspace must not outlive this page.
    QPointer<DraftsPageController> self = this;
    // The page's address keeps two pages on one workspace from sharing a waiting step under the
    // same operation name.
    const QString key = operation + QLatin1Char('@') + QString::number(quintptr(this), 16);
    m_workspace->runWhenActive(key, [self, step = std::move(step)] {
        if (self && !self->isDisposed())
            step();
    });
}

void DraftsPageController::installReactions()
{
    DisposablesRegistry &r = m_registry;
    WorkspaceController &w = *m_workspace;
    r.add(watchSharedValue(w.marketCode, this, [this](const QString &code) {
        const QString key = listingKeyOfMarket(code);
        // A switch between markets of one listing language keeps the draft, the edit and the
        // picked direction, since they belong to the same row.
        if (key == listingKey)
            return;
        listingKey = key;
        editedVariant.set(std::nullopt);
        // The pick belonged to the old language's report; cleared, it lets the recommended
        // direction of the new report be selected.
        directionsPicked = false;
        // Nothing of the language left shows under the new one while its draft is read.
        hasRead.set(false);
        readFailure.set(std::nullopt);
        draft.set(std::nullopt);
        savedListing.set(std::nullopt);
        setEvaluationNow(std::nullopt);
        directions.set(std::nullopt);
        pickedDirection.set(std::nullopt);
        findActiveDraftTask();
        reloadDraftsPage(this);
    }));
    r.add(watchSharedValue(w.openApp, this, [this](const auto &) { refreshDraftEvaluation(*this); }));
    r.add(watchSharedValue(w.numbersState, this, [this](const auto &) {
        // Uses the same operation name as the rename margin below, because both ask for the same
        // refresh.
        whenActive(QStringLiteral("drafts.evaluation"), [this] { refreshDraftEvaluation(*this); });
    }));
    if (m_services.settings) {
        r.add(watchSharedValue(m_services.settings->settings(), this, [this](const AppSettings &settings) {
            // The settings value changes for many reasons; the variants are weighed again only
            // when the margin itself differs from the last one seen.
            const bool changed = settings.renameMargin != m_lastRenameMargin;
            m_lastRenameMargin = settings.renameMargin;
            if (changed)
                whenActive(QStringLiteral("drafts.evaluation"), [this] { refreshDraftEvaluation(*this); });
        }));
    }
    if (m_services.tasks) {
        r.add(connect(m_services.tasks, &TaskQueue::taskListChanged, this,
                      [this] { whenActive(QStringLiteral("drafts.task"), [this] { findActiveDraftTask(); }); }));
    }
    if (m_services.drafts) {
        r.add(connect(m_services.drafts, &DraftStore::draftSaved, this, [this](const ListingDraft &saved) {
            if (saved.appId != m_workspace->appId() || !isSameListing(saved.marketCode))
                return;
            // The latest saved draft of the language is the one to show once active.
            whenActive(QStringLiteral("drafts.draft"), [this, saved] { onDraftSaved(saved); });
        }));
    }
    if (m_services.listings) {
        r.add(connect(m_services.listings, &ListingsStore::listingSaved, this, [this](const StoreListing &listing) {
            if (listing.appId != m_workspace->appId() || !isSameListing(listing.marketCode))
                return;
            whenActive(QStringLiteral("drafts.listing"), [this, listing] { onListingSaved(listing); });
        }));
    }
}

void DraftsPageController::onDraftSaved(const ListingDraft &saved)
{
    const QStringList markets = m_workspace->openApp.value() ? m_workspace->openApp.value()->markets : QStringList();
    // Has to be worked out before the new draft is set, as it depends on the market of the draft
    // shown until now.
    const QString before =
        selectedListingMarket(markets, m_workspace->marketCode.value(),
                              draft.value() ? std::optional(draft.value()->marketCode) : std::nullopt);
    // A draft stored for the language reads: it replaces one that did not.
    readFailure.set(std::nullopt);
    draft.set(saved);
    refreshDraftEvaluation(*this);
    const QString after = selectedListingMarket(markets, m_workspace->marketCode.value(), saved.marketCode);
    // Directions are read per market, so they are loaded again only when the saved draft moves the
    // selected market, for example to another market of the same language.
    if (after != before)
        loadDraftDirections(this);
}

void DraftsPageController::onListingSaved(const StoreListing &listing)
{
    // The listing may have been saved under another market of the same language, so it is brought
    // to the workspace's market first.
    savedListing.set(copyListingToMarket(listing, m_workspace->marketCode.value()));
    refreshDraftEvaluation(*this);
}

// Weighs what the page shows now. The inputs are gathered and bound here, and the job handed on
// holds only the bound function, never the page, so it can run after the page has changed or gone.
// Whatever leaves nothing to weigh clears the evaluation at once and cancels a running one.
void refreshDraftEvaluation(DraftsPageController &page)
{
    if (page.isDisposed())
        return;
    const std::optional<TrackedApp> &app = page.workspace().openApp.value();
    const std::optional<ListingDraft> &shown = page.draft.value();
    if (!shown || !app || !page.services().evaluate) {
        page.setEvaluationNow(std::nullopt);
        return;
    }
    ListingDraft weighed = *shown;
    // An edit not yet saved is weighed in place of the stored variant; this works on a copy, so
    // the draft shown stays unchanged.
    if (const std::optional<DraftVariant> &edited = page.editedVariant.value())
        weighed = draftWithVariants(weighed, variantsWithReplaced(weighed.variants, *edited));
    std::optional<StoreListing> listing;
    if (page.savedListing.value())
        listing = copyListingToMarket(*page.savedListing.value(), weighed.marketCode);
    std::function<DraftEvaluation()> evaluate;
    try {
        evaluate = page.services().evaluate->bind(std::move(weighed), *app, std::move(listing), page.assessmentMemo());
    } catch (const std::exception &error) {
        // Without calibrated numbers there is nothing to weigh the variants by yet.
        qWarning().noquote() << "Drafts: no evaluation:" << error.what();
        page.setEvaluationNow(std::nullopt);
        return;
    }
    page.evaluateInBackground([evaluate = std::move(evaluate)]() -> std::optional<DraftEvaluation> {
        try {
            return evaluate();
        } catch (const std::exception &error) {
            qWarning().noquote() << "Drafts: no evaluation:" << error.what();
            // A failed evaluation ends as none rather than letting the exception leave the job.
            return std::nullopt;
        }
    });
}

QCoro::Task<void> settledDraftEvaluation(QPointer<DraftsPageController> page)
{
    // Looks again after each signal, because a new evaluation may have started by the time this
    // resumes.
    while (page && !page->isDisposed() && page->isEvaluating())
        co_await qCoro(page.data(), &DraftsPageController::evaluationSettled);
}

QCoro::Task<void> reloadDraftsPage(QPointer<DraftsPageController> page)
{
    if (!page || page->isDisposed())
        co_return;
    // Numbers the reads so that the newest one wins. If read 4 is still waiting when a market
    // change starts read 5, read 4 finds 5 on the page when it resumes and leaves the page alone.
    const int generation = ++page->reloadGeneration;
    // Copied before the first wait: the workspace may show another market, or the page may be
    // gone, when the reads come back.
    const QString appId = page->workspace().appId();
    const QString marketCode = page->workspace().marketCode.value();
    const DraftsPageServices services = page->services();
    const auto isLatest = [&] { return page && !page->isDisposed() && page->reloadGeneration == generation; };
    // Closes the page to changes while the read runs, through mayChangeDraft.
    page->hasRead.set(false);
    try {
        // Inside the try, so a refused market code is shown as a read failure like a draft that
        // does not read.
        marketOrFail(marketCode);
        std::optional<ListingDraft> stored;
        if (services.drafts)
            stored = co_await services.drafts->readSavedDraft(appId, marketCode);
        std::optional<StoreListing> listing;
        if (services.listings)
            listing = co_await services.listings->findListingForMarket(appId, marketCode);
        // Both reads are complete before the page is touched, so draft and listing change together
        // or not at all.
        if (!isLatest())
            co_return;
        page->readFailure.set(std::nullopt);
        page->draft.set(std::move(stored));
        page->savedListing.set(listing ? std::optional(copyListingToMarket(*listing, marketCode)) : std::nullopt);
        refreshDraftEvaluation(*page);
        emit page->pageLoaded();
    } catch (const std::exception &error) {
        // A draft that does not read is never stood in for by the one shown before: an
        // action on that would be stored into this language's row.
        if (isLatest()) {
            page->editedVariant.set(std::nullopt);
            page->draft.set(std::nullopt);
            page->savedListing.set(std::nullopt);
            page->setEvaluationNow(std::nullopt);
            const DraftReadFailure failure = readFailureOf(error);
            page->readFailure.set(failure);
            if (services.notices)
                services.notices->showErrorNotice(draftReadFailureNotice(failure));
        }
    }
    if (isLatest()) {
        // Set after a failed read too: it means the read has ended, and readFailure still blocks
        // changes. The check is made again because setting the values above may have started a
        // newer read.
        page->hasRead.set(true);
        co_await loadDraftDirections(page);
    }
}

QCoro::Task<void> loadDraftDirections(QPointer<DraftsPageController> page)
{
    if (!page || page->isDisposed())
        co_return;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    // Directions exist for apps of the idea kind; for the others an old report and its pick are
    // cleared.
    if (!app || app->kind != EAppKind::idea || !page->services().readDirections) {
        page->directions.set(std::nullopt);
        page->pickedDirection.set(std::nullopt);
        co_return;
    }
    // Staleness is judged by language and not by reload number, since onDraftSaved also loads
    // directions without a reload.
    const QString key = page->listingKey;
    const QString market = selectedListingMarket(app->markets, page->workspace().marketCode.value());
    const DraftsPageServices services = page->services();
    try {
        std::optional<DirectionsReport> report = co_await services.readDirections(app->id, market);
        if (!page || page->isDisposed() || page->listingKey != key)
            co_return;
        page->directions.set(report);
        // A pick must point into the new report. With 3 directions a pick of 2 stays and a pick of
        // 3 is cleared; without a report the count is 0 and no pick survives.
        const int count = report ? int(report->directions.size()) : 0;
        if (!page->directionsPicked)
            page->pickedDirection.set(report ? report->recommended : std::nullopt);
        else if (page->pickedDirection.value() && *page->pickedDirection.value() >= count)
            page->pickedDirection.set(std::nullopt);
    } catch (const std::exception &error) {
        if (page && !page->isDisposed() && services.notices)
            services.notices->showErrorNotice(failureText(error));
    }
}

// Common path of the page's changes: the change gets a copy of the draft shown, and the draft it
// returns becomes the one shown. True means it is now on the page. A stale draft leads to a notice
// and a fresh read, any other failure to an error notice with the draft left as it was.
QCoro::Task<bool> runDraftChange(QPointer<DraftsPageController> page, DraftPageChange change)
{
    if (!page || page->isDisposed() || !page->mayChangeDraft())
        co_return false;
    NoticeService *notices = page->services().notices;
    bool reload = false;
    try {
        ListingDraft changed = co_await change(*page->draft.value());
        // With the page gone there is nothing to update; false here does not mean that the change
        // failed.
        if (!page || page->isDisposed())
            co_return false;
        page->draft.set(std::move(changed));
        refreshDraftEvaluation(*page);
        co_return true;
    } catch (const DraftStateError &error) {
        if (notices)
            notices->showNotice(error.message(), true);
        // Only noted here, because C++ does not allow co_await inside a catch handler; the reload
        // follows after it.
        reload = true;
    } catch (const std::exception &error) {
        if (notices)
            notices->showErrorNotice(failureText(error));
    }
    if (reload)
        co_await reloadDraftsPage(page);
    co_return false;
}

QCoro::Task<bool> applyFixFromPage(QPointer<DraftsPageController> page, QString variantId, int fixIndex, bool apply)
{
    if (!page || page->isDisposed())
        co_return false;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    const DraftsPageServices services = page->services();
    if (!app || !services.drafts || !services.listings || !services.evaluate)
        co_return false;
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    DraftPageChange change = [services, app = *app, variantId, fixIndex, apply](ListingDraft shown) {
        return applyFix(*services.drafts, *services.listings, *services.evaluate, app, std::move(shown), variantId,
                        fixIndex, apply);
    };
    co_return co_await runDraftChange(page, std::move(change));
}

QCoro::Task<bool> saveEditFromPage(QPointer<DraftsPageController> page)
{
    if (!page || page->isDisposed() || !page->editedVariant.value() || !page->services().drafts)
        co_return false;
    DraftStore *store = page->services().drafts;
    // Copied before the wait, so the variant that is saved is the one the page held when the save
    // was asked for.
    const DraftVariant edited = *page->editedVariant.value();
    DraftPageChange change = [store, edited](ListingDraft shown) {
        return saveEditedVariant(*store, std::move(shown), edited);
    };
    const bool saved = co_await runDraftChange(page, std::move(change));
    // After a failed save the edit stays on the page, so the user's text is not lost and can be
    // saved again.
    if (!saved || !page || page->isDisposed())
        co_return false;
    page->editedVariant.set(std::nullopt);
    // The refresh inside runDraftChange still had the edit laid over the draft; this one weighs
    // the stored draft alone.
    refreshDraftEvaluation(*page);
    co_return true;
}

QCoro::Task<bool> removeVariantFromPage(QPointer<DraftsPageController> page, QString variantId)
{
    if (!page || page->isDisposed() || !page->services().drafts)
        co_return false;
    // An open edit of this variant ends before the removal starts, so the refresh that follows
    // does not lay it over the draft. It stays closed if the removal fails.
    if (const std::optional<DraftVariant> &edited = page->editedVariant.value(); edited && edited->id == variantId)
        page->editedVariant.set(std::nullopt);
    DraftStore *store = page->services().drafts;
    DraftPageChange change = [store, variantId](ListingDraft shown) {
        return removeOwnVariant(*store, std::move(shown), variantId);
    };
    co_return co_await runDraftChange(page, std::move(change));
}

// Runs an action and turns its exceptions into notices. The function is taken by value and lives
// in this coroutine's frame, so a coroutine lambda passed in keeps its captures across its waits.
QCoro::Task<bool> runReportingErrors(QPointer<DraftsPageController> page, std::function<QCoro::Task<void>()> start)
{
    NoticeService *notices = page ? page->services().notices : nullptr;
    try {
        co_await start();
        co_return true;
    } catch (const TaskQueueFullError &error) {
        // A full queue is a state the user can wait out, so it is shown as a plain notice and not
        // as an error.
        if (notices && page && !page->isDisposed())
            notices->showNotice(QString::fromUtf8(error.what()), true);
    } catch (const std::exception &error) {
        if (notices && page && !page->isDisposed())
            notices->showErrorNotice(failureText(error));
    }
    co_return false;
}

QCoro::Task<std::optional<ChosenExportPlan>> planExportForPage(QPointer<DraftsPageController> page)
{
    if (!page || page->isDisposed())
        co_return std::nullopt;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    const DraftsPageServices services = page->services();
    if (!app || !services.drafts || !services.listings || !services.evaluate)
        co_return std::nullopt;
    try {
        co_return co_await prepareChosenExport(*services.drafts, *services.listings, *services.evaluate, *app);
    } catch (const std::exception &error) {
        // The caller gets none here just as it does without an open app; the notice is what tells
        // the two apart.
        if (page && !page->isDisposed() && services.notices)
            services.notices->showErrorNotice(failureText(error));
    }
    co_return std::nullopt;
}

QStringList listingMarketsOfApp(const DraftsPageController &page)
{
    const std::optional<TrackedApp> &app = page.workspace().openApp.value();
    // Without an open app the list of markets to choose from is empty.
    return marketsOfListingKey(app ? app->markets : QStringList(), page.workspace().marketCode.value());
}

} // namespace quorvel
