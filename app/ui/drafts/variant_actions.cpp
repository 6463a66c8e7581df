/*
 * Turns presses and keystrokes on a variant card into changes of the drafts page. The edit in
 * progress lives in the page's `editedVariant`: starting, typing and cancelling set it first and
 * refresh the evaluation after. The choice for export changes the stored draft instead, as a
 * function passed to `runDraftChange`.
 */
#include "app/ui/drafts/variant_actions.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/desktop_opener.h"

namespace quorvel {

void startVariantEdit(DraftsPageController &page, const DraftVariant &variant)
{
    page.editedVariant.set(variant);
    refreshDraftEvaluation(page);
}

void cancelVariantEdit(DraftsPageController &page)
{
    page.editedVariant.set(std::nullopt);
    refreshDraftEvaluation(page);
}

void liveEditVariant(DraftsPageController &page, const VariantEditorTexts &typed)
{
    const std::optional<DraftVariant> &editing = page.editedVariant.value();
    if (!editing)
        return;
    // The new variant is built in full from `editing` before `set` replaces the value that this
    // reference points at.
    page.editedVariant.set(editedVariant(*editing, typed.name, typed.subtitle, typed.keywords,
                                         descriptionPhrasesOfText(typed.descriptionPhrases), typed.description));
    refreshDraftEvaluation(page);
}

QCoro::Task<bool> chooseVariantForExport(QPointer<DraftsPageController> page, std::optional<QString> variantId)
{
    // A QPointer reads as null once its page is deleted. In that case, or with a disposed page or
    // no draft store, the answer is false and no change is started.
    if (!page || page->isDisposed() || !page->services().drafts)
        co_return false;
    DraftStore *store = page->services().drafts;
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    DraftPageChange change = [store, variantId](ListingDraft shown) {
        return chooseVariant(*store, std::move(shown), variantId);
    };
    co_return co_await runDraftChange(page, std::move(change));
}

bool copyVariantText(DraftsPageController &page, const QString &text)
{
    // Without a notice service the return value alone tells the outcome.
    NoticeService *notices = page.services().notices;
    const auto &texts = texts::currentTranslations();
    if (!copyToClipboard(text)) {
        if (notices)
            notices->showErrorNotice(texts.common().copyFailed());
        return false;
    }
    if (notices)
        notices->showNotice(texts.drafts().copied());
    return true;
}

void tryVariantInListing(DraftsPageController &page, const DraftVariant &variant, const ShowInListing &show)
{
    WorkspaceController &workspace = page.workspace();
    // The tab first: a listing tab never shown gets its page made, which then takes the variant.
    workspace.selectTab(EWorkspaceTab::listing);
    // An empty function still leaves the tab switched; calling it would throw
    // std::bad_function_call.
    if (show)
        show(ShownListingVariant{workspace.marketCode.value(), variant});
}

} // namespace quorvel
