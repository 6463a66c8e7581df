#include "app/keywords/apps/tracked_app_adding.h"

#include "app/core/records/app_tree.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/apps/app_lookup.h"
#include "app/keywords/apps/stored_listings.h"
#include "app/sources/markets/market_tables.h"

#include <QCoroSignal>
#include <QPointer>

#include <sqlite3.h>

namespace quorvel {

namespace {

TrackedApp newAppOfCard(const AppCard &found, const AppCard &enriched, const QString &marketCode, EStore store,
                        EAppKind kind, const QStringList &starterMarkets, const std::vector<TrackedApp> &apps)
{
    TrackedApp app;
    app.id = newUniqueId();
    app.storeId = found.id;
    app.store = store;
    app = withCardFacts(std::move(app), enriched, marketCode);
    app.kind = kind;
    app.markets = starterMarketsFor(marketCode, starterMarkets);
    app.since = appClock().now();
    app.order = nextAppOrder(apps, kind);
    return app;
}

bool isConstraintRefusal(const DatabaseError &error)
{
    return (error.code() & 0xff) == SQLITE_CONSTRAINT;
}

// The rest of the app's listings, read on after the add returned; it stops when the
// listings store went away meanwhile (the services were disposed).
QCoro::Task<void> readListingsLater(QPointer<ListingsStore> listings, ListingSourceOf listingSource, TrackedApp app)
{
    if (!listings)
        co_return;
    try {
        auto fetching = fetchMissingListings(*listings, std::move(listingSource), std::move(app));
        co_await fetching;
    } catch (...) {
        // A later open of the app's listing page reads what is still missing.
    }
}

} // namespace

QCoro::Task<AddedApp> addTrackedApp(AppAddingServices services, AppCard card, QString marketCode, EAppKind kind)
{
    const QString storeId = card.id.trimmed();
    if (storeId.isEmpty())
        throw OperationError(EActionFailure::invalid, QStringLiteral("A found app needs its store id."));
    card.id = storeId;
    const QString market = marketOrFail(marketCode).code;
    const EStore store = storeOfMarketCode(market);

    auto looking = findAppByStoreId(services.database, services.apps, store, storeId);
    if (std::optional<TrackedApp> tracked = co_await looking)
        co_return AddedApp{std::move(*tracked), std::nullopt, true};

    auto enriching = enrichFoundCardOrNote(services.cards, card, market);
    const EnrichedCard enriched = co_await enriching;

    auto loading = services.apps.loadAllApps();
    const std::vector<TrackedApp> apps = co_await loading;
    const TrackedApp app =
        newAppOfCard(card, enriched.card, market, store, kind, services.cards.settings.current().starterMarkets, apps);

    // Another add of the same app may have stored it while this one read the card: the
    // table's unique store and store id refuse this row, and the stored app is the answer.
    // A trigger's refusal is a constraint failure too: with no such app stored it passes on.
    std::exception_ptr refusal;
    try {
        auto adding = services.apps.addApp(app);
        co_await adding;
    } catch (const DatabaseError &error) {
        if (!isConstraintRefusal(error))
            throw;
        refusal = std::current_exception();
    }
    if (refusal) {
        auto relooking = findAppByStoreId(services.database, services.apps, store, storeId);
        std::optional<TrackedApp> stored = co_await relooking;
        if (!stored)
            std::rethrow_exception(refusal);
        co_return AddedApp{std::move(*stored), std::nullopt, true};
    }

    try {
        auto fetching = fetchStoreListing(services.listings, services.listingSource, app, market);
        co_await fetching;
    } catch (...) {
        // The listing page reads it again when it is opened.
    }
    QCoro::connect(readListingsLater(&services.listings, services.listingSource, app), &services.listings, [] {});
    co_return AddedApp{app, enriched.note, false};
}

QCoro::Task<AddedApp> AddTrackedAppUseCase::operator()(AppCard card, QString marketCode, EAppKind kind) const
{
    return addTrackedApp(m_services, std::move(card), std::move(marketCode), kind);
}

} // namespace quorvel
