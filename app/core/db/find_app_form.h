#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/reactive_value.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

// What the find-an-app search needs of the stores and their sources.
struct StoreSearchServices
{
    // The store a link points at, if any.
    std::function<std::optional<EStore>(const QString &text)> storeOfLink;
    std::function<EStore(const QString &marketCode)> storeOfMarket;
    // Whether the settings switch the store on.
    std::function<bool(EStore store)> storeSwitchedOn;
    // The market of another store for the form's present country.
    std::function<QString(EStore store, const QString &currentMarket)> marketOfStore;
    // The App Store id of a text (an id or a link), and the country a link names.
    std::function<std::optional<QString>(const QString &text)> appStoreId;
    std::function<std::optional<QString>(const QString &text)> appStoreCountryMarket;
    // The package of a Google Play or RuStore text (a package name or a link).
    std::function<std::optional<QString>(EStore store, const QString &text)> packageId;
    // Reads cards by store ids through the market's cards source.
    std::function<QCoro::Task<QHash<QString, AppCard>>(QStringList ids, QString marketCode)> readCardsByIds;
    // Text search through the market's source for finding apps.
    std::function<QCoro::Task<std::vector<AppCard>>(QString text, QString marketCode, int limit)> searchApps;
};

// A text search, or a direct card read when the text is a store id or link.
QCoro::Task<std::vector<AppCard>> findStoreApps(const StoreSearchServices &services, QString text, QString marketCode,
                                                int limit = 10);

// The state of the find-an-app form; only the newest search changes it.
class FindAppForm : public QObject
{
    Q_OBJECT
public:
    FindAppForm(StoreSearchServices services, QString marketCode, QObject *parent = nullptr);

    ReactiveValue<QString> market;
    ReactiveValue<std::vector<AppCard>> foundApps;
    ReactiveValue<bool> busy;
    ReactiveValue<bool> searched;
    ReactiveValue<std::optional<QString>> error;
    ReactiveValue<std::optional<EStore>> otherStore;

    QCoro::Task<void> searchStoreApps(QString text, bool storeSwitchAllowed);
    void switchFormStore(EStore store);
    EStore formStore() const;

private:
    StoreSearchServices m_services;
    int m_requests = 0;
};

} // namespace quorvel
