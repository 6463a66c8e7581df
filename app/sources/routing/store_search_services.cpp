/*
 * Fills the find-an-app form's table of callbacks, so the form can read links and ids and call
 * stores without knowing about modules or routes. The link and id readers work on the text alone,
 * while the card and search calls first resolve a source for the market and then hand it to the
 * source call. The form's cancel token is turned into the stop signal that those calls understand.
 */
#include "app/sources/routing/store_search_services.h"

#include "app/sources/markets/market_tables.h"
#include "app/sources/markets/store_links.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_use_cases.h"

namespace quorvel {

namespace {

// A bare id wins over a link; text that is neither gives nothing.
std::optional<QString> appStoreIdOf(const QString &text)
{
    const QString plain = text.trimmed();
    if (isAppStoreId(plain))
        return plain;
    return appStoreIdFromLink(plain);
}

std::optional<QString> packageIdOf(EStore store, const QString &text)
{
    if (store == EStore::appStore)
        return std::nullopt; // App Store apps go by number
    const QString plain = text.trimmed();
    // The App Store has already left above, so whatever is not RuStore here is read as Google
    // Play.
    const std::optional<QString> fromLink =
        store == EStore::ruStore ? ruStoreIdFromLink(plain) : googlePlayIdFromLink(plain);
    if (fromLink)
        return fromLink;
    if (isPackageId(plain))
        return plain;
    return std::nullopt;
}

// The store's market of the present country, else its "us", else its first.
QString marketOfStoreFor(EStore store, const QString &currentMarket)
{
    // An unknown code skips the country step. Going from gp-us to the App Store, for example,
    // looks up the country of gp-us among the App Store's markets.
    const std::optional<Market> current = marketByCode(currentMarket);
    if (current) {
        if (auto same = marketCodeFor(store, current->country))
            return same->code;
    }
    if (auto us = marketCodeFor(store, QStringLiteral("us")))
        return us->code;
    const std::vector<Market> markets = marketsOfStore(store);
    // A store without markets leaves the caller's code as it was.
    return markets.empty() ? currentMarket : markets.front().code;
}

// The module call's stop, fired when the form cancels its search.
StopSignalPtr stopSignalOf(const StoreSearchServices::Stop &token)
{
    if (!token)
        return nullptr;
    StopSignalPtr signal = StopSignal::create();
    // The listener holds the signal weakly, so it does not prolong its life, and a cancel that
    // comes after the call has let go of it does nothing.
    std::weak_ptr<StopSignal> weak = signal;
    listenWithRemover(token, [weak] {
        if (auto live = weak.lock())
            live->fire();
    });
    return signal;
}

} // namespace

StoreSearchServices storeSearchServices(const SettingsStore &settings, const ModuleManager &modules)
{
    // The callbacks are copied out with the returned table, so they capture pointers; the settings
    // store and the module manager must outlive every copy.
    const SettingsStore *store = &settings;
    const ModuleManager *manager = &modules;
    StoreSearchServices services;
    services.storeOfLink = [](const QString &text) { return storeOfLink(text); };
    services.isLink = [](const QString &text) { return isLinkText(text); };
    services.storeOfMarket = [](const QString &code) { return storeOfMarketCode(code); };
    services.storeSwitchedOn = [store](EStore which) { return isStoreConnected(store->current().sourceRoles, which); };
    services.marketOfStore = &marketOfStoreFor;
    services.appStoreId = &appStoreIdOf;
    services.appStoreCountryMarket = [](const QString &text) -> std::optional<QString> {
        // Two steps can come up empty: the link may name no country, or the App Store may have no
        // market for the country it names.
        const auto country = appStoreCountryFromLink(text.trimmed());
        if (!country)
            return std::nullopt;
        const auto market = marketCodeFor(EStore::appStore, *country);
        return market ? std::optional<QString>(market->code) : std::nullopt;
    };
    services.packageId = &packageIdOf;
    services.readCardsByIds = [store, manager](QStringList ids, QString marketCode, StoreSearchServices::Stop stop) {
        // Resolving has to come before the return, which moves marketCode away. It happens at each
        // call, so a route changed while the form is open is used by the next read.
        ResolvedSource source = SourceForMarket(*store, *manager).resolve(marketCode, DataKind::cards);
        return cardsByIdFromSource(std::move(source), std::move(ids), std::move(marketCode), stopSignalOf(stop));
    };
    services.searchApps = [store, manager](QString text, QString marketCode, int limit,
                                           StoreSearchServices::Stop stop) {
        ResolvedSource source = SourceForMarket(*store, *manager).resolve(marketCode, DataKind::findApps);
        return findAppsFromSource(std::move(source), std::move(text), std::move(marketCode), limit, stopSignalOf(stop));
    };
    return services;
}

} // namespace quorvel
