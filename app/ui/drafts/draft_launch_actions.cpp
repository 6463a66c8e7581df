/*
 * Runs the launch buttons' work as coroutines, from the click to a queued task or a stored change.
 * The launchers open a dialog, wait for the choice and pass it to a request function; the user's
 * own variant needs no dialog and goes through runDraftChange instead. A page can go away during a
 * wait, so it is held by QPointer and checked again before its next use.
 */
#include "app/ui/drafts/draft_launch_actions.h"

#include "app/core/util/clock.h"
#include "app/keywords/drafts/chosen_export.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/ui/drafts/draft_languages_dialog.h"

#include <algorithm>
#include <memory>

namespace quorvel {

namespace {

// The pointer turns null when the page is destroyed, but a disposed page may still exist as an
// object, so both are checked.
bool isUsable(const QPointer<DraftsPageController> &page)
{
    return page && !page->isDisposed();
}

// The dialog's drafts in the order of the app's listing languages.
std::vector<ListingDraft> draftsInGroupOrder(const DraftRequestDialogData &data)
{
    // This order decides the order of the base choices in the dialog. An app with groups en and de
    // and drafts of de, en and fr gives en, de, fr.
    std::vector<ListingDraft> drafts;
    for (const auto &[key, markets] : groupMarketsByListingKey(data.app.markets)) {
        const auto found = data.drafts.find(key);
        if (found != data.drafts.end())
            drafts.push_back(found->second);
    }
    // Drafts of a language the app no longer has still offer their chosen variant.
    for (const auto &[key, draft] : data.drafts)
        if (std::find(drafts.begin(), drafts.end(), draft) == drafts.end())
            drafts.push_back(draft);
    return drafts;
}

// The id leaves through newId because the returned type has room only for the draft. App and draft
// are taken by value so they last through the wait; the two stores are plain pointers and must
// outlive it.
QCoro::Task<ListingDraft> appendOwnVariant(DraftStore *drafts, ListingsStore *listings, TrackedApp app,
                                           ListingDraft shown, std::shared_ptr<QString> newId)
{
    auto [stored, id] = co_await addOwnVariantFromListing(*drafts, *listings, std::move(app), std::move(shown));
    *newId = id;
    co_return stored;
}

} // namespace

QCoro::Task<void> launchDraftWriting(QPointer<DraftsPageController> page, QPointer<QWidget> host, bool hasDraft,
                                     DraftRequestServices requests, DraftLaunchWiring wiring)
{
    const std::optional<DraftLaunchResult> result =
        co_await openDraftLaunch(host, page, DraftLaunchKind::variants, hasDraft, std::move(wiring));
    // Closing the dialog without a choice ends here with nothing queued.
    if (!result || !isUsable(page))
        co_return;
    co_await requestListingDraft(page, std::move(requests), result->marketCode, result->instructions);
}

QCoro::Task<void> launchMoreVariant(QPointer<DraftsPageController> page, QPointer<QWidget> host,
                                    DraftRequestServices requests, DraftLaunchWiring wiring)
{
    const std::optional<DraftLaunchResult> result =
        co_await openDraftLaunch(host, page, DraftLaunchKind::more, false, std::move(wiring));
    // The goal is optional in the result but is dereferenced below, so it is required here.
    if (!result || !result->goal || !isUsable(page))
        co_return;
    co_await requestDraftVariants(page, std::move(requests), *result->goal, result->instructions);
}

// The clock comes by reference and is read after the first wait, so it must live at least that
// long.
QCoro::Task<void> launchAllLanguages(QPointer<DraftsPageController> page, QPointer<QWidget> host,
                                     DraftRequestServices requests, DraftingNotice notice, const Clock &clock)
{
    if (!isUsable(page) || !page->workspace().openApp.value())
        co_return;
    const std::optional<DraftRequestDialogData> data = co_await draftRequestDialogData(page);
    // The page may have gone while the drafts were read.
    if (!data || !host || !isUsable(page))
        co_return;
    DraftLanguagesInputs inputs;
    inputs.app = data->app;
    inputs.drafts = draftsInGroupOrder(*data);
    inputs.pageMarket = data->marketCode;
    inputs.lastInstructions = data->lastRequest;
    // A local date, because the dialog compares it with draft times turned into local time.
    inputs.today = clock.now().toLocalTime().date();
    inputs.notice = std::move(notice);
    const std::optional<DraftLanguagesResult> choice = co_await showDraftLanguagesDialog(host, std::move(inputs));
    if (!choice || !isUsable(page))
        co_return;
    co_await queueDraftsForLanguages(page, std::move(requests), choice->marketCodes, choice->base,
                                     choice->instructions);
}

QCoro::Task<bool> addOwnVariant(QPointer<DraftsPageController> page)
{
    if (!isUsable(page))
        co_return false;
    const std::optional<TrackedApp> app = page->workspace().openApp.value();
    const DraftsPageServices services = page->services();
    if (!app || !page->draft.value() || !services.drafts || !services.listings)
        co_return false;
    // Shared between this coroutine and the change, which fills it in while the draft is stored;
    // it is read only after that has succeeded.
    auto newId = std::make_shared<QString>();
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    DraftPageChange change = [services, app = *app, newId](ListingDraft shown) {
        return appendOwnVariant(services.drafts, services.listings, app, std::move(shown), newId);
    };
    const bool stored = co_await runDraftChange(page, std::move(change));
    // The draft shown may have been cleared during the wait, and the next step dereferences it.
    if (!stored || !isUsable(page) || !page->draft.value())
        co_return false;
    // If the draft now shown lacks the new variant, the editor stays as it was, yet the call still
    // returns true because the variant was stored.
    if (const DraftVariant *added = draftVariantById(*page->draft.value(), *newId))
        page->editedVariant.set(*added);
    refreshDraftEvaluation(*page);
    co_return true;
}

} // namespace quorvel
