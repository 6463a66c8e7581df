/*
 * Turns a draft and its evaluation into what the page places: three groups of variants and a list
 * of notes. Nothing here touches a widget. The evaluation may be absent, in which case the
 * variants all stay in the shown group and the notes that rest on it are left out. Positions count
 * from 1 in the draft's own list, so a variant keeps its number whichever group it lands in.
 */
#include "app/ui/drafts/drafts_page_layout.h"

#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/market_label.h"

namespace quorvel {

namespace {

// Gives null both when there is no evaluation and when it has no entry for the id, so callers
// handle the two cases alike. The pointer leads into the evaluation and is valid only as long as
// that is unchanged.
const VariantAssessment *assessmentOf(const std::optional<DraftEvaluation> &evaluation, const QString &id)
{
    if (!evaluation)
        return nullptr;
    const auto found = evaluation->variants.find(id);
    return found == evaluation->variants.end() ? nullptr : &found->second;
}

} // namespace

// The tests run in a fixed order and the first match wins. Take three variants: the first is
// chosen and repeats the listing, the second repeats the first, the third has a better verdict.
// Then shown holds positions 1 and 3 and repeats holds position 2. The result points into
// draft.variants, so the draft must outlive it and its variants must not be added to or removed
// meanwhile.
DraftVariantClasses classifyDraftVariants(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                          const std::optional<QString> &editedId)
{
    DraftVariantClasses classes;
    for (size_t i = 0; i < draft.variants.size(); ++i) {
        const DraftVariant &variant = draft.variants[i];
        const PlacedVariant placed{&variant, int(i) + 1};
        const VariantAssessment *assessment = assessmentOf(evaluation, variant.id);
        // The test for a missing assessment also guards the code below, which dereferences the
        // pointer without asking again. An absent editedId matches no variant.
        const bool kept = variant.goal == EDraftGoal::own || variant.edited || variant.id == editedId ||
            variant.id == draft.chosen || !assessment;
        if (kept) {
            classes.shown.push_back(placed);
            continue;
        }
        if (assessment->sameAsListing || assessment->duplicateOf) {
            classes.repeats.push_back(placed);
            continue;
        }
        const std::optional<CoverageVerdict> verdict =
            assessment->comparison ? std::optional(assessment->comparison->verdict) : std::nullopt;
        // Without a comparison there is no ground to call the variant no better, so it is shown.
        if (!verdict || *verdict == CoverageVerdict::better)
            classes.shown.push_back(placed);
        else
            classes.notBetter.push_back(placed);
    }
    return classes;
}

// Gives none as well when the id is not in the draft, for example after its variant was removed.
std::optional<int> variantPosition(const ListingDraft &draft, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (size_t i = 0; i < draft.variants.size(); ++i)
        if (draft.variants[i].id == *id)
            return int(i) + 1;
    return std::nullopt;
}

// Notes appear in the order of the add calls below, and that order is part of what DraftsPageNotes
// compares before it rebuilds its lines.
std::vector<DraftPageNote> draftPageNotes(const DraftNotesInput &input)
{
    const auto &texts = texts::currentTranslations().drafts();
    const ListingDraft &draft = input.draft;
    const EStore store = storeOfMarketCode(draft.marketCode);
    const QString draftCountry = marketFlagCountryLabel(draft.marketCode);
    std::vector<DraftPageNote> notes;
    const auto add = [&notes](const char *key, QString text, PaletteRole colour) {
        notes.push_back({QString::fromLatin1(key), std::move(text), colour});
    };
    // At most one of these two notes is given, and a market that has left takes precedence. The
    // shared note needs at least two markets of the language; with one there is nobody to share
    // with.
    if (input.marketLeft)
        add("marketLeft", texts.countryLeft({.country = draftCountry}), PaletteRole::scoreMid);
    else if (input.languageMarkets.size() >= 2)
        add("shared", texts.sharedNote({.country = draftCountry}), PaletteRole::textSecondary);
    if (draft.anchor) {
        const QStringList sharing = marketsOfListingKey(input.appMarkets, draft.anchor->marketCode);
        add("anchor",
            texts.anchor(
                {.variant = draftGoalLabel(draft.anchor->goal, input.isIdea), .locale = countryNamesText(sharing)}),
            PaletteRole::textSecondary);
    }
    if (draft.direction)
        add("direction", texts.directionUsed({.title = draft.direction->title}), PaletteRole::textSecondary);
    // An idea gets no such note. Otherwise a missing listing and one without a reading time count
    // the same.
    if (!input.isIdea && (!input.listing || !input.listing->readAt))
        add("notRead", texts.notRead(), PaletteRole::textSecondary);
    if (!draft.unmeasured.isEmpty())
        add("unmeasured",
            texts.unmeasured({.count = int(draft.unmeasured.size()),
                              .error = draft.unmeasuredWhy.value_or(texts.unmeasuredNoReason())}),
            PaletteRole::scoreMid);
    if (input.evaluation && !input.evaluation->thirdFieldCounts)
        add("thirdField", store == EStore::appStore ? texts.fieldUnknownAppStore() : texts.fieldUnknownAndroid(),
            PaletteRole::scoreMid);
    // Waits for an evaluation, so that a draft still being weighed is not reported as having
    // nothing better.
    if (!input.isIdea && input.evaluation && !input.evaluation->recommendedId && !draft.variants.empty())
        add("noneBetter", texts.noneBetter(), PaletteRole::scoreMid);
    if (!draft.lists)
        add("noLists", store == EStore::appStore ? texts.noLists() : texts.noListsAndroid(),
            PaletteRole::textSecondary);
    return notes;
}

// Without a draft the answer is false, as there is no market that could have left.
bool draftMarketLeft(const DraftsPageController &page)
{
    const std::optional<ListingDraft> &draft = page.draft.value();
    return draft && !listingMarketsOfApp(page).contains(draft->marketCode);
}

} // namespace quorvel
