/*
 * Looks up installed modules in the given settings by the repository id in their origin, and
 * builds or strips the matching record of a catalog entry.
 */
#include "app/sources/catalog/install/installed_module.h"

#include "app/sources/runtime/module_manager.h"

namespace quorvel {

std::optional<InstalledModule> installedModuleOfRepo(const AppSettings &settings, qint64 repoId)
{
    // A module without an origin is passed over; the first match wins if two share a repository.
    for (const InstalledModule &module : settings.modules)
        if (module.origin && module.origin->repoId == repoId)
            return module;
    return std::nullopt;
}

std::optional<CatalogSecondRecord> installedRecordOfRepo(const AppSettings &settings, qint64 repoId)
{
    const auto module = installedModuleOfRepo(settings, repoId);
    if (!module)
        return std::nullopt;
    QString name = module->id;
    try {
        name = readModuleFolder(module->path).name;
    } catch (const ModuleLoadError &) {
        // A folder that no longer reads still names the module by its id.
    }
    return CatalogSecondRecord{module->id, name};
}

ModuleEntry withoutInstalledRecord(const ModuleEntry &entry, const QString &moduleId)
{
    ModuleEntry without = entry;
    if (without.second && without.second->id == moduleId)
        without.second.reset();
    return without;
}

} // namespace quorvel
