/*
 * Changes the markets of a tracked app: the list is checked and stored first, then the read of
 * missing listings starts on its own, and its failure reaches only the callback.
 */
#include "app/keywords/apps/app_markets_change.h"

#include "app/core/util/enum_names.h"

namespace quorvel {

namespace {

// Nobody awaits this task, so exceptions have to be caught here to be reported at all. The
// arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> readListingsLater(AppMarketsWrites writes, TrackedApp app)
{
    try {
        auto fetching = writes.fetchMissingListings(std::move(app));
        co_await fetching;
    } catch (const std::exception &error) {
        if (writes.onListingsFailure)
            writes.onListingsFailure(QString::fromUtf8(error.what()));
    }
}

} // namespace

QCoro::Task<TrackedApp> setAppMarkets(AppMarketsWrites writes, TrackedApp app, QStringList markets)
{
    markets.removeDuplicates();
    if (markets.isEmpty())
        throw ArgumentError("An app keeps at least one market.");
    app.markets = std::move(markets);
    auto updating = writes.updateApp(app);
    co_await updating;
    // Not awaited: the listings come in while the user goes on.
    if (writes.fetchMissingListings)
        readListingsLater(writes, app);
    co_return app;
}

QCoro::Task<TrackedApp> SetAppMarketsUseCase::operator()(TrackedApp app, QStringList markets,
                                                         std::function<void(const QString &)> onListingsFailure) const
{
    AppMarketsWrites writes;
    // The lambda holds the repository's address, not this use case, so the repository must outlive
    // the task.
    AppsRepository *apps = &m_apps;
    writes.updateApp = [apps](TrackedApp changed) { return apps->updateApp(std::move(changed)); };
    // The copied shared pointer keeps the fetcher alive for as long as the background read runs.
    if (m_fetchMissingListings)
        writes.fetchMissingListings = [fetch = m_fetchMissingListings](TrackedApp changed) {
            return (*fetch)(std::move(changed));
        };
    writes.onListingsFailure = std::move(onListingsFailure);
    return setAppMarkets(std::move(writes), std::move(app), std::move(markets));
}

} // namespace quorvel
