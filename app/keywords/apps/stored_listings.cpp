#include "app/keywords/apps/stored_listings.h"

#include <QPointer>
#include <QSet>

namespace quorvel {

QCoro::Task<QHash<QString, StoreListing>> listingsByMarket(ListingsStore &listings, QString appId,
                                                           QStringList marketCodes)
{
    auto selecting = listings.selectAppListingRows(appId);
    const std::vector<DBListingItem> rows = co_await selecting;
    // A later row under the same key replaces an earlier one.
    QHash<QString, DBListingItem> byKey;
    for (const DBListingItem &row : rows)
        byKey.insert(row.listing, row);
    QHash<QString, StoreListing> byMarket;
    for (const QString &market : marketCodes) {
        const auto found = byKey.constFind(listingKeyOfMarket(market));
        if (found != byKey.constEnd())
            byMarket.insert(market, storeListingFromRow(*found, market));
    }
    co_return byMarket;
}

QCoro::Task<void> fetchMissingListings(ListingsStore &listings, ListingSourceOf listingSource, TrackedApp app,
                                       std::optional<QStringList> marketCodes)
{
    // The reads can outlive the services (an add's reads run on after it returned):
    // each step first checks that the store is still there.
    const QPointer<ListingsStore> alive = &listings;
    const QStringList markets = marketCodes.value_or(app.markets);
    auto reading = listingsByMarket(listings, app.id, markets);
    const QHash<QString, StoreListing> stored = co_await reading;
    QSet<QString> doneKeys;
    for (const QString &market : markets) {
        if (!alive)
            co_return;
        const auto found = stored.constFind(market);
        if (found != stored.constEnd() && found->readAt)
            continue;
        const QString key = listingKeyOfMarket(market);
        if (doneKeys.contains(key))
            continue;
        try {
            auto fetching = fetchStoreListing(listings, listingSource, app, market);
            const std::optional<StoreListing> listing = co_await fetching;
            if (listing)
                doneKeys.insert(key);
        } catch (...) {
            // The next market of the language is tried; a later run tries this one again.
        }
    }
}

QCoro::Task<QHash<QString, StoreListing>> ListingsByMarketUseCase::operator()(QString appId,
                                                                              QStringList marketCodes) const
{
    return listingsByMarket(m_listings, std::move(appId), std::move(marketCodes));
}

QCoro::Task<void> FetchMissingListingsUseCase::operator()(TrackedApp app, std::optional<QStringList> marketCodes) const
{
    return fetchMissingListings(m_listings, m_listingSource, std::move(app), std::move(marketCodes));
}

} // namespace quorvel
