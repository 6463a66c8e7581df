/*
 * Joins a listing's fields with single spaces, choosing the third field by the market's store; an
 * empty field still adds its space.
 */
#include "app/keywords/matching/listing_text_join.h"

#include "app/keywords/matching/phrase_match_cache.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

const QString &listingThirdField(const StoreListing &listing)
{
    return storeOfMarketCode(listing.marketCode) == EStore::appStore ? listing.keywords : listing.description;
}

QString listingLinesText(const StoreListing &listing)
{
    return listing.name + QLatin1Char(' ') + listing.subtitle;
}

QString listingSearchText(const StoreListing &listing)
{
    return listingLinesText(listing) + QLatin1Char(' ') + listingThirdField(listing);
}

const QString &listingSearchText(const StoreListing &listing, PhraseMatchCache &cache)
{
    // The inner join's text becomes the first text of the outer join, so both joins are found
    // again while the fields keep their buffers.
    return cache.joinedText(cache.joinedText(listing.name, listing.subtitle), listingThirdField(listing));
}

} // namespace quorvel
