#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/notices/keyword_store_ops.h"

#include <QString>

#include <qcoro/qcorotask.h>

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

// Reads an app's listing from its store and saves it (see fetchStoreListing).
struct FetchStoreListingUseCase
{
    ListingsStore *listings = nullptr;
    ListingSourceOf listingSource;
    QCoro::Task<std::optional<StoreListing>> operator()(TrackedApp app, QString marketCode) const;
};

// The listing operations the listing page holds; the store's `listingSaved` is their
// change stream.
struct ListingBundle
{
    ReadSavedListingUseCase read;
    SaveStoreListingUseCase save;
    FetchStoreListingUseCase fetch;
};

// Fills the listing page's rows in the seeds: its read, save and fetch operations, their
// bundle and the page's controller, a factory over the app's workspace.
void addListingPageRows(ServiceSeeds &seeds);

} // namespace quorvel
