/*
 * Answers questions about routed sources by combining the settings in force with the modules
 * loaded at the moment of the call. The classes hold only references to the settings store and the
 * module manager and cache nothing, so a changed route or module counts from the next call, and
 * both objects must outlive them. The route lookups themselves are done by the functions of
 * source_routing.h.
 */
#include "app/sources/routing/source_use_cases.h"

#include "app/core/util/clock.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/routing/operation_calls.h"

namespace quorvel {

const AppSettings &settingsOfStore(const SettingsStore &store)
{
    return store.current();
}

QString serviceTodayKey(const SettingsStore &store)
{
    return dayKey(settingsOfStore(store), appClock().now());
}

SourceForMarket::SourceForMarket(const SettingsStore &settings, const ModuleManager &modules)
    : m_settings(settings)
    , m_modules(modules)
{}

ResolvedSource SourceForMarket::resolve(const QString &marketCode, DataKind kind) const
{
    return resolveDataSource(m_modules, settingsOfStore(m_settings).sourceRoles, marketCode, kind);
}

SourceOfKindTest::SourceOfKindTest(const SettingsStore &settings, const ModuleManager &modules)
    : m_settings(settings)
    , m_modules(modules)
{}

bool SourceOfKindTest::hasSource(const QString &marketCode, DataKind kind) const
{
    return routedSourceIdFor(settingsOfStore(m_settings).sourceRoles, marketCode, kind, modulesById(m_modules))
        .has_value();
}

CardsThroughSource::CardsThroughSource(const SettingsStore &settings, const ModuleManager &modules)
    : m_settings(settings)
    , m_modules(modules)
{}

// The parameters are taken by value because a coroutine keeps its own copies while it is
// suspended; references could dangle by then.
QCoro::Task<QHash<QString, AppCard>> cardsByIdFromSource(ResolvedSource source, QStringList ids, QString marketCode,
                                                         StopSignalPtr stop)
{
    const CardsAnswer answer = co_await cardsFromSource(std::move(source), std::move(ids), marketCode, std::move(stop));
    QHash<QString, AppCard> cards;
    // Only the card of each entry is kept. An id that the answer lacks is absent from the hash, so
    // callers must look it up and not assume it.
    for (const auto &[id, details] : answer.cards)
        cards.insert(id, details.card);
    co_return cards;
}

QCoro::Task<QHash<QString, AppCard>> CardsThroughSource::readCardsByIds(QStringList ids, QString marketCode) const
{
    // Resolved now: the call may outlive this use case.
    ResolvedSource source =
        resolveDataSource(m_modules, settingsOfStore(m_settings).sourceRoles, marketCode, DataKind::cards);
    // With no stop signal passed, the read runs until it answers or fails. The task owns all it
    // needs and refers to no member.
    return cardsByIdFromSource(std::move(source), std::move(ids), std::move(marketCode));
}

StoresWithRoutedSource::StoresWithRoutedSource(const SettingsStore &settings, const ModuleManager &modules)
    : m_settings(settings)
    , m_modules(modules)
{}

QList<EStore> StoresWithRoutedSource::stores() const
{
    const SourceRouteTable &table = settingsOfStore(m_settings).sourceRoles;
    const ManifestsById loaded = modulesById(m_modules);
    QList<EStore> stores;
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore}) {
        for (DataKind kind : {DataKind::findApps, DataKind::cards, DataKind::results, DataKind::chart, DataKind::hints,
                              DataKind::listing}) {
            // A route to a module that is not loaded names a source nobody can ask.
            const auto routed = routeSourceIdForStore(table, store, kind, loaded);
            if (routed && loaded.count(moduleIdOfSource(*routed))) {
                stores.append(store);
                // One served kind is enough: a store with both cards and chart routed is still
                // listed once.
                break;
            }
        }
    }
    return stores;
}

} // namespace quorvel
