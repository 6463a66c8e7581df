#pragma once
// What the buttons of a variant card do to the drafts page: the editing of a variant,
// the choice for export, copying its text, showing it in the listing tab and the review
// fixes. Changes of the stored draft run through the page's `runDraftChange`.
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/listings/listing_page_model.h"
#include "app/ui/drafts/variant_card.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// Opens the variant in the editor; the evaluation weighs the edit from now on.
void startVariantEdit(DraftsPageController &page, const DraftVariant &variant);
// Drops the edit; the stored variant is weighed again.
void cancelVariantEdit(DraftsPageController &page);
// Puts the editor's texts in the variant being edited and weighs them, as one types;
// nothing is stored. Nothing while no variant is being edited.
void liveEditVariant(DraftsPageController &page, const VariantEditorTexts &typed);
// Marks the variant as the one to export (none clears the choice).
QCoro::Task<bool> chooseVariantForExport(QPointer<DraftsPageController> page, std::optional<QString> variantId);
// Puts the text on the clipboard and says so; a clipboard that refuses is an error
// notice. Gives whether it was copied.
bool copyVariantText(DraftsPageController &page, const QString &text);

// Shows a draft variant in the listing tab's editors (the listing tab's page is made when
// it was never shown).
using ShowInListing = std::function<void(ShownListingVariant)>;
// Switches to the listing tab and hands it the variant with the workspace's market;
// the stored draft is left as it is.
void tryVariantInListing(DraftsPageController &page, const DraftVariant &variant, const ShowInListing &show);

} // namespace quorvel
