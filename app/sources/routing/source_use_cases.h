#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/calls/stop_signal.h"
#include "app/sources/routing/source_routing.h"

#include <QHash>
#include <QList>

#include <qcoro/qcorotask.h>

namespace quorvel {

// The settings record the store holds now.
const AppSettings &settingsOfStore(const SettingsStore &store);
// Today's day key under the store's current day-start hour, on the app's clock.
QString serviceTodayKey(const SettingsStore &store);

// The small services other areas take to reach the stores, each over the
// routes of the settings in force and the modules loaded now.

// The source of a data kind for a market: a source, an unusable one, or none.
class SourceForMarket
{
public:
    SourceForMarket(const SettingsStore &settings, const ModuleManager &modules);
    ResolvedSource resolve(const QString &marketCode, DataKind kind) const;

private:
    const SettingsStore &m_settings;
    const ModuleManager &m_modules;
};

// Whether a loaded module is routed for the kind in the market.
class SourceOfKindTest
{
public:
    SourceOfKindTest(const SettingsStore &settings, const ModuleManager &modules);
    bool hasSource(const QString &marketCode, DataKind kind) const;

private:
    const SettingsStore &m_settings;
    const ModuleManager &m_modules;
};

// The cards of the ids from a resolved source, by id.
QCoro::Task<QHash<QString, AppCard>> cardsByIdFromSource(ResolvedSource source, QStringList ids, QString marketCode,
                                                         StopSignalPtr stop = nullptr);

// App cards by store id through the market's cards source, in the module's
// batches; a failure of the source passes to the caller as SourceError.
class CardsThroughSource
{
public:
    CardsThroughSource(const SettingsStore &settings, const ModuleManager &modules);
    QCoro::Task<QHash<QString, AppCard>> readCardsByIds(QStringList ids, QString marketCode) const;

private:
    const SettingsStore &m_settings;
    const ModuleManager &m_modules;
};

// The stores (App Store, Google Play, RuStore, in that order) with at least
// one data kind routed to a module that loaded.
class StoresWithRoutedSource
{
public:
    StoresWithRoutedSource(const SettingsStore &settings, const ModuleManager &modules);
    QList<EStore> stores() const;

private:
    const SettingsStore &m_settings;
    const ModuleManager &m_modules;
};

// The manager whose `changed` tells of every change of the modules' state (loaded,
// failed, reloaded, removed): what the screens that show sources recount on.
struct SourceStatusFeed
{
    ModuleManager *modules = nullptr;
};

} // namespace quorvel
