#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/reactive_value.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>
#include <optional>

namespace quorvel {

// What the find-an-app search needs of the stores and their sources.
struct StoreSearchServices
{
    // The store a link points at, if any.
    std::function<std::optional<EStore>(const QString &text)> storeOfLink;
    // Whether a text reads as a link at all; unset: never.
    std::function<bool(const QString &text)> isLink;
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
    // Reads cards by store ids through the market's cards source; a cancelled `stop`
    // ends the module's call.
    using Stop = std::shared_ptr<CancelToken>;
    std::function<QCoro::Task<QHash<QString, AppCard>>(QStringList ids, QString marketCode, Stop stop)> readCardsByIds;
    // Text search through the market's source for finding apps.
    std::function<QCoro::Task<std::vector<AppCard>>(QString text, QString marketCode, int limit, Stop stop)> searchApps;
};

// A text the form refuses to send to the store, with the reason shown to the user.
class UnsearchableText : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A text search, or a direct card read when the text is a store id or link. A link
// that leads to no store, or a store link that names no app, is refused with
// UnsearchableText before any request.
QCoro::Task<std::vector<AppCard>> findStoreApps(const StoreSearchServices &services, QString text, QString marketCode,
                                                int limit = 10, StoreSearchServices::Stop stop = nullptr);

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

    // Searches the form's store. With the switch allowed, a link of another switched-on
    // store moves the form there and one of a switched-off store sets `otherStore`, and
    // an App Store link that names a country moves the form to that country's market;
    // without it, a link of another store is refused with a message and nothing is sent.
    QCoro::Task<void> searchStoreApps(QString text, bool storeSwitchAllowed);
    // Ends the running search's module call; its answer is dropped.
    void stopSearch();
    void switchFormStore(EStore store);
    // Sets the market and clears the found apps, flags and notices.
    void resetFormMarket(QString marketCode);
    EStore formStore() const;
    const StoreSearchServices &services() const { return m_services; }
    // Counts the searches: only the newest one's answer changes the form.
    int requestNumber() const { return m_requests; }

private:
    void clearResults();

    StoreSearchServices m_services;
    int m_requests = 0;
    StoreSearchServices::Stop m_stop;
};

} // namespace quorvel
