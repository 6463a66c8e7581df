/*
 * Makes each edit of a saved draft as a function from the stored draft to a new one, with
 * coroutines that hand these functions to the store. A change first passes sameDraftOrFail, then
 * looks up the variant if it needs one, and returns a new draft without altering the stored one.
 * The checks sit inside the change, so they judge the draft the store supplies at the update and
 * not the caller's older copy.
 */
#include "app/keywords/drafts/draft_changes.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/records/keyword_work.h"
#include "app/core/tasks/unique_id.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

// Only createdAt is compared, so an edit or a choice stored since `seen` was read does not fail
// the check. Callers must therefore build on the returned draft, not on `seen`. The reference
// points into `stored` and lasts no longer than it.
const ListingDraft &sameDraftOrFail(const std::optional<ListingDraft> &stored, const ListingDraft &seen)
{
    if (!stored || stored->createdAt != seen.createdAt)
        throw DraftStateError(texts::currentTranslations().errors().drafts().changed());
    return *stored;
}

// The reference points into `draft`, so the draft must outlive its use.
const DraftVariant &variantByIdOrFail(const ListingDraft &draft, const QString &id)
{
    if (const DraftVariant *variant = draftVariantById(draft, id))
        return *variant;
    throw DraftStateError(texts::currentTranslations().errors().drafts().noVariant());
}

// Without an id the choice is cleared. The variants are passed on unchanged in both cases.
DraftStore::DraftChangeFn chooseVariantChange(ListingDraft seen, std::optional<QString> id)
{
    return [seen = std::move(seen), id = std::move(id)](const std::optional<ListingDraft> &stored) {
        const ListingDraft &draft = sameDraftOrFail(stored, seen);
        std::optional<QString> chosen;
        // The lookup makes an unknown id fail here, so no choice is stored that points at a
        // missing variant.
        if (id)
            chosen = variantByIdOrFail(draft, *id).id;
        return draftWithChoiceAndVariants(draft, chosen, draft.variants);
    };
}

// Only the id and the text fields of `edited` are read. Its goal and fixes are ignored, and the
// stored variant is handed to editedVariant as the base.
DraftStore::DraftChangeFn saveEditedVariantChange(ListingDraft seen, DraftVariant edited)
{
    return [seen = std::move(seen), edited = std::move(edited)](const std::optional<ListingDraft> &stored) {
        const ListingDraft &draft = sameDraftOrFail(stored, seen);
        const DraftVariant &current = variantByIdOrFail(draft, edited.id);
        QStringList phrases;
        for (const QString &phrase : edited.descriptionPhrases) {
            if (!phrase.trimmed().isEmpty())
                phrases.append(phrase.trimmed());
        }
        // The store is derived from the draft's market code, so the change needs no app record.
        const bool appStore = storeOfMarketCode(draft.marketCode) == EStore::appStore;
        const DraftVariant saved =
            editedVariant(current, edited.name.trimmed(), edited.subtitle.trimmed(),
                          appStore ? cleanKeywordField(edited.keywords) : QString(), phrases, edited.description);
        return draftWithVariants(draft, variantsWithReplaced(draft.variants, saved));
    };
}

DraftStore::DraftChangeFn removeOwnVariantChange(ListingDraft seen, QString id)
{
    return [seen = std::move(seen), id = std::move(id)](const std::optional<ListingDraft> &stored) {
        const ListingDraft &draft = sameDraftOrFail(stored, seen);
        // The lookup comes first, so a missing variant and one that is not the user's own give
        // different errors.
        if (variantByIdOrFail(draft, id).goal != EDraftGoal::own)
            throw DraftStateError(texts::currentTranslations().errors().drafts().notOwn());
        std::vector<DraftVariant> kept;
        for (const DraftVariant &variant : draft.variants) {
            if (variant.id != id)
                kept.push_back(variant);
        }
        return draftWithVariants(draft, std::move(kept));
    };
}

// The variant's id is taken as given. It must be new to the draft, because lookups and the
// evaluation's results go by id.
DraftStore::DraftChangeFn appendVariantChange(ListingDraft seen, DraftVariant variant)
{
    return [seen = std::move(seen), variant = std::move(variant)](const std::optional<ListingDraft> &stored) {
        const ListingDraft &draft = sameDraftOrFail(stored, seen);
        std::vector<DraftVariant> variants = draft.variants;
        variants.push_back(variant);
        return draftWithVariants(draft, std::move(variants));
    };
}

QCoro::Task<ListingDraft> chooseVariant(DraftStore &store, ListingDraft seen, std::optional<QString> id)
{
    // Copied out before `seen` is moved: the order in which call arguments are evaluated is not
    // fixed, so reading seen.appId in the call itself could meet an emptied draft. The other
    // coroutines here do the same.
    const QString appId = seen.appId;
    const QString market = seen.marketCode;
    co_return co_await store.updateStoredDraft(appId, market, chooseVariantChange(std::move(seen), std::move(id)));
}

QCoro::Task<ListingDraft> saveEditedVariant(DraftStore &store, ListingDraft seen, DraftVariant edited)
{
    const QString appId = seen.appId;
    const QString market = seen.marketCode;
    co_return co_await store.updateStoredDraft(appId, market,
                                               saveEditedVariantChange(std::move(seen), std::move(edited)));
}

QCoro::Task<ListingDraft> removeOwnVariant(DraftStore &store, ListingDraft seen, QString id)
{
    const QString appId = seen.appId;
    const QString market = seen.marketCode;
    co_return co_await store.updateStoredDraft(appId, market, removeOwnVariantChange(std::move(seen), std::move(id)));
}

QCoro::Task<ListingDraft> appendVariant(DraftStore &store, ListingDraft seen, DraftVariant variant)
{
    const QString appId = seen.appId;
    const QString market = seen.marketCode;
    co_return co_await store.updateStoredDraft(appId, market, appendVariantChange(std::move(seen), std::move(variant)));
}

// The state of the fix is worked out again from the stored draft, so a page showing an older state
// cannot push through a fix that no longer fits. The closure copies all its inputs, since it runs
// later.
DraftStore::DraftChangeFn applyFixChange(TrackedApp app, std::optional<StoreListing> listing, DraftEvaluator evaluate,
                                         ListingDraft seen, QString variantId, int fixIndex, bool apply)
{
    return [=](const std::optional<ListingDraft> &stored) {
        const auto &errors = texts::currentTranslations().errors().drafts();
        const ListingDraft &draft = sameDraftOrFail(stored, seen);
        const DraftVariant &variant = variantByIdOrFail(draft, variantId);
        const DraftEvaluation evaluation = evaluate(draft, app, listing);
        // A variant the evaluation does not list gets no states, and the index check below then
        // rejects every index.
        const auto assessed = evaluation.variants.find(variant.id);
        const std::vector<FixAssessment> states =
            assessed == evaluation.variants.end() ? std::vector<FixAssessment>{} : assessed->second.fixes;
        // The evaluation adds one state per fix in the same order, so one index serves both lists
        // and must lie within each.
        if (fixIndex < 0 || size_t(fixIndex) >= variant.fixes.size() || size_t(fixIndex) >= states.size())
            throw DraftStateError(errors.noVariant());
        const EFixState state = states[size_t(fixIndex)].state;
        if (apply && state == EFixState::refused)
            throw DraftStateError(errors.fixBreaks());
        // Passes only for an open fix being applied or an applied one being undone. Applying
        // twice, undoing an open fix or touching a stale one ends here, as does undoing a refused
        // one.
        if (!((state == EFixState::open && apply) || (state == EFixState::applied && !apply)))
            throw DraftStateError(errors.fixStale());
        const DraftChange &fix = variant.fixes[size_t(fixIndex)];
        std::vector<DraftChange> fixes = variant.fixes;
        fixes[size_t(fixIndex)].applied = apply;
        VariantChanges changes;
        changes.fixes = fixes;
        changes.edited = true;
        // The field text and the `applied` flag must change together. The evaluation takes a fix
        // as applied only when the flag is set and the field equals `after`, so changing one alone
        // would leave the fix stale.
        const DraftVariant changed =
            copyVariant(variantWithField(variant, fix.field, apply ? fix.after : fix.before), changes);
        return draftWithVariants(draft, variantsWithReplaced(draft.variants, changed));
    };
}

QCoro::Task<ListingDraft> applyFix(DraftStore &store, ListingsStore &listings, DraftEvaluator evaluate, TrackedApp app,
                                   ListingDraft seen, QString variantId, int fixIndex, bool apply)
{
    // The result is not used; the call is there to fail on an unknown market before anything is
    // read.
    marketOrFail(seen.marketCode);
    // The change is a plain function that cannot await, so the listing has to be read beforehand
    // and handed in.
    std::optional<StoreListing> listing = co_await listings.findListingForMarket(app.id, seen.marketCode);
    const QString appId = seen.appId;
    const QString market = seen.marketCode;
    co_return co_await store.updateStoredDraft(appId, market,
                                               applyFixChange(std::move(app), std::move(listing), std::move(evaluate),
                                                              std::move(seen), std::move(variantId), fixIndex, apply));
}

// Without a listing just the app's name is filled in, and the other text fields keep their
// defaults.
DraftVariant ownVariantFromListing(const TrackedApp &app, const std::optional<StoreListing> &listing,
                                   const QString &marketCode)
{
    DraftVariant variant;
    variant.id = newUniqueId();
    variant.goal = EDraftGoal::own;
    variant.name = listing ? listing->name : app.name;
    if (listing) {
        variant.subtitle = listing->subtitle;
        if (storeOfMarketCode(marketCode) == EStore::appStore)
            variant.keywords = listing->keywords;
        // A blank description is left unset instead of stored as empty text, because the
        // evaluation tells the two apart: it counts phrases whenever a description is present.
        const QString description = listing->description.trimmed();
        if (!description.isEmpty())
            variant.description = description;
    }
    return variant;
}

QCoro::Task<std::pair<ListingDraft, QString>> addOwnVariantFromListing(DraftStore &store, ListingsStore &listings,
                                                                       TrackedApp app, ListingDraft draft)
{
    marketOrFail(draft.marketCode);
    const std::optional<StoreListing> stored = co_await listings.findListingForMarket(app.id, draft.marketCode);
    const DraftVariant variant =
        ownVariantFromListing(app, listingOrEmpty(app, stored, draft.marketCode), draft.marketCode);
    // The variant is copied in, not moved, as its id is still needed for the result; the caller
    // learns from it which variant is the new one.
    ListingDraft saved = co_await appendVariant(store, draft, variant);
    co_return std::make_pair(std::move(saved), variant.id);
}

} // namespace quorvel
