#include "app/core/db/find_app_form.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QPointer>

namespace quorvel {

namespace {

// The app id a store's link names, read by that store's own reader.
std::optional<QString> idOfStoreLink(const StoreSearchServices &services, EStore store, const QString &text)
{
    if (store == EStore::appStore)
        return services.appStoreId(text);
    return services.packageId(store, text);
}

QCoro::Task<std::vector<AppCard>> cardsOfIds(const StoreSearchServices &services, QString id, QString marketCode,
                                             StoreSearchServices::Stop stop)
{
    QStringList ids;
    ids.append(std::move(id));
    auto reading = services.readCardsByIds(std::move(ids), std::move(marketCode), std::move(stop));
    const auto cards = co_await reading;
    co_return std::vector<AppCard>(cards.cbegin(), cards.cend());
}

} // namespace

QCoro::Task<std::vector<AppCard>> findStoreApps(const StoreSearchServices &services, QString text, QString marketCode,
                                                int limit, StoreSearchServices::Stop stop)
{
    const EStore store = services.storeOfMarket(marketCode);
    const auto linkStore = services.storeOfLink(text);
    const auto &texts = texts::currentTranslations();
    // A link is read only for the app it names, and only through the routed module:
    // nothing is sent for a link that names no store or no app.
    if (linkStore) {
        if (!idOfStoreLink(services, *linkStore, text))
            throw UnsearchableText(texts.apps().linkWithoutId({.store = storeDisplayName(*linkStore)}).toStdString());
    } else if (services.isLink && services.isLink(text)) {
        throw UnsearchableText(texts.apps().linkOfNoStore().toStdString());
    }
    if (store == EStore::appStore) {
        if (const auto id = services.appStoreId(text)) {
            const QString market = services.appStoreCountryMarket(text).value_or(marketCode);
            co_return co_await cardsOfIds(services, *id, market, stop);
        }
    } else if (const auto package = services.packageId(store, text)) {
        auto cards = co_await cardsOfIds(services, *package, marketCode, stop);
        if (!cards.empty() || linkStore)
            co_return cards;
    }
    auto searching = services.searchApps(text, marketCode, limit, stop);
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

void FindAppForm::clearResults()
{
    foundApps.set({});
    searched.set(false);
    error.set(std::nullopt);
    otherStore.set(std::nullopt);
}

void FindAppForm::switchFormStore(EStore store)
{
    if (store == formStore())
        return;
    market.set(m_services.marketOfStore(store, market.value()));
    clearResults();
}

void FindAppForm::resetFormMarket(QString marketCode)
{
    stopSearch();
    market.set(std::move(marketCode));
    clearResults();
}

void FindAppForm::stopSearch()
{
    ++m_requests;
    if (m_stop)
        std::exchange(m_stop, nullptr)->cancel();
    busy.set(false);
}

QCoro::Task<void> FindAppForm::searchStoreApps(QString text, bool storeSwitchAllowed)
{
    // A new search overtakes the one running: its module call ends, its answer is dropped.
    if (m_stop)
        std::exchange(m_stop, nullptr)->cancel();
    const int request = ++m_requests;
    const auto linkStore = m_services.storeOfLink(text);
    if (linkStore && *linkStore != formStore()) {
        if (!storeSwitchAllowed) {
            clearResults();
            busy.set(false);
            error.set(texts::currentTranslations().agent().linkOfOtherStore({.store = storeDisplayName(*linkStore)}));
            co_return;
        }
        if (!m_services.storeSwitchedOn(*linkStore)) {
            clearResults();
            busy.set(false);
            otherStore.set(linkStore);
            co_return;
        }
        switchFormStore(*linkStore);
    }
    // A form free to move takes the country an App Store link names: the card is read
    // there, and the app picked is filed under that market.
    if (storeSwitchAllowed && linkStore == EStore::appStore) {
        const std::optional<QString> linkMarket = m_services.appStoreCountryMarket(text);
        if (linkMarket && *linkMarket != market.value()) {
            market.set(*linkMarket);
            clearResults();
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
    auto stop = std::make_shared<CancelToken>();
    m_stop = stop;
    // The form may be gone when the answer comes (the dialog closed): only a guard is read then.
    QPointer<FindAppForm> alive(this);
    std::optional<std::vector<AppCard>> cards;
    std::optional<QString> failure;
    try {
        auto finding = findStoreApps(m_services, text, market.value(), 10, stop);
        cards = co_await finding;
    } catch (const std::exception &caught) {
        failure = QString::fromUtf8(caught.what());
    }
    if (!alive || stop->isCancelled() || request != m_requests)
        co_return;
    m_stop = nullptr;
    if (cards) {
        foundApps.set(std::move(*cards));
        searched.set(true);
    } else {
        foundApps.set({});
        searched.set(false);
        error.set(failure);
    }
    busy.set(false);
}

} // namespace quorvel
