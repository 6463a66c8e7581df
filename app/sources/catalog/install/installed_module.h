#pragma once

// The catalog's record of the modules it installed: the settings' modules that came
// from a GitHub repository, found by the repository's number.

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/catalog_types.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

// The module installed from the repository (by its number), when one is.
std::optional<InstalledModule> installedModuleOfRepo(const AppSettings &settings, qint64 repoId);
// The id and name the installed copy of the repository's module gives.
std::optional<CatalogSecondRecord> installedRecordOfRepo(const AppSettings &settings, qint64 repoId,
                                                         const QString &name);

// Tells the catalog's screens that a module installed from GitHub left the app, so
// an entry showing it as installed reads again. Removal calls forget() after the
// settings are saved.
class InstalledModuleRecords : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void forget(const QString &moduleId) { emit forgotten(moduleId); }

signals:
    void forgotten(const QString &moduleId);
};

} // namespace quorvel
