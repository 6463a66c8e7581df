#include "app/keywords/listings/listing_save.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/records/keyword_work.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

StoreListing listingWithTypedTexts(const StoreListing &stored, const TypedListingTexts &typed)
{
    StoreListingChanges changes;
    changes.name = typed.name.trimmed();
    changes.subtitle = typed.subtitle.trimmed();
    if (storeOfMarketCode(stored.marketCode) == EStore::appStore)
        changes.keywords = cleanKeywordField(typed.keywords);
    else
        changes.description = typed.description.trimmed();
    return copyStoreListing(stored, changes);
}

QCoro::Task<void> saveStoreListing(ListingsStore &listings, StoreListing listing)
{
    auto finding = listings.findListingForMarket(listing.appId, listing.marketCode);
    const std::optional<StoreListing> stored = co_await finding;
    if (!stored || stored->keywords != listing.keywords)
        listing.keywordsFrom = std::nullopt;
    else
        listing.keywordsFrom = stored->keywordsFrom;
    listing.readAt = stored ? stored->readAt : std::nullopt;
    auto saving = listings.saveListing(std::move(listing));
    co_await saving;
}

} // namespace quorvel
