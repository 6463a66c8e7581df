/*
 * Runs the listing operations over the listings store and the sources, and puts their factories
 * into the service seeds. The use cases forward to a store method or a free function and await the
 * result. addListingPageRows only stores functions; services are looked up later, when a
 * registered factory runs. The controller's factory makes a bundle, and the bundle's factory makes
 * the read, change stream, save and fetch operations, so their rows must be registered before a
 * page is made.
 */
#include "app/keywords/listings/listing_page_rows.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/keywords/listings/listing_save.h"
#include "app/keywords/matching/listing_text_join.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"

namespace quorvel {

namespace {

// Indexes into the seeds' areaRows. Two rows must not share a number, or the later assignment
// would replace the earlier function.
enum Row {
    listingTextJoinerRow = 3,
    listingFromSourceRow = 128,
    readSavedListingRow = 159,
    listingChangesRow = 161,
    saveListingRow = 162,
    fetchListingRow = 163,
    listingBundleRow = 171,
    listingPageRow = 282,
};

using Container = ServiceContainer;

// The listing source of a market as the settings in force route it.
ListingSourceOf routedListingSource(Container &c)
{
    // The returned function keeps a plain pointer to the container and is copied into the fetch
    // operation and the page's services, so the container must outlive those copies. Settings and
    // modules are looked up again on each call, not fixed when the function is made.
    Container *container = &c;
    return [container](const QString &marketCode) {
        return SourceForMarket(container->resolve<SettingsStore>(), container->resolve<ModuleManager>())
            .resolve(marketCode, DataKind::listing);
    };
}

} // namespace

QCoro::Task<std::optional<StoreListing>> ReadSavedListingUseCase::operator()(QString appId, QString marketCode) const
{
    // The use case does not own the store, which must be set and must live until the awaited read
    // ends.
    auto finding = listings->findListingForMarket(std::move(appId), std::move(marketCode));
    co_return co_await finding;
}

QMetaObject::Connection ListingChangeStream::subscribe(QObject *context,
                                                       std::function<void(const StoreListing &)> onSaved) const
{
    // With `context` as the receiver, Qt drops the connection when that object is destroyed.
    // Nothing is filtered here, so `onSaved` must itself pass over listings of other apps or
    // languages.
    return QObject::connect(listings, &ListingsStore::listingSaved, context, std::move(onSaved));
}

QCoro::Task<std::optional<ListingAnswer>> ListingFromSourceUseCase::operator()(ResolvedSource source, QString storeId,
                                                                               QString marketCode) const
{
    // No store is involved: the answer goes back to the caller, who decides whether to keep it.
    auto asking = listingFromSource(std::move(source), std::move(storeId), std::move(marketCode));
    co_return co_await asking;
}

QCoro::Task<void> SaveStoreListingUseCase::operator()(StoreListing listing) const
{
    // saveStoreListing holds the store by reference and uses it again after its first await, so
    // the store must outlive the whole task.
    auto saving = saveStoreListing(*listings, std::move(listing));
    co_await saving;
}

QCoro::Task<std::optional<StoreListing>> FetchStoreListingUseCase::operator()(TrackedApp app, QString marketCode) const
{
    auto fetching = fetchStoreListing(*listings, listingSource, std::move(app), std::move(marketCode));
    co_return co_await fetching;
}

void addListingPageRows(ServiceSeeds &seeds)
{
    // The outer function registers when the row is run; the inner one builds an object when one is
    // asked for, using the container passed to it then.
    seeds.areaRows[listingTextJoinerRow] = [](Container &c) {
        c.registerFactory<ListingTextJoiner>([](Container &) { return std::make_shared<ListingTextJoiner>(); });
    };
    seeds.areaRows[readSavedListingRow] = [](Container &c) {
        c.registerFactory<ReadSavedListingUseCase>([](Container &c) {
            return std::make_shared<ReadSavedListingUseCase>(ReadSavedListingUseCase{&c.resolve<ListingsStore>()});
        });
    };
    seeds.areaRows[listingChangesRow] = [](Container &c) {
        c.registerFactory<ListingChangeStream>([](Container &c) {
            return std::make_shared<ListingChangeStream>(ListingChangeStream{&c.resolve<ListingsStore>()});
        });
    };
    seeds.areaRows[listingFromSourceRow] = [](Container &c) {
        c.registerFactory<ListingFromSourceUseCase>(
            [](Container &) { return std::make_shared<ListingFromSourceUseCase>(); });
    };
    seeds.areaRows[saveListingRow] = [](Container &c) {
        c.registerFactory<SaveStoreListingUseCase>([](Container &c) {
            return std::make_shared<SaveStoreListingUseCase>(SaveStoreListingUseCase{&c.resolve<ListingsStore>()});
        });
    };
    seeds.areaRows[fetchListingRow] = [](Container &c) {
        c.registerFactory<FetchStoreListingUseCase>([](Container &c) {
            return std::make_shared<FetchStoreListingUseCase>(
                FetchStoreListingUseCase{&c.resolve<ListingsStore>(), routedListingSource(c)});
        });
    };
    seeds.areaRows[listingBundleRow] = [](Container &c) {
        c.registerFactory<ListingBundle>([](Container &c) {
            // The operations are copied out of their shared pointers, so the bundle does not
            // depend on those objects. The initializers follow the field order of ListingBundle:
            // read, changes, save, fetch.
            return std::make_shared<ListingBundle>(
                ListingBundle{*c.make<ReadSavedListingUseCase>(), *c.make<ListingChangeStream>(),
                              *c.make<SaveStoreListingUseCase>(), *c.make<FetchStoreListingUseCase>()});
        });
    };
    seeds.areaRows[listingPageRow] = [](Container &c) {
        c.registerParameterFactory<ListingPageController, std::shared_ptr<WorkspaceController>>(
            [](Container &c, std::shared_ptr<WorkspaceController> &workspace) {
                const std::shared_ptr<ListingBundle> bundle = c.make<ListingBundle>();
                ListingPageServices services;
                services.notices = c.find<NoticeService>();
                // Store, change stream and source are all taken from the one bundle, so the page
                // follows saves of the same store it writes to. The bundle can go afterwards, as
                // the services hold their own copies.
                services.listings = bundle->save.listings;
                services.changes = bundle->changes;
                services.listingSource = bundle->fetch.listingSource;
                // No QObject parent is given, which leaves the shared pointer as the controller's
                // owner; a parent would delete it a second time.
                return std::make_shared<ListingPageController>(workspace, std::move(services));
            });
    };
}

} // namespace quorvel
