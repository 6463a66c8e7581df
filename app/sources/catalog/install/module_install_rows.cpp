#include "app/sources/catalog/install/module_install_rows.h"

#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/sources/catalog/install/installed_module.h"
#include "app/sources/catalog/install/module_folder.h"
#include "app/sources/catalog/install/module_install_trust.h"
#include "app/sources/settings/module_removal.h"

#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {
namespace {

enum Row {
    installRow = 64,
    reviewRow = 97,
    trustRow = 104,
    updateRow = 117,
};

std::function<QDateTime()> appNow()
{
    return [] { return appClock().now(); };
}

ModuleReviewAi reviewAiOf(const ModuleInstallHooks &hooks, ServiceContainer &c)
{
    return hooks.ai ? hooks.ai(c) : ModuleReviewAi{};
}

} // namespace

QCoro::Task<ModuleReview> ModuleReviewUseCase::operator()(ModuleManifest manifest,
                                                          std::vector<archive::ArchiveFileInfo> files,
                                                          std::shared_ptr<CancelToken> cancel) const
{
    return reviewModule(m_ai, std::move(manifest), std::move(files), std::move(cancel), m_now);
}

QCoro::Task<std::optional<ModuleFileChanges>> ModuleUpdateUseCase::operator()(qint64 repoId, QByteArray zipball) const
{
    const auto installed = installedModuleOfRepo(m_settings.current(), repoId);
    if (!installed)
        co_return std::nullopt;
    const QString folder = installed->path;
    // Exceptions do not cross the worker's future: the failure comes back as text.
    using Compared = std::pair<std::optional<ModuleFileChanges>, std::string>;
    QFuture<Compared> comparing = QtConcurrent::run([zipball, folder]() -> Compared {
        try {
            const archive::ByteSpan bytes(reinterpret_cast<const archive::Byte *>(zipball.constData()),
                                          std::size_t(zipball.size()));
            return {moduleFileChanges(readModuleFiles(folder), archive::unpackModuleArchive(bytes)), {}};
        } catch (const std::exception &error) {
            return {std::nullopt, error.what()};
        }
    });
    const Compared compared = co_await comparing;
    if (!compared.first)
        throw archive::CatalogError(compared.second);
    co_return compared.first;
}

void addModuleInstallRows(ServiceSeeds &seeds, ModuleInstallHooks hooks)
{
    seeds.areaRows[installRow] = [hooks](ServiceContainer &c) {
        c.registerFactory<ModuleInstallUseCase>([hooks](ServiceContainer &c) {
            ModuleInstallServices services;
            services.settings = &c.resolve<SettingsStore>();
            services.ai = reviewAiOf(hooks, c);
            services.modulesFolder = installedModulesFolder();
            services.now = appNow();
            CatalogFormulaSave save = hooks.saveFormula ? hooks.saveFormula(c) : CatalogFormulaSave{};
            return std::make_shared<ModuleInstallUseCase>(std::move(services), std::move(save));
        });
    };
    seeds.areaRows[reviewRow] = [hooks](ServiceContainer &c) {
        c.registerFactory<ModuleReviewUseCase>([hooks](ServiceContainer &c) {
            return std::make_shared<ModuleReviewUseCase>(reviewAiOf(hooks, c), appNow());
        });
    };
    seeds.areaRows[trustRow] = [](ServiceContainer &c) {
        c.registerFactory<TrustRepositoryUseCase>(
            [](ServiceContainer &c) { return std::make_shared<TrustRepositoryUseCase>(c.resolve<SettingsStore>()); });
    };
    seeds.areaRows[updateRow] = [](ServiceContainer &c) {
        c.registerFactory<ModuleUpdateUseCase>(
            [](ServiceContainer &c) { return std::make_shared<ModuleUpdateUseCase>(c.resolve<SettingsStore>()); });
    };
}

} // namespace quorvel
