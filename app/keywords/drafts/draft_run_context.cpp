/*
 * Builds the temporary drafts a run weighs its variants with and evaluates them against the
 * context's listing, rules and rename margin.
 */
#include "app/keywords/drafts/draft_run_context.h"

#include "app/core/util/clock.h"

namespace quorvel {

const DraftEvaluation &DraftRunContext::listingNowEvaluation() const
{
    // An empty variant list leaves only the present listing to judge. The result is kept, so later
    // changes to the context would not show in it.
    if (!m_listingEvaluation)
        m_listingEvaluation = evaluateRunDraft(*this, draftOfVariants(*this, {}));
    return *m_listingEvaluation;
}

ListingDraft draftOfVariants(const DraftRunContext &context, std::vector<DraftVariant> variants)
{
    ListingDraft draft;
    draft.appId = context.app.id;
    draft.marketCode = context.market.code;
    // A context without a clock falls back to the app's own.
    draft.createdAt = draftCreatedAtNow(context.clock ? *context.clock : appClock());
    draft.evidence = context.plan;
    draft.lists = context.brandWords;
    draft.variants = std::move(variants);
    return draft;
}

DraftEvaluation evaluateRunDraft(const DraftRunContext &context, const ListingDraft &draft)
{
    return evaluateDraft(listingShownName(context.app, context.listing), context.listing,
                         context.app.kind == EAppKind::idea, draft, context.rules, context.renameMargin);
}

} // namespace quorvel
