#pragma once

#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/drafts/draft_store.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace quorvel {

class ListingsStore;

// The stored draft when it is still the writing the caller saw (same createdAt);
// otherwise the state error that the draft was written anew.
const ListingDraft &sameDraftOrFail(const std::optional<ListingDraft> &stored, const ListingDraft &seen);
// The draft's variant of the id; otherwise the state error that the variant is gone.
const DraftVariant &variantByIdOrFail(const ListingDraft &draft, const QString &id);

// The changes of the drafts page, each on the draft the page shows. They fail with a
// state error instead of changing a draft written anew meanwhile.
DraftStore::DraftChangeFn chooseVariantChange(ListingDraft seen, std::optional<QString> id);
DraftStore::DraftChangeFn saveEditedVariantChange(ListingDraft seen, DraftVariant edited);
DraftStore::DraftChangeFn removeOwnVariantChange(ListingDraft seen, QString id);
DraftStore::DraftChangeFn appendVariantChange(ListingDraft seen, DraftVariant variant);

// Marks the variant as chosen for export, or clears the choice.
QCoro::Task<ListingDraft> chooseVariant(DraftStore &store, ListingDraft seen, std::optional<QString> id);
// Stores the user's edit: name and subtitle trimmed, the keyword field cleaned (empty
// outside the App Store), the description phrases trimmed without empty ones.
QCoro::Task<ListingDraft> saveEditedVariant(DraftStore &store, ListingDraft seen, DraftVariant edited);
// Deletes one of the user's own variants; the AI's cannot be deleted.
QCoro::Task<ListingDraft> removeOwnVariant(DraftStore &store, ListingDraft seen, QString id);
QCoro::Task<ListingDraft> appendVariant(DraftStore &store, ListingDraft seen, DraftVariant variant);

// Applies (apply true) or undoes one review fix of a variant, as the evaluation of the
// stored draft against the listing finds the fix: only an open fix applies and only an
// applied one undoes; the variant becomes edited.
DraftStore::DraftChangeFn applyFixChange(TrackedApp app, std::optional<StoreListing> listing, DraftEvaluator evaluate,
                                         ListingDraft seen, QString variantId, int fixIndex, bool apply);
// Reads the stored listing of the draft's market first, then runs the change.
QCoro::Task<ListingDraft> applyFix(DraftStore &store, ListingsStore &listings, DraftEvaluator evaluate, TrackedApp app,
                                   ListingDraft seen, QString variantId, int fixIndex, bool apply);

// The user's own variant made from the stored listing of the draft's market (the app's
// name when none is stored, nothing for an idea), with a new random id.
DraftVariant ownVariantFromListing(const TrackedApp &app, const std::optional<StoreListing> &listing,
                                   const QString &marketCode);
// Appends that variant to the stored draft; gives the stored draft and the new id.
QCoro::Task<std::pair<ListingDraft, QString>> addOwnVariantFromListing(DraftStore &store, ListingsStore &listings,
                                                                       TrackedApp app, ListingDraft draft);

} // namespace quorvel
