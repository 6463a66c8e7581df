#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/records/domain_records.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/listings/listing_page_model.h"
#include "app/keywords/listings/listing_page_rows.h"
#include "app/keywords/listings/listing_save.h"
#include "app/keywords/notices/keyword_store_ops.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class ListingsStore;
class NoticeService;
class WorkspaceController;

// What one listing page takes from the services.
struct ListingPageServices
{
    NoticeService *notices = nullptr;
    ListingsStore *listings = nullptr;
    ListingSourceOf listingSource;
    // The saves to follow; the listings store's own when not given.
    ListingChangeStream changes;
};

// The listing page of one open app: the listing shown for the workspace's market, the
// reads from the store under way, and the page's save. It reloads on a market change,
// follows saves of the same listing language, and reads a listing from the store once,
// quietly, when none was ever read. Made by the page and disposed with it.
class ListingPageController : public QObject
{
    Q_OBJECT
public:
    ListingPageController(std::shared_ptr<WorkspaceController> workspace, ListingPageServices services,
                          QObject *parent = nullptr);
    ~ListingPageController() override;

    // None for an idea.
    ReactiveValue<std::optional<StoreListing>> listing;
    // A read from the store runs for the listing key of the workspace's market.
    ReactiveValue<bool> fetching{false};
    // The draft variant shown in the editors until it is saved or dropped.
    ReactiveValue<std::optional<ShownListingVariant>> variantForListing;

    // Counted up by each load; an answer a newer load overtook is dropped.
    int loadGeneration = 0;
    QSet<QString> keysBeingFetched;

    WorkspaceController &workspace() const { return *m_workspace; }
    // Sets `fetching` to whether the workspace market's listing key is being read; gives it.
    bool updateListingBusyFlag();
    QCoro::Task<void> load();
    // Reads the open app's listing in the workspace's market from the store and saves it;
    // quiet: no notice of a failure or of no page.
    QCoro::Task<void> readListingFromStore(bool quiet = false);
    // Saves the texts typed differently from the listing's texts the editors started over
    // (the shown listing's when not given) over the listing as stored now, so that what was
    // saved elsewhere meanwhile stays; drops the shown variant, says "Saved" and gives true;
    // a failure is an error notice, changes nothing and gives false, as does a page without
    // a listing.
    QCoro::Task<bool> saveEditedListing(TypedListingTexts typed,
                                        std::optional<TypedListingTexts> startedOver = std::nullopt);

    bool isDisposed() const { return m_disposed; }
    void dispose();

private:
    // A save of the page: what it saved over, as typed, and the texts the editors started over.
    struct PageSave
    {
        StoreListing shown;
        TypedListingTexts typed;
        TypedListingTexts startedOver;
    };

    void applySavedListing(const StoreListing &saved);

    std::shared_ptr<WorkspaceController> m_workspace;
    ListingPageServices m_services;
    DisposablesRegistry m_registry;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_disposed = false;
    // By listing key, the saves made while a read of that listing from the store ran.
    std::map<QString, std::vector<PageSave>> m_savesDuringRead;
};

} // namespace quorvel
