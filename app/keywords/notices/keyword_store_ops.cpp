/*
 * Reads store listings through the source of their market and either merges them into the stored
 * row or hands them back as plain texts; it also removes rivals. Both readers resolve the source
 * by market code and then await its answer. fetchStoreListing lets a source error through, while
 * readListingTexts turns a SourceError into none.
 */
#include "app/keywords/notices/keyword_store_ops.h"

#include "app/core/records/keyword_work.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/sources/routing/operation_calls.h"

#include <QPointer>

namespace quorvel {

namespace {

std::optional<QString> sourceIdOf(const ResolvedSource &resolved)
{
    if (const auto *source = std::get_if<std::shared_ptr<ModuleSource>>(&resolved))
        return (*source)->id();
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<StoreListing>> fetchStoreListing(ListingsStore &listings, ListingSourceOf listingSource,
                                                           TrackedApp app, QString marketCode)
{
    if (!app.storeId)
        co_return std::nullopt;
    // A source can answer after the services were disposed: the store is checked
    // after each wait.
    const QPointer<ListingsStore> alive = &listings;
    const ResolvedSource resolved = listingSource(marketCode);
    auto asking = listingFromSource(resolved, *app.storeId, marketCode);
    const std::optional<ListingAnswer> answer = co_await asking;
    if (!answer || !alive)
        co_return std::nullopt;

    auto finding = listings.findListingForMarket(app.id, marketCode);
    std::optional<StoreListing> stored = co_await finding;
    if (!alive)
        co_return std::nullopt;
    // The first reading of a market finds no stored row, so it starts from an empty one holding
    // just the app id and the market.
    const StoreListing base = stored.value_or(StoreListing{app.id, marketCode, {}, {}, {}, std::nullopt, {}, {}});
    StoreListingChanges changes;
    changes.name = answer->name;
    changes.subtitle = answer->subtitle;
    changes.description = answer->description;
    // The keyword field and the source it came from are set together or not at all, so an answer
    // without keywords leaves the stored pair as it was.
    if (answer->keywords) {
        changes.keywords = cleanKeywordField(*answer->keywords);
        changes.keywordsFrom = sourceIdOf(resolved);
    }
    changes.readAt = appClock().now();
    StoreListing listing = copyStoreListing(base, changes);
    auto saving = listings.saveListing(listing);
    // Nothing after this wait touches the store, so `alive` is not checked again.
    co_await saving;
    co_return listing;
}

QCoro::Task<std::optional<ListingTexts>> readListingTexts(ListingSourceOf listingSource, QString storeId,
                                                          QString marketCode)
{
    std::optional<ListingAnswer> answer;
    try {
        // Resolving sits inside the try too, so a SourceError from either the route or the answer
        // ends as none; other exceptions still reach the caller.
        const ResolvedSource resolved = listingSource(marketCode);
        auto asking = listingFromSource(resolved, storeId, marketCode);
        answer = co_await asking;
    } catch (const SourceError &) {
        // The finder goes on without the listing.
        co_return std::nullopt;
    }
    if (!answer)
        co_return std::nullopt;
    co_return ListingTexts{answer->name.value_or(QString()), answer->subtitle.value_or(QString()),
                           answer->description.value_or(QString())};
}

QCoro::Task<void> removeRival(RivalsStore &rivals, DBRivalItem rival)
{
    auto removing = rivals.removeRival(rival.forAppId, rival.appId);
    co_await removing;
}

} // namespace quorvel
