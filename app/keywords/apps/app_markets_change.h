#pragma once

#include "app/core/db/apps_repository.h"
#include "app/keywords/apps/stored_listings.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace quorvel {

// What a change of an app's markets writes through: the app's row, and then the read of
// the listings the app lacks in its new markets (none: nothing is read).
struct AppMarketsWrites
{
    std::function<QCoro::Task<void>(TrackedApp)> updateApp;
    std::function<QCoro::Task<void>(TrackedApp)> fetchMissingListings;
    // Told the failure of the listings' read, which runs on after the change returned.
    std::function<void(const QString &message)> onListingsFailure;
};

// Stores the app with the markets given (the first is its main one; a repeat keeps its
// first place); the idea reports of markets it no longer has go with them. The missing
// listings are then read without waiting. Gives the app as written. An empty list is an
// ArgumentError and writes nothing; a failed write passes on.
QCoro::Task<TrackedApp> setAppMarkets(AppMarketsWrites writes, TrackedApp app, QStringList markets);

class SetAppMarketsUseCase
{
public:
    SetAppMarketsUseCase(AppsRepository &apps, std::shared_ptr<FetchMissingListingsUseCase> fetchMissingListings)
        : m_apps(apps)
        , m_fetchMissingListings(std::move(fetchMissingListings))
    {}
    QCoro::Task<TrackedApp> operator()(TrackedApp app, QStringList markets,
                                       std::function<void(const QString &message)> onListingsFailure = {}) const;

private:
    AppsRepository &m_apps;
    std::shared_ptr<FetchMissingListingsUseCase> m_fetchMissingListings;
};

} // namespace quorvel
