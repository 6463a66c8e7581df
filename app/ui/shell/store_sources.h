#pragma once
// What the loaded modules offer a store's first keyword search: the modules whose manifests
// propose keyword ideas for the store, and whether a source is routed to its search hints.
#include "app/core/settings/app_settings.h"
#include "app/core/util/enums.h"

#include <QString>

#include <vector>

namespace quorvel {

class ModuleManager;

// A module that may propose phrases, as the find-keywords dialog offers it.
struct ModuleSourceChoice
{
    QString id;
    QString name;
    bool operator==(const ModuleSourceChoice &) const = default;
};

// The usable modules (loaded with a manifest and at least one source) whose "ideas" scope
// names the store, in the manager's order of modules.
std::vector<ModuleSourceChoice> moduleSourcesOfStore(const ModuleManager &modules, EStore store);
// Whether the routes give the store a source of search hints that a loaded module serves.
bool storeHasHintsSource(const ModuleManager &modules, const SourceRouteTable &routes, EStore store);

} // namespace quorvel
