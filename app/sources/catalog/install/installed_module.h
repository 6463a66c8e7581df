#pragma once

// The catalog's record of the modules it installed: the settings' modules that came
// from a GitHub repository, found by the repository's number.

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/catalog_types.h"

#include <QString>

#include <optional>

namespace quorvel {

// The module installed from the repository (by its number), when one is.
std::optional<InstalledModule> installedModuleOfRepo(const AppSettings &settings, qint64 repoId);
// The id and name the installed copy of the repository's module gives: the name of
// its folder's manifest, or the id when that does not read.
std::optional<CatalogSecondRecord> installedRecordOfRepo(const AppSettings &settings, qint64 repoId);

// The entry without the installed record of the module, for removal: the catalog's
// store drops it from each entry it holds and announces the change. An entry whose
// record names another module comes back as it was.
ModuleEntry withoutInstalledRecord(const ModuleEntry &entry, const QString &moduleId);

} // namespace quorvel
