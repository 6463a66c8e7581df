#pragma once

#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/drafts/listing_draft_run.h"

namespace quorvel {

struct VariantDraftOptions
{
    QDateTime createdAt; // the draft the user asked on
    EDraftGoal goal = EDraftGoal::free;
    QString instructions;
    std::shared_ptr<CancelToken> stop;
    DraftProgress progress;
};

// Writes one more variant of the goal from the stored draft's own evidence, reviews it
// beside the draft's variants and appends it; fails without storing when the draft was
// written anew before or while it ran. Gives the draft as stored.
QCoro::Task<ListingDraft> runVariantDraft(DraftRunServices services, TrackedApp app, QString marketCode,
                                          VariantDraftOptions options);

// The store step of a one-more-variant run: the stored draft of the version seen with
// the new variants after its own; the state error that it was written anew otherwise.
DraftStore::DraftChangeFn mergeDraftVariants(QDateTime version, std::vector<DraftVariant> added);

} // namespace quorvel
