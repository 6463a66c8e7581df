#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/util/failures.h"
#include "app/sources/modules/module_manifest.h"
#include "app/sources/runtime/module_manager.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace quorvel {

// Nothing serves the kind in the market.
struct NoSourceRoute
{
    DataKind kind = DataKind::findApps;
    QString marketCode;
};

// A route names a source the loaded modules do not offer, and why.
struct UnusableSource
{
    QString sourceId;
    QString reason;
};

using ResolvedSource = std::variant<std::shared_ptr<ModuleSource>, UnusableSource, NoSourceRoute>;
using ManifestsById = std::map<QString, std::shared_ptr<const ModuleManifest>>;

QString moduleIdOfSource(const QString &sourceId);
QString moduleSourceId(const ModuleManifest &manifest, const ModuleMode &mode);
// The first mode holding the kind, else the first mode.
const ModuleMode &modeForKind(const ModuleManifest &manifest, std::optional<DataKind> kind);
bool moduleServesMarket(const std::set<EStore> &stores, const std::optional<QStringList> &markets,
                        const QString &marketCode);
bool isStoreConnected(const SourceRouteTable &table, EStore store);

std::optional<QString> routeSourceIdForStore(const SourceRouteTable &table, EStore store, DataKind kind,
                                             const ManifestsById &modules);
std::optional<QString> routedSourceIdFor(const SourceRouteTable &table, const QString &marketCode, DataKind kind,
                                         const ManifestsById &modules);
SourceRouteTable replaceStoreRoutes(const SourceRouteTable &table, EStore store, DataKind kind,
                                    std::optional<SourceRoute> route);
// Every empty route goes to the first module that serves its store and kind.
SourceRouteTable fillSourceRoutes(const SourceRouteTable &table,
                                  const std::vector<std::shared_ptr<const ModuleManifest>> &manifests,
                                  const QString &day);
// The settings with the module recorded (a re-install keeps its place and
// saved key names) and the empty routes it can serve given to it.
AppSettings settingsWithModule(const AppSettings &settings, const InstalledModule &record,
                               const ModuleManifest &manifest, const QDateTime &moment);

// The manifests of the loaded modules that offer a source.
ManifestsById modulesById(const ModuleManager &manager);
ResolvedSource resolveDataSource(const ModuleManager &manager, const SourceRouteTable &table, const QString &marketCode,
                                 DataKind kind);
// Whether the routes name a source for the store and kind (a loaded module
// counts only when one of its modes does the kind).
bool servesDataKind(const ModuleManager &manager, const SourceRouteTable &table, EStore store, DataKind kind);
bool canServeHints(const ModuleManager &manager, const SourceRouteTable &table, EStore store);

// What a call of an unresolved source fails with.
SourceError noSourceError(const NoSourceRoute &none);
SourceError unusableSourceError(const UnusableSource &source);

} // namespace quorvel
