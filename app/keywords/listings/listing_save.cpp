/*
 * Works out what is written when typed listing texts are saved. saveChangedTexts lays the changed
 * fields over the listing as stored now and passes the result to saveStoreListing, which reads the
 * store once more to settle keywordsFrom and readAt, then writes the listing whole.
 */
#include "app/keywords/listings/listing_save.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/records/keyword_work.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

TypedListingTexts textsOfListing(const StoreListing &listing)
{
    return {listing.name, listing.subtitle, listing.keywords, listing.description};
}

StoreListing listingWithChangedTexts(const StoreListing &stored, const TypedListingTexts &typed,
                                     const TypedListingTexts &startedOver)
{
    const TypedListingTexts &before = startedOver;
    StoreListingChanges changes;
    // The comparison uses the raw text and trimming comes after: "Foo " typed over "Foo" counts as
    // a change and sets the name to "Foo".
    if (typed.name != before.name)
        changes.name = typed.name.trimmed();
    if (typed.subtitle != before.subtitle)
        changes.subtitle = typed.subtitle.trimmed();
    if (storeOfMarketCode(stored.marketCode) == EStore::appStore) {
        if (typed.keywords != before.keywords)
            changes.keywords = cleanKeywordField(typed.keywords);
    } else if (typed.description != before.description)
        changes.description = typed.description.trimmed();
    return copyStoreListing(stored, changes);
}

QCoro::Task<void> saveStoreListing(ListingsStore &listings, StoreListing listing)
{
    auto finding = listings.findListingForMarket(listing.appId, listing.marketCode);
    const std::optional<StoreListing> stored = co_await finding;
    // keywordsFrom belongs to the stored keyword field, so it lasts only while that field is
    // unchanged; the caller's value is overwritten either way.
    if (!stored || stored->keywords != listing.keywords)
        listing.keywordsFrom = std::nullopt;
    else
        listing.keywordsFrom = stored->keywordsFrom;
    // Saving typed texts is not a read from the store, so the earlier time stays.
    listing.readAt = stored ? stored->readAt : std::nullopt;
    auto saving = listings.saveListing(std::move(listing));
    co_await saving;
}

QCoro::Task<void> saveChangedTexts(ListingsStore &listings, StoreListing shown, TypedListingTexts typed,
                                   TypedListingTexts startedOver)
{
    auto finding = listings.findListingForMarket(shown.appId, shown.marketCode);
    const std::optional<StoreListing> stored = co_await finding;
    // The base must carry the shown market, since the later steps go by its marketCode.
    const StoreListing base = stored ? copyListingToMarket(*stored, shown.marketCode) : shown;
    StoreListing listing = listingWithChangedTexts(base, typed, startedOver);
    auto saving = saveStoreListing(listings, std::move(listing));
    co_await saving;
}

} // namespace quorvel
