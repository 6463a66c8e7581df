#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/records/domain_records.h"
#include "app/sources/routing/source_routing.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// The listing source of a market (a route through the loaded modules).
using ListingSourceOf = std::function<ResolvedSource(const QString &marketCode)>;

// The three texts the keyword finder works from; each empty when the store gave none.
struct ListingTexts
{
    QString name;
    QString subtitle;
    QString description;
    bool operator==(const ListingTexts &) const = default;
};

// Reads the app's listing in the market from its store and saves it over the stored one:
// what the answer lacks keeps its stored value. None for an idea (no source is asked)
// and when the store has no listing of the app. Source errors reach the caller.
QCoro::Task<std::optional<StoreListing>> fetchStoreListing(ListingsStore &listings, ListingSourceOf listingSource,
                                                           TrackedApp app, QString marketCode);
// The listing texts of a store app, or none when the store has none or its source fails.
QCoro::Task<std::optional<ListingTexts>> readListingTexts(ListingSourceOf listingSource, QString storeId,
                                                          QString marketCode);
// Deletes the rival of its tracked app; the store announces the tracked app.
QCoro::Task<void> removeRival(RivalsStore &rivals, DBRivalItem rival);

} // namespace quorvel
