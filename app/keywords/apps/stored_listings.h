#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/keywords/notices/keyword_store_ops.h"

#include <QCoroTask>
#include <QHash>

#include <optional>

namespace quorvel {

// The stored listings of the app in the markets, by market code: each carries the
// market asked for, and markets that share a listing language share its row. Markets
// without a stored listing are left out.
QCoro::Task<QHash<QString, StoreListing>> listingsByMarket(ListingsStore &listings, QString appId,
                                                           QStringList marketCodes);

// Reads from the store each listing the app lacks or never read, in the given markets
// (the app's markets when none are given), in order. A listing language is read once:
// only a read that gave a listing settles it, so after a failure or no listing the next
// market of that language is tried. Each market's failure is swallowed; reading the
// stored listings is the one failure that passes on.
QCoro::Task<void> fetchMissingListings(ListingsStore &listings, ListingSourceOf listingSource, TrackedApp app,
                                       std::optional<QStringList> marketCodes = std::nullopt);

class ListingsByMarketUseCase
{
public:
    explicit ListingsByMarketUseCase(ListingsStore &listings) : m_listings(listings) {}
    QCoro::Task<QHash<QString, StoreListing>> operator()(QString appId, QStringList marketCodes) const;

private:
    ListingsStore &m_listings;
};

class FetchMissingListingsUseCase
{
public:
    FetchMissingListingsUseCase(ListingsStore &listings, ListingSourceOf listingSource)
        : m_listings(listings)
        , m_listingSource(std::move(listingSource))
    {}
    QCoro::Task<void> operator()(TrackedApp app, std::optional<QStringList> marketCodes = std::nullopt) const;

private:
    ListingsStore &m_listings;
    ListingSourceOf m_listingSource;
};

} // namespace quorvel
