#include "app/ui/shell/store_sources.h"

#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"

namespace quorvel {

std::vector<ModuleSourceChoice> moduleSourcesOfStore(const ModuleManager &modules, EStore store)
{
    std::vector<ModuleSourceChoice> choices;
    for (const QString &id : modules.moduleIds()) {
        const LoadedModule *entry = modules.module(id);
        if (!entry || !entry->manifest || entry->sources.empty())
            continue;
        // The scope of what the module proposes, not of what it reads: a store reader
        // without ideas has nothing to propose.
        const std::optional<StoreScope> &ideas = entry->manifest->ideas;
        if (ideas && ideas->stores.contains(store))
            choices.push_back({id, entry->manifest->name});
    }
    return choices;
}

bool storeHasHintsSource(const ModuleManager &modules, const SourceRouteTable &routes, EStore store)
{
    return servesDataKind(modules, routes, store, DataKind::hints);
}

} // namespace quorvel
