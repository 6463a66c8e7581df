/*
 * Assembles the drafts page: it makes the controller, gathers the services, and binds the buttons
 * and card actions to both. The callbacks hold weak pointers to the controller and the page
 * widget, since a dialog or a task can end after the page has closed. The widget is made last, as
 * it takes the finished callbacks, and is then put into the shared host pointer that they read
 * when clicked.
 */
#include "app/ui/drafts/drafts_tab.h"

#include "app/core/db/apps_repository.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/util/clock.h"
#include "app/keywords/drafts/draft_requests.h"
#include "app/keywords/drafts/draft_run_rows.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/drafts/variant_text.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/ui/drafts/draft_beta_note.h"
#include "app/ui/drafts/draft_launch_actions.h"
#include "app/ui/drafts/drafts_export_action.h"
#include "app/ui/drafts/drafts_page.h"
#include "app/ui/drafts/drafts_card_binding.h"
#include "app/ui/drafts/drafts_plan_binding.h"
#include "app/ui/drafts/variant_actions.h"
#include "app/ui/exchange/drafts_export_dialog.h"
#include "app/ui/listing/listing_page.h"
#include "app/ui/workspace/workspace_page.h"

#include <QPointer>

namespace quorvel {

namespace {

// The listing tab's page of the workspace the drafts page stands in; null while it was
// never shown.
ListingPage *listingPageBeside(QWidget *page)
{
    for (QWidget *up = page; up; up = up->parentWidget())
        if (auto *workspace = qobject_cast<WorkspacePage *>(up))
            return qobject_cast<ListingPage *>(workspace->tabPage(EWorkspaceTab::listing));
    return nullptr;
}

// The task starts the launch actions queue through; empty where the services offer none.
DraftRequestServices draftRequestServicesOf(ServiceContainer &services)
{
    DraftRequestServices requests;
    // Each start is made only where the container knows its kind; otherwise the member keeps its
    // empty default, and the others are still filled.
    if (services.kindOf<StartDraftListingTaskUseCase>())
        requests.startListing = *services.make<StartDraftListingTaskUseCase>();
    if (services.kindOf<StartDraftVariantTaskUseCase>())
        requests.startVariant = *services.make<StartDraftVariantTaskUseCase>();
    if (services.kindOf<StartDraftDescriptionTaskUseCase>())
        requests.startDescription = *services.make<StartDraftDescriptionTaskUseCase>();
    return requests;
}

DraftLaunchWiring launchWiringOf(ServiceContainer &services, WorkspaceController &workspace)
{
    DraftLaunchWiring wiring;
    wiring.notice = [] { return new DraftBetaNote; };
    // The wiring is copied into callbacks and a coroutine that may outlast the workspace. Once it
    // is gone, the functions below answer with no app and no counts.
    QPointer<WorkspaceController> guarded(&workspace);
    wiring.aboutEditing.openApp = [guarded]() -> std::optional<TrackedApp> {
        return guarded ? guarded->openApp.value() : std::nullopt;
    };
    // The repository is captured as a plain pointer, so it has to live as long as the wiring.
    // Without one, updateApp stays empty.
    if (AppsRepository *apps = services.find<AppsRepository>())
        wiring.aboutEditing.updateApp = [apps](TrackedApp app) { return apps->updateApp(std::move(app)); };
    wiring.aboutEditing.notices = services.find<NoticeService>();
    wiring.keywordCounts = [guarded]() -> std::map<QString, int> {
        return guarded ? guarded->keywords().counts().markets : std::map<QString, int>{};
    };
    return wiring;
}

// The launch dialog of a full description, then the description task of the variant.
QCoro::Task<void> launchDescriptionWriting(QPointer<DraftsPageController> page, QPointer<QWidget> host,
                                           QString variantId, bool rewrite, DraftRequestServices requests,
                                           DraftLaunchWiring wiring)
{
    const std::optional<DraftLaunchResult> result =
        co_await openDraftLaunch(host, page, DraftLaunchKind::description, rewrite, std::move(wiring));
    // The dialog can stay open for any length of time, so the page is checked again after the
    // wait: it may have been deleted, or disposed of while still existing. No result means nothing
    // is started. The parameters are taken by value because the coroutine needs them after its
    // caller has returned.
    if (!result || !page || page->isDisposed())
        co_return;
    co_await startDescription(page, std::move(requests), std::move(variantId), result->instructions);
}

} // namespace

QWidget *makeDraftsPage(ServiceContainer &services, WorkspaceController &workspace)
{
    // The page lives inside the workspace's page, which the workspace outlives.
    std::shared_ptr<WorkspaceController> over(std::shared_ptr<WorkspaceController>(), &workspace);
    // The pointer passed in shares no ownership: it refers to the workspace with an empty owner,
    // so letting go of it never deletes the workspace.
    std::shared_ptr<DraftsPageController> controller = services.makeWith<DraftsPageController>(over);
    // The callbacks get this weak pointer, and the shared one goes to DraftsPage, so a callback
    // does not keep the controller alive.
    QPointer<DraftsPageController> page = controller.get();
    // The buttons reach the page widget, the host of the dialogs, once it is made.
    auto host = std::make_shared<QPointer<QWidget>>();
    const DraftRequestServices requests = draftRequestServicesOf(services);
    const DraftLaunchWiring wiring = launchWiringOf(services, workspace);

    DraftsPageActions actions;
    actions.head.write = [page, host, requests, wiring] {
        // Whether a draft exists is read at the click, not when the page is built, so the launch
        // matches what is there at that moment.
        if (page)
            launchDraftWriting(page, *host, page->draft.value().has_value(), requests, wiring);
    };
    actions.head.more = [page, host, requests, wiring] { launchMoreVariant(page, *host, requests, wiring); };
    actions.head.allLanguages = [page, host, requests, notice = wiring.notice] {
        launchAllLanguages(page, *host, requests, notice, appClock());
    };
    actions.head.stop = [page] {
        if (page)
            stopDraftTask(*page);
    };
    const DraftsExportServices exporting = draftsExportServicesOf(services);
    // Always set here, so the head's export button is never in its state without a dialog and is
    // disabled only while a draft is being read.
    actions.head.exportChosen = [page, host, exporting] {
        openExportDialog(page, *host, [exporting](QWidget *over, const ChosenExportPlan &plan) {
            openDraftsExportDialog(over, plan, exporting);
        });
    };
    actions.addOwnVariant = [page] { addOwnVariant(page); };
    CardPartsWiring cards;
    cards.notices = services.find<NoticeService>();
    cards.showInListing = [host](ShownListingVariant variant) {
        // The listing page is searched for at the click, because the drafts page has no parent yet
        // when this is bound. If the listing tab was never shown, nothing happens.
        if (ListingPage *listing = *host ? listingPageBeside(host->data()) : nullptr)
            listing->controller().variantForListing.set(std::move(variant));
    };
    cards.copyText = [page](const DraftVariant &variant, EStore store) {
        if (page)
            copyVariantText(*page, variantTextLines(variant, store, variantTextLabels(store)));
    };
    cards.writeDescription = [page, host, requests, wiring](const QString &variantId, bool rewrite) {
        // The returned task is not awaited. The coroutine starts at once and carries on by itself
        // after the click handler returns.
        launchDescriptionWriting(page, *host, variantId, rewrite, requests, wiring);
    };
    DraftsPageParts parts;
    addPlanParts(parts);
    addCardParts(parts, page, std::move(cards));
    // The host pointer is still null while this constructor runs and is set straight after it. The
    // page is made without a parent, so the caller has to place it.
    auto *made = new DraftsPage(controller, std::move(parts), std::move(actions));
    *host = made;
    return made;
}

} // namespace quorvel
