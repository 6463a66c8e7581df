/*
 * Binds the module actions of the page to the services they need. Each call reads the current
 * settings and the day afresh, packs them with the held references and awaits a free function that
 * does the work, so a failure there reaches the caller. The settings, the credentials and the
 * module manager are held by reference or pointer and must outlive the running tasks.
 */
#include "app/sources/settings/module_settings_use_cases.h"

#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/settings/module_keys.h"
#include "app/sources/settings/module_removal.h"
#include "app/sources/settings/route_choice.h"

namespace quorvel {

namespace {

QString today(const SettingsStore &settings)
{
    return dayKey(settings.current(), appClock().now());
}

// The loaded modules that offer a source, in the settings' module order.
ModuleManifests usableManifests(const ModuleManager *modules, const AppSettings &settings)
{
    // Without a module manager the list stays empty, so a removal finds no module to take over the
    // routes and clears them.
    ModuleManifests usable;
    if (!modules)
        return usable;
    // The order matters: a removed module's route goes to the first manifest that fits. The module
    // being removed may itself be in the list.
    for (const InstalledModule &installed : settings.modules)
        if (const LoadedModule *loaded = modules->module(installed.id))
            if (loaded->manifest && !loaded->sources.empty())
                usable.push_back(loaded->manifest);
    return usable;
}

} // namespace

RemoveModuleUseCase::RemoveModuleUseCase(SettingsStore &settings, CredentialStore &credentials,
                                         const ModuleManager *modules, QString modulesFolder)
    : m_settings(settings)
    , m_credentials(credentials)
    , m_modules(modules)
    , m_modulesFolder(std::move(modulesFolder))
{}

QCoro::Task<void> RemoveModuleUseCase::operator()(QString moduleId) const
{
    ModuleRemovalContext context{m_settings, m_credentials, usableManifests(m_modules, m_settings.current()),
                                 today(m_settings), m_modulesFolder};
    co_await removeModule(context, std::move(moduleId));
}

QCoro::Task<void> ModuleSettingsActions::saveKeys(QString moduleId, std::map<QString, QString> typed) const
{
    ModuleKeysContext context{m_settings, m_credentials, {}};
    // The callback copies the manager's pointer instead of capturing this, so it does not depend
    // on the actions object. With no manager, reloadModule keeps its empty initial value.
    if (ModuleManager *modules = m_modules)
        context.reloadModule = [modules](QString id) { return modules->reloadModule(std::move(id)); };
    co_await saveModuleKeys(context, std::move(moduleId), std::move(typed));
}

QCoro::Task<void> ModuleSettingsActions::setRoute(EStore store, DataKind kind, std::optional<QString> sourceId) const
{
    co_await setSourceRoute(m_settings, store, kind, std::move(sourceId), today(m_settings));
}

} // namespace quorvel
