#include "app/sources/catalog/install/module_install_trust.h"

#include "app/core/settings/settings_store.h"

#include <algorithm>

namespace quorvel {

bool isRepoTrusted(const AppSettings &settings, qint64 repoId)
{
    return std::any_of(settings.trustedRepos.begin(), settings.trustedRepos.end(),
                       [repoId](const TrustedRepo &trusted) { return trusted.id == repoId; });
}

AppSettings settingsTrusting(const AppSettings &settings, const CatalogRepo &repo)
{
    if (isRepoTrusted(settings, repo.id))
        return settings;
    SettingsPatch patch;
    patch.trustedRepos = settings.trustedRepos;
    patch.trustedRepos->push_back(TrustedRepo{repo.id, repo.fullName});
    return copySettings(settings, patch);
}

AppSettings settingsDistrusting(const AppSettings &settings, qint64 repoId)
{
    SettingsPatch patch;
    patch.trustedRepos = settings.trustedRepos;
    std::erase_if(*patch.trustedRepos, [repoId](const TrustedRepo &trusted) { return trusted.id == repoId; });
    return copySettings(settings, patch);
}

QCoro::Task<void> TrustRepositoryUseCase::trust(CatalogRepo repo) const
{
    co_await m_settings.saveSettings(settingsTrusting(m_settings.current(), repo));
}

QCoro::Task<void> TrustRepositoryUseCase::distrust(qint64 repoId) const
{
    co_await m_settings.saveSettings(settingsDistrusting(m_settings.current(), repoId));
}

} // namespace quorvel
