#pragma once
// The app's services over a fresh home whose settings route the App Store and Google
// Play to the python store module asking the fake store on loopback, with the
// workspace's rows and the listing page's, for the tests of the listing page.

#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace quorvel::test {

class ListingPageWorld
{
public:
    ListingPageWorld();
    ~ListingPageWorld();

    bool isReady() const { return bool(container); }
    // An app of the store (an idea without a store id) with the markets.
    TrackedApp addApp(const QString &id, const std::optional<QString> &storeId, EStore store, QStringList markets,
                      EAppKind kind = EAppKind::mine);
    // Tracks the phrases for the app in the market; the starred ones as favourites.
    void track(const QString &appId, const QString &market, const QStringList &phrases,
               const QStringList &starred = {});
    // Makes the app's workspace as the shell does and waits for its first load.
    std::shared_ptr<WorkspaceController> openWorkspace(const TrackedApp &app);
    // Makes the listing page's controller over the workspace.
    std::shared_ptr<ListingPageController> openPage(const std::shared_ptr<WorkspaceController> &workspace);
    // Waits until the page shows a listing and no load or read runs.
    bool settle(ListingPageController &page);
    ListingsStore &listings() const;
    QStringList listingRequests() const;
    nlohmann::json rows(const QString &sql) const;
    void refuseWrites();
    // Every write of a listing row fails, as a failing disk would have it.
    void failListingWrites();
    std::vector<Notice> noticesOf(NoticeKind kind) const;

    ScopedHome home;
    FakeStore store;
    std::shared_ptr<ServiceContainer> container;
    std::vector<Notice> notices;
};

} // namespace quorvel::test
