/*
 * Extends a stored draft with newly written variants of one goal. The run reads the app, the
 * draft, the listing and the keyword table, builds a context from them, has variants written and
 * reviewed, and lets the draft store append the result. The draft's creation time serves as its
 * version and is compared twice: before the AI work starts and again inside the change function at
 * the moment of storing. A failure at any step before that leaves the stored draft as it was.
 */
#include "app/keywords/drafts/variant_draft_run.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/variant_writing.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/prompts/scout_prompt.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

[[noreturn]] void failAsWrittenAnew()
{
    throw DraftStateError(texts::currentTranslations().errors().drafts().changed());
}

} // namespace

// The returned function works on the draft the store hands it, not on the copy read at the start
// of the run, so variants added meanwhile under the same creation time are kept. It captures by
// value because it runs after this call has returned.
DraftStore::DraftChangeFn mergeDraftVariants(QDateTime version, std::vector<DraftVariant> added)
{
    return [version, added](const std::optional<ListingDraft> &stored) {
        if (!stored || stored->createdAt != version)
            failAsWrittenAnew();
        std::vector<DraftVariant> variants = stored->variants;
        variants.insert(variants.end(), added.begin(), added.end());
        return draftWithVariants(*stored, std::move(variants));
    };
}

// The parameters are taken by value so that the coroutine owns them while it is suspended;
// references could outlive what they point to.
QCoro::Task<ListingDraft> runVariantDraft(DraftRunServices services, TrackedApp app, QString marketCode,
                                          VariantDraftOptions options)
{
    const auto &tr = texts::currentTranslations();
    // The app passed in is used for its id alone; the rest of the run works with the record read
    // here.
    const std::optional<TrackedApp> found = co_await services.apps->findAppById(app.id);
    if (!found)
        throw DraftStateError(tr.errors().appGone());
    const TrackedApp current = *found;
    const std::optional<ListingDraft> stored = co_await services.drafts->readSavedDraft(current.id, marketCode);
    if (!stored || stored->createdAt != options.createdAt)
        failAsWrittenAnew();
    const ListingDraft draft = *stored;
    const QString market = draft.marketCode;
    const std::optional<StoreListing> storedListing =
        co_await services.listings->findListingForMarket(current.id, market);
    const VerdictRules rules = services.rules();

    QStringList evidencePhrases;
    for (const PhrasePlanRow &phrase : draft.evidence)
        evidencePhrases << phrase.phrase;
    const QStringList markets{market};
    const KeywordTable table = co_await services.buildTable(current.id, markets, evidencePhrases);
    std::vector<KeywordRow> rows;
    std::vector<TrackedKeyword> keywords;
    // rows and keywords are filled together and describe the same phrases of this one market.
    for (const KeywordRow &row : table.rows)
        if (row.keyword.marketCode == market) {
            rows.push_back(row);
            keywords.push_back(trackedKeywordFromRow(row.keyword));
        }

    // Evidence, brand words, anchor and direction come from the stored draft, so the new variant
    // is written from the same numbers as its neighbours. The listing, the rules and the rename
    // margin are read at the time of the run.
    DraftRunContext context;
    context.app = current;
    context.market = marketOrFail(market);
    context.listing = listingOrEmpty(current, storedListing, market);
    context.plan = draft.evidence;
    context.brandWords = draft.lists;
    context.mutedPhrases = mutedPhrasesOfMarket(keywords, market);
    context.anchor = draft.anchor;
    context.direction = draft.direction;
    context.resultApps = resultAppsByPhraseExceptOwn(rows, current);
    context.rules = rules;
    // The margin arrives in percent: 15 becomes 0.15.
    context.renameMargin = services.renameMargin() / 100.0;
    context.clock = services.clock;
    const DraftWriter writer{services.ai, context, options.instructions, options.stop};

    if (options.progress)
        options.progress(EDraftStep::writing, 0, 0);
    const std::vector<EDraftGoal> goals{options.goal};
    const WrittenVariants written = co_await writeAndPickVariants(writer, goals, false, draft.variants);
    if (written.kept.empty()) {
        const VariantCheckContext check{current, market, context.listing, context.plan, draft.lists};
        std::rethrow_exception(services.ai.failed(noVariantKeptText(check, goals, written.dropped)));
    }
    if (options.progress)
        options.progress(EDraftStep::checking, 0, 0);
    // The reviewer gets the new variants set among the old ones, but just the new ones are handed
    // on. With three stored and one kept, reviewedIn holds four and one is appended.
    std::vector<DraftVariant> together = draft.variants;
    together.insert(together.end(), written.kept.begin(), written.kept.end());
    const ListingDraft reviewedIn = draftWithVariants(draft, together);
    const std::vector<DraftVariant> reviewed = co_await reviewVariants(writer, written.kept, reviewedIn);
    DraftStore::DraftChangeFn change = mergeDraftVariants(options.createdAt, reviewed);
    ListingDraft saved = co_await services.drafts->updateStoredDraft(current.id, marketCode, std::move(change));
    co_return saved;
}

} // namespace quorvel
