#include "app/core/db/find_app_form.h"

namespace quorvel {

QCoro::Task<std::vector<AppCard>> findStoreApps(const StoreSearchServices &services, QString text, QString marketCode,
                                                int limit)
{
    const EStore store = services.storeOfMarket(marketCode);
    const auto linkStore = services.storeOfLink(text);
    if (store == EStore::appStore) {
        if (const auto id = services.appStoreId(text)) {
            const QString market = services.appStoreCountryMarket(text).value_or(marketCode);
            auto reading = services.readCardsByIds({*id}, market);
            const auto cards = co_await reading;
            co_return std::vector<AppCard>(cards.cbegin(), cards.cend());
        }
    } else if (const auto package = services.packageId(store, text)) {
        auto reading = services.readCardsByIds({*package}, marketCode);
        const auto cards = co_await reading;
        if (!cards.isEmpty())
            co_return std::vector<AppCard>(cards.cbegin(), cards.cend());
        if (linkStore)
            co_return {};
    }
    auto searching = services.searchApps(text, marketCode, limit);
    co_return co_await searching;
}

FindAppForm::FindAppForm(StoreSearchServices services, QString marketCode, QObject *parent)
    : QObject(parent)
    , market(std::move(marketCode))
    , busy(false)
    , searched(false)
    , m_services(std::move(services))
{}

EStore FindAppForm::formStore() const
{
    return m_services.storeOfMarket(market.value());
}

void FindAppForm::switchFormStore(EStore store)
{
    if (store == formStore())
        return;
    market.set(m_services.marketOfStore(store, market.value()));
    foundApps.set({});
    searched.set(false);
    error.set(std::nullopt);
    otherStore.set(std::nullopt);
}

QCoro::Task<void> FindAppForm::searchStoreApps(QString text, bool storeSwitchAllowed)
{
    const int request = ++m_requests;
    if (storeSwitchAllowed) {
        const auto linkStore = m_services.storeOfLink(text);
        if (linkStore && *linkStore != formStore()) {
            if (!m_services.storeSwitchedOn(*linkStore)) {
                foundApps.set({});
                searched.set(false);
                error.set(std::nullopt);
                busy.set(false);
                otherStore.set(linkStore);
                co_return;
            }
            switchFormStore(*linkStore);
        }
    }
    error.set(std::nullopt);
    otherStore.set(std::nullopt);
    if (text.trimmed().isEmpty()) {
        foundApps.set({});
        searched.set(false);
        busy.set(false);
        co_return;
    }
    busy.set(true);
    try {
        auto finding = findStoreApps(m_services, text, market.value());
        auto cards = co_await finding;
        if (request == m_requests) {
            foundApps.set(std::move(cards));
            searched.set(true);
        }
    } catch (const std::exception &failure) {
        if (request == m_requests) {
            foundApps.set({});
            searched.set(false);
            error.set(QString::fromUtf8(failure.what()));
        }
    }
    if (request == m_requests)
        busy.set(false);
}

} // namespace quorvel
