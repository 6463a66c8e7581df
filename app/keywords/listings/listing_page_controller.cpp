/*
 * Keeps the listing shown for the workspace's open app and market in step with the local store,
 * and reads it from the app's store page when needed. A market change starts a load, which shows
 * the stored listing and starts a quiet read if that listing was never read. Saves come back
 * through the change subscription, which updates the shown value. Since the controller may be
 * disposed during any await, coroutines hold a weak pointer to a liveness flag and check it before
 * touching members again.
 */
#include "app/keywords/listings/listing_page_controller.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

ListingPageController::ListingPageController(std::shared_ptr<WorkspaceController> workspace,
                                             ListingPageServices services, QObject *parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
    , m_services(std::move(services))
{
    m_registry.add(&listing);
    m_registry.add(&fetching);
    m_registry.add(&variantForListing);
    m_registry.add(watchSharedValue(m_workspace->marketCode, this, [this](const QString &) { load(); }));
    // Without a change source of its own, the page listens to the store it saves to; with neither,
    // it does not subscribe at all.
    if (!m_services.changes.listings)
        m_services.changes.listings = m_services.listings;
    if (m_services.changes.listings)
        m_registry.add(
            m_services.changes.subscribe(this, [this](const StoreListing &saved) { applySavedListing(saved); }));
    load();
}

ListingPageController::~ListingPageController()
{
    dispose();
}

// May run twice, by an explicit call and again from the destructor; the second call returns at
// once. The liveness flag drops before the registry is disposed, so resumed coroutines already see
// the controller as gone.
void ListingPageController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    m_registry.dispose();
}

// Worked out from the set for the current market: after a switch from a market being read to one
// with another key the flag goes false, and switching back makes it true again while the read
// lasts.
bool ListingPageController::updateListingBusyFlag()
{
    const bool busy = keysBeingFetched.contains(listingKeyOfMarket(m_workspace->marketCode.value()));
    fetching.set(busy);
    return busy;
}

void ListingPageController::applySavedListing(const StoreListing &saved)
{
    const std::optional<TrackedApp> &app = m_workspace->openApp.value();
    if (m_disposed || !app || saved.appId != app->id)
        return;
    const QString market = m_workspace->marketCode.value();
    // Compared by key and not by market code, because a save under another market with the same
    // key changes this listing too; it is relabelled to the workspace's market below.
    if (listingKeyOfMarket(saved.marketCode) != listingKeyOfMarket(market))
        return;
    // An inactive workspace gets a fresh load once it is active, not this value, which may be
    // outdated by then. The callback can outlive the controller, hence the weak flag.
    if (!m_workspace->isWorkspaceActive()) {
        std::weak_ptr<bool> alive = m_alive;
        m_workspace->runWhenActive(QStringLiteral("listingPageLoad"), [this, alive] {
            if (alive.lock() && *alive.lock())
                load();
        });
        return;
    }
    listing.set(copyListingToMarket(saved, market));
}

QCoro::Task<void> ListingPageController::load()
{
    // Each load takes a new number. If load 2 starts while load 1 awaits the store, load 1
    // resumes, finds 2 instead of 1 and leaves without showing its outdated result or its error.
    const int generation = ++loadGeneration;
    const QString market = m_workspace->marketCode.value();
    const std::optional<TrackedApp> app = m_workspace->openApp.value();
    std::weak_ptr<bool> alive = m_alive;
    updateListingBusyFlag();
    if (!app || !m_services.listings) {
        listing.set(std::nullopt);
        co_return;
    }
    try {
        auto finding = m_services.listings->findListingForMarket(app->id, market);
        const std::optional<StoreListing> stored = co_await finding;
        if (!alive.lock() || !*alive.lock() || generation != loadGeneration)
            co_return;
        listing.set(listingOrEmpty(*app, stored, market));
        // A stored listing without a read time holds no texts taken from the store page yet, so it
        // is read as well. The read is quiet because the user did not ask for it.
        if (app->kind != EAppKind::idea && (!stored || !stored->readAt)) {
            auto reading = readListingFromStore(true);
            co_await reading;
        }
    } catch (const std::exception &error) {
        if (alive.lock() && *alive.lock() && generation == loadGeneration && m_services.notices)
            m_services.notices->showErrorNotice(failureText(error));
    }
}

QCoro::Task<void> ListingPageController::readListingFromStore(bool quiet)
{
    const std::optional<TrackedApp> app = m_workspace->openApp.value();
    if (!app || !m_services.listings)
        co_return;
    const QString market = m_workspace->marketCode.value();
    const QString key = listingKeyOfMarket(market);
    // One read per key at a time: a second call returns at once, and the running read keeps its
    // own quiet setting. No await stands between this test and the insert, so two calls cannot
    // both pass.
    if (keysBeingFetched.contains(key))
        co_return;
    keysBeingFetched.insert(key);
    updateListingBusyFlag();
    std::weak_ptr<bool> alive = m_alive;
    // Copied because the controller may be gone when the notice is due.
    NoticeService *notices = m_services.notices;
    // The key leaves the set however the read ends, before a failing notice goes on.
    const auto release = [this, alive, key] {
        if (!alive.lock() || !*alive.lock())
            return;
        keysBeingFetched.remove(key);
        m_savesDuringRead.erase(key);
        updateListingBusyFlag();
    };
    try {
        auto fetching = fetchStoreListing(*m_services.listings, m_services.listingSource, *app, market);
        std::optional<StoreListing> read = co_await fetching;
        // The store's texts were asked for before the saves made while they came: those
        // saves' fields go back over them, and the store's others stay.
        if (read && alive.lock() && *alive.lock()) {
            // The list is taken out of the map first, so a save added during the awaits below does
            // not change the vector being looped over.
            std::vector<PageSave> saves = std::exchange(m_savesDuringRead[key], {});
            for (PageSave &save : saves) {
                auto saving = saveChangedTexts(*m_services.listings, std::move(save.shown), std::move(save.typed),
                                               std::move(save.startedOver));
                co_await saving;
            }
            // The fetched value lacks the texts just put back, so the merged listing is read again
            // before it is shown.
            if (!saves.empty() && alive.lock() && *alive.lock()) {
                auto finding = m_services.listings->findListingForMarket(app->id, market);
                read = co_await finding;
            }
        }
        // Shown at once when the market still has this listing: the save's change event
        // does the same, but not while the workspace counts as hidden.
        if (read && alive.lock() && *alive.lock() && listingKeyOfMarket(m_workspace->marketCode.value()) == key &&
            m_workspace->openApp.value() && m_workspace->openApp.value()->id == app->id)
            listing.set(copyListingToMarket(*read, m_workspace->marketCode.value()));
        if (!read && !quiet && notices) {
            const EStore store = storeOfMarketCode(market);
            const QString text = texts::currentTranslations().listing().messages().noPage(
                {.store = storeDisplayName(store), .country = countryDisplayName(countryOfMarketCode(market))});
            try {
                notices->showErrorNotice(text);
            } catch (...) {
                // An exception that is not a std::exception would skip the release at the end and
                // leave the key marked as being read. A std::exception lands in the handler below,
                // and the second release then finds nothing to remove.
                release();
                throw;
            }
        }
    } catch (const std::exception &error) {
        if (!quiet && notices) {
            try {
                notices->showErrorNotice(failureText(error));
            } catch (...) {
                release();
                throw;
            }
        }
    }
    release();
}

// Does not set the shown listing itself; the change event of the save does that. Gives false when
// nothing is shown, there is no store or the save fails, and true after a save even if the
// controller has gone meanwhile.
QCoro::Task<bool> ListingPageController::saveEditedListing(TypedListingTexts typed,
                                                           std::optional<TypedListingTexts> startedOver)
{
    const std::optional<StoreListing> shown = listing.value();
    if (!shown || !m_services.listings)
        co_return false;
    std::weak_ptr<bool> alive = m_alive;
    NoticeService *notices = m_services.notices;
    const QString key = listingKeyOfMarket(shown->marketCode);
    // Kept whole until the save is done, since a running read may need to apply it again. Without
    // startedOver the texts of the shown listing take its place.
    PageSave save{*shown, std::move(typed), startedOver.value_or(textsOfListing(*shown))};
    try {
        auto saving = saveChangedTexts(*m_services.listings, save.shown, save.typed, save.startedOver);
        co_await saving;
    } catch (const std::exception &error) {
        if (notices)
            notices->showErrorNotice(failureText(error));
        co_return false;
    }
    if (alive.lock() && *alive.lock()) {
        // Recorded only after the save succeeded, so a failed one is never replayed over the
        // store's texts.
        if (keysBeingFetched.contains(key))
            m_savesDuringRead[key].push_back(std::move(save));
        variantForListing.set(std::nullopt);
    }
    if (notices)
        notices->showSuccessNotice(texts::currentTranslations().listing().messages().saved());
    co_return true;
}

} // namespace quorvel
