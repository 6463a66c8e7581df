#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/keywords/apps/found_card_reading.h"
#include "app/keywords/notices/keyword_store_ops.h"

#include <QCoroTask>

#include <optional>

namespace quorvel {

// What adding a found app gave: the tracked app, why its card could not be read (none
// when it was read or no source is routed), and whether the app was tracked already
// (then nothing was written).
struct AddedApp
{
    TrackedApp app;
    std::optional<QString> note;
    bool trackedBefore = false;
};

// The services adding an app works over; all live as long as the app's services.
struct AppAddingServices
{
    LocalDatabase &database;
    AppsRepository &apps;
    ListingsStore &listings;
    FoundCardSources cards;
    ListingSourceOf listingSource;
};

// Tracks an app found in the market's store: an app of that store and store id already
// tracked is given back as it is (nothing written, no listing read). Otherwise the card
// is completed from the cards source, the app stored with the chosen market first and
// the starter markets of its store after it, the chosen market's listing read (its
// failure ignored), and the other missing listings read on after this returns. An add
// that lost a race to another add of the same app gives the app the other one stored.
// Throws ArgumentError for a card without a store id and OperationError for an unknown
// market; the file's failures reach the caller.
QCoro::Task<AddedApp> addTrackedApp(AppAddingServices services, AppCard card, QString marketCode,
                                    EAppKind kind = EAppKind::mine);

class AddTrackedAppUseCase
{
public:
    explicit AddTrackedAppUseCase(AppAddingServices services) : m_services(std::move(services)) {}
    QCoro::Task<AddedApp> operator()(AppCard card, QString marketCode, EAppKind kind = EAppKind::mine) const;

private:
    AppAddingServices m_services;
};

} // namespace quorvel
