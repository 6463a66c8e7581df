#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/notices/keyword_store_ops.h"
#include "app/sources/calls/answer_readers.h"

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class ListingsStore;

// The stored listing of an app for a market's listing language, carrying that market.
struct ReadSavedListingUseCase
{
    ListingsStore *listings = nullptr;
    QCoro::Task<std::optional<StoreListing>> operator()(QString appId, QString marketCode) const;
};

// Stores a listing as typed in (see saveStoreListing).
struct SaveStoreListingUseCase
{
    ListingsStore *listings = nullptr;
    QCoro::Task<void> operator()(StoreListing listing) const;
};

// The listings as they are saved, by anyone: the store's `listingSaved`.
struct ListingChangeStream
{
    ListingsStore *listings = nullptr;
    // Calls `onSaved` with each listing saved while `context` lives.
    QMetaObject::Connection subscribe(QObject *context, std::function<void(const StoreListing &)> onSaved) const;
};

// Asks one source for an app's listing in a market (see listingFromSource).
struct ListingFromSourceUseCase
{
    QCoro::Task<std::optional<ListingAnswer>> operator()(ResolvedSource source, QString storeId,
                                                         QString marketCode) const;
};

// Reads an app's listing from its store and saves it (see fetchStoreListing).
struct FetchStoreListingUseCase
{
    ListingsStore *listings = nullptr;
    ListingSourceOf listingSource;
    QCoro::Task<std::optional<StoreListing>> operator()(TrackedApp app, QString marketCode) const;
};

// The listing operations the listing page holds.
struct ListingBundle
{
    ReadSavedListingUseCase read;
    ListingChangeStream changes;
    SaveStoreListingUseCase save;
    FetchStoreListingUseCase fetch;
};

// Fills the listing checks' rows in the seeds: the joiner of a listing's texts; the
// listing page's read, change stream, save and fetch operations, their bundle, the read
// through one source and the page's controller, a factory over the app's workspace.
void addListingPageRows(ServiceSeeds &seeds);

} // namespace quorvel
