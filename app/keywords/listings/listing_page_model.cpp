/*
 * Works out what the listing page shows from a listing, an optional draft variant, the typed texts
 * and the keyword rows. A variant passes through variantCountingFor before its texts are used, so
 * one for another listing language reaches neither the editors nor the view key. For the typed
 * texts, listingPageNumbers builds the edited listing first, then runs the checks and the keyword
 * coverage on that copy with one match cache. The functions hold no state; a cache handed in by
 * the caller is what lasts between calls.
 */
#include "app/keywords/listings/listing_page_model.h"

#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/formula_inputs.h"
#include "app/sources/markets/market_tables.h"

#include <algorithm>

namespace quorvel {

namespace {

// Picks the field that can be edited besides name and subtitle. editorStartTexts and editedListing
// both ask here, so the field a variant fills is also the one taken from the typed texts.
bool isAppStore(const StoreListing &listing)
{
    return storeOfMarketCode(listing.marketCode) == EStore::appStore;
}

} // namespace

std::optional<ShownListingVariant> variantCountingFor(const StoreListing &listing,
                                                      const std::optional<ShownListingVariant> &variant)
{
    // Listing keys are compared, not market codes, so a variant made for one market still counts
    // in another market with the same key.
    if (!variant || listingKeyOfMarket(variant->marketCode) != listingKeyOfMarket(listing.marketCode))
        return std::nullopt;
    return variant;
}

ListingViewKey listingViewKey(const StoreListing &listing, const std::optional<ShownListingVariant> &variant)
{
    // A variant that does not count enters the key as none, so it cannot restart the editors.
    const std::optional<ShownListingVariant> counting = variantCountingFor(listing, variant);
    return ListingViewKey{listingKeyOfMarket(listing.marketCode),
                          listing.name,
                          listing.subtitle,
                          listing.keywords,
                          listing.keywordsFrom,
                          listing.description,
                          listing.readAt,
                          counting ? std::optional<DraftVariant>(counting->variant) : std::nullopt};
}

TypedListingTexts editorStartTexts(const StoreListing &listing, const std::optional<ShownListingVariant> &variant)
{
    const std::optional<ShownListingVariant> shown = variantCountingFor(listing, variant);
    TypedListingTexts texts{listing.name, listing.subtitle, listing.keywords, listing.description};
    if (!shown)
        return texts;
    texts.name = shown->variant.name;
    texts.subtitle = shown->variant.subtitle;
    // The variant's keywords replace the listing's even when empty, while a variant without a
    // description leaves the listing's text standing.
    if (isAppStore(listing))
        texts.keywords = shown->variant.keywords;
    else if (shown->variant.description)
        texts.description = *shown->variant.description;
    return texts;
}

ListingEditorTexts followOutsideChange(const ListingEditorTexts &now, const ListingEditorTexts &fresh)
{
    ListingEditorTexts editors = now;
    for (QString TypedListingTexts::*field : {&TypedListingTexts::name, &TypedListingTexts::subtitle,
                                              &TypedListingTexts::keywords, &TypedListingTexts::description})
        if (now.shown.*field == now.started.*field) {
            // The three texts move together. If startedOver stayed old under a fresh shown text, a
            // save would take the outside change for the user's own. Example: a name started as
            // "A" and still "A" takes all three fresh texts, while a subtitle started as "B" and
            // now "BC" keeps its three.
            editors.shown.*field = fresh.shown.*field;
            editors.started.*field = fresh.started.*field;
            editors.startedOver.*field = fresh.startedOver.*field;
        }
    return editors;
}

StoreListing editedListing(const StoreListing &listing, const TypedListingTexts &typed)
{
    // The full copy carries along what has no editor, such as readAt. Texts go in untrimmed here;
    // trimming waits for listingWithChangedTexts.
    StoreListing edited = listing;
    edited.name = typed.name;
    edited.subtitle = typed.subtitle;
    if (isAppStore(listing))
        edited.keywords = typed.keywords;
    else
        edited.description = typed.description;
    return edited;
}

std::optional<int> rowDemand(const KeywordRow &row)
{
    // Number results that lack a volume still fall through to the built-in one.
    if (row.numberResults && row.numberResults->volume.value)
        return row.numberResults->volume.value;
    return row.builtIn.volume;
}

std::vector<KeywordRow> visibleListingRows(const std::vector<KeywordRow> &rows)
{
    std::vector<KeywordRow> visible;
    for (const KeywordRow &row : rows)
        if (!row.keyword.muted)
            visible.push_back(row);
    // No demand ranks as -1, below a demand of 0, and ties keep their incoming order: 5, none, 0,
    // 8 becomes 8, 5, 0, none.
    std::stable_sort(visible.begin(), visible.end(), [](const KeywordRow &a, const KeywordRow &b) {
        return rowDemand(a).value_or(-1) > rowDemand(b).value_or(-1);
    });
    return visible;
}

QList<MeasuredPhrase> measuredPhrasesOf(const std::vector<KeywordRow> &visibleRows)
{
    QList<MeasuredPhrase> measured;
    for (const KeywordRow &row : visibleRows)
        if (row.day()) {
            // Having a day is what admits a row; one without demand is still listed, with none.
            const std::optional<int> demand = rowDemand(row);
            measured.append({row.keyword.phrase, demand ? std::optional<qint64>(*demand) : std::nullopt});
        }
    return measured;
}

FieldCount fieldCount(const QString &text, int limit)
{
    // A character that takes two UTF-16 units in the QString, such as most emoji, counts as one
    // here.
    return {codePointLength(text), limit};
}

TrackedKeywordCoverage listingCoverage(const StoreListing &edited, const std::vector<KeywordRow> &visibleRows)
{
    PhraseMatchCache cache = initPhraseMatchCache();
    return listingCoverage(edited, visibleRows, cache);
}

TrackedKeywordCoverage listingCoverage(const StoreListing &edited, const std::vector<KeywordRow> &visibleRows,
                                       PhraseMatchCache &cache)
{
    TrackedKeywordCoverage coverage;
    coverage.visible = int(visibleRows.size());
    const QString searchText = listingSearchText(edited);
    std::vector<KeywordRow> starredOut;
    std::vector<KeywordRow> otherOut;
    for (const KeywordRow &row : visibleRows) {
        const EListingPresence presence =
            listingPresence(phraseSpotInListingText(edited, searchText, row.keyword.phrase, cache));
        if (presence == EListingPresence::whole)
            ++coverage.whole;
        else if (presence == EListingPresence::absent)
            (row.keyword.favorite ? starredOut : otherOut).push_back(row);
    }
    coverage.notHeld = std::move(starredOut);
    coverage.notHeld.insert(coverage.notHeld.end(), otherOut.begin(), otherOut.end());
    // Presence that is neither whole nor absent still counts as held: 10 visible rows with 6
    // whole, 1 in between and 3 absent give 10 - 3 = 7 held.
    coverage.held = coverage.visible - int(coverage.notHeld.size());
    return coverage;
}

ListingPageNumbers listingPageNumbers(const StoreListing &listing, const TypedListingTexts &typed,
                                      const std::vector<KeywordRow> &visibleRows)
{
    PhraseMatchCache cache = initPhraseMatchCache();
    return listingPageNumbers(listing, typed, visibleRows, cache);
}

ListingPageNumbers listingPageNumbers(const StoreListing &listing, const TypedListingTexts &typed,
                                      const std::vector<KeywordRow> &visibleRows, PhraseMatchCache &cache)
{
    ListingPageNumbers numbers;
    numbers.edited = editedListing(listing, typed);
    numbers.measured = measuredPhrasesOf(visibleRows);
    ListingCheckInput input;
    input.measuredPhrases = numbers.measured;
    numbers.findings = checkListing(numbers.edited, input, cache);
    numbers.coverage = listingCoverage(numbers.edited, visibleRows, cache);
    // The sweep waits until the checks and the coverage have both used the cache, so it follows
    // one complete pass.
    cache.sweep();
    return numbers;
}

} // namespace quorvel
