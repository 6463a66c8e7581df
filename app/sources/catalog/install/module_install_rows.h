#pragma once

// The module catalog's rows for installing: the installer, the review, the trust of
// a repository and the update's changes.

#include "app/core/services/service_registration.h"
#include "app/sources/catalog/install/module_install.h"

#include <functional>

namespace quorvel {

class ServiceContainer;

// The review's AI and the formula save stand above this layer: the app hands in
// how to reach them from the container.
struct ModuleInstallHooks
{
    std::function<ModuleReviewAi(ServiceContainer &)> ai;
    std::function<CatalogFormulaSave(ServiceContainer &)> saveFormula;
};

// The review of a downloaded version's files, for the dialog's own flow.
class ModuleReviewUseCase
{
public:
    ModuleReviewUseCase(ModuleReviewAi ai, std::function<QDateTime()> now) : m_ai(std::move(ai)), m_now(std::move(now))
    {}
    QCoro::Task<ModuleReview> operator()(ModuleManifest manifest, std::vector<archive::ArchiveFileInfo> files,
                                         std::shared_ptr<CancelToken> cancel) const;

private:
    ModuleReviewAi m_ai;
    std::function<QDateTime()> m_now;
};

// What a version changes against the module installed from its repository; none
// when nothing of the repository is installed. Reads the folder on a worker.
class ModuleUpdateUseCase
{
public:
    explicit ModuleUpdateUseCase(SettingsStore &settings) : m_settings(settings) {}
    QCoro::Task<std::optional<ModuleFileChanges>> operator()(qint64 repoId, QByteArray zipball) const;

private:
    SettingsStore &m_settings;
};

// Rows 64 (installer and formula), 97 (review), 104 (trust), 117 (update's changes).
void addModuleInstallRows(ServiceSeeds &seeds, ModuleInstallHooks hooks);

} // namespace quorvel
