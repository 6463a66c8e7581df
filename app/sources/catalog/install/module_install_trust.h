#pragma once

// The repositories the user trusts: bound to the repository's number, so a new
// repository made under the same name is not trusted.

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/catalog_types.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

class SettingsStore;

bool isRepoTrusted(const AppSettings &settings, qint64 repoId);

// The settings with the repository trusted (its name kept for the list), or the
// same settings when its number is trusted already.
AppSettings settingsTrusting(const AppSettings &settings, const CatalogRepo &repo);
AppSettings settingsDistrusting(const AppSettings &settings, qint64 repoId);

// Saves the trust; throws as the settings save does.
class TrustRepositoryUseCase
{
public:
    explicit TrustRepositoryUseCase(SettingsStore &settings) : m_settings(settings) {}
    QCoro::Task<void> trust(CatalogRepo repo) const;
    QCoro::Task<void> distrust(qint64 repoId) const;

private:
    SettingsStore &m_settings;
};

} // namespace quorvel
