#pragma once
// The one place where a listing's fields are joined into the texts the presence checks
// read: the tests of a phrase across fields run over these, never over joins of their own.
#include "app/core/records/domain_records.h"

#include <QString>

namespace quorvel {

class PhraseMatchCache;

// The store's third field of the listing: the App Store's keyword field, else the
// description.
const QString &listingThirdField(const StoreListing &listing);
// The two lines a result shows: the name and the second field, joined by a space.
QString listingLinesText(const StoreListing &listing);
// Name, second field and third field, joined by spaces: all the store searches.
QString listingSearchText(const StoreListing &listing);
// The same join, made once for the cache's pass and handed back while the fields stay.
const QString &listingSearchText(const StoreListing &listing, PhraseMatchCache &cache);

// The joins as the services hand them out.
struct ListingTextJoiner
{
    QString lines(const StoreListing &listing) const { return listingLinesText(listing); }
    QString search(const StoreListing &listing) const { return listingSearchText(listing); }
};

} // namespace quorvel
