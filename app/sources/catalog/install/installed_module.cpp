#include "app/sources/catalog/install/installed_module.h"

namespace quorvel {

std::optional<InstalledModule> installedModuleOfRepo(const AppSettings &settings, qint64 repoId)
{
    for (const InstalledModule &module : settings.modules)
        if (module.origin && module.origin->repoId == repoId)
            return module;
    return std::nullopt;
}

std::optional<CatalogSecondRecord> installedRecordOfRepo(const AppSettings &settings, qint64 repoId,
                                                         const QString &name)
{
    const auto module = installedModuleOfRepo(settings, repoId);
    if (!module)
        return std::nullopt;
    return CatalogSecondRecord{module->id, name};
}

} // namespace quorvel
