/*
 * Flattens a manifest into one description per mode: stores, markets and card limits are the
 * manifest's and alike for all its modes, while id, title, data kinds and pause follow the mode.
 */
#include "app/sources/routing/module_source_info.h"

#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_source.h"

namespace quorvel {

ModuleSourceInfo moduleSourceInfoOf(const ModuleManifest &manifest, const ModuleMode &mode,
                                    const ModuleSettingsMap &values)
{
    ModuleSourceInfo info;
    info.id = moduleSourceId(manifest, mode);
    // Name "Shop" and mode title "Fast" give "Shop · Fast"; a mode without an id goes by the
    // module's name alone.
    info.title = mode.id.isEmpty() ? manifest.name : manifest.name + QStringLiteral(" \u00B7 ") + mode.title;
    info.stores = manifest.readsStores;
    info.markets = manifest.readsMarkets;
    info.dataKinds = mode.operations;
    info.resultsDepth = manifest.resultsDepth;
    info.resultsCards = manifest.resultsCards;
    info.chartCards = manifest.chartCards;
    info.chartTogether = manifest.chartTogether;
    info.cardsPerRequest = manifest.cardsPerRequest;
    // The one part that depends on the user's values, so an info has to be built again when they
    // change.
    info.pause = ModuleSource::operationPause(mode, values, manifest);
    return info;
}

std::vector<ModuleSourceInfo> moduleSourceInfos(const ModuleManifest &manifest, const ModuleSettingsMap &values)
{
    std::vector<ModuleSourceInfo> infos;
    for (const ModuleMode &mode : manifest.modes)
        infos.push_back(moduleSourceInfoOf(manifest, mode, values));
    return infos;
}

QString moduleDisplayName(const QString &moduleId, const ModuleManifest *manifest)
{
    // A null manifest is allowed and gives the id.
    return manifest && !manifest->name.isEmpty() ? manifest->name : moduleId;
}

} // namespace quorvel
