#include "app/ai/actions/action_registry.h"

#include "app/core/db/apps_repository.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/runtime/module_manager.h"

#include <stdexcept>

namespace quorvel {

ActionRegistry::ActionRegistry(std::shared_ptr<ServiceContainer> services, SecretsReader secrets)
    : m_services(std::move(services))
    , m_secrets(std::move(secrets))
{
    if (!m_services)
        throw std::invalid_argument("An action runs over a service container");
}

AppSettings ActionRegistry::currentSettings() const
{
    if (const SettingsStore *store = m_services->find<SettingsStore>())
        return store->current();
    return AppSettings{};
}

QStringList ActionRegistry::knownSecrets() const
{
    QStringList secrets = m_secrets ? m_secrets() : QStringList{};
    // The modules' secret settings read in this run, whatever the caller was told of:
    // a module may repeat its key in a failure or a card.
    if (const ModuleManager *modules = m_services->find<ModuleManager>())
        for (const QString &secret : modules->knownSecrets())
            if (!secrets.contains(secret))
                secrets.append(secret);
    return secrets;
}

QCoro::Task<std::vector<TrackedApp>> ActionRegistry::trackedApps() const
{
    // Hold the container for the whole await, whatever happens to the published one.
    const std::shared_ptr<ServiceContainer> services = m_services;
    co_return co_await services->resolve<AppsRepository>().loadAllApps();
}

QCoro::Task<TrackedApp> ActionRegistry::toolAppArg(const ToolArgs &args, AppArgRules rules, QString name) const
{
    ToolArgs argument = ToolArgs::object();
    if (args.is_object()) {
        if (const auto found = args.find(name.toStdString()); found != args.end())
            argument[found.key()] = *found;
    }
    return resolveToolApp(std::move(argument), rules, std::move(name));
}

QCoro::Task<TrackedApp> ActionRegistry::resolveToolApp(ToolArgs args, AppArgRules rules, QString name) const
{
    // The text is read first: a missing argument fails before anything is loaded.
    toolArgText(args, name);
    const std::shared_ptr<ServiceContainer> services = m_services;
    AppsRepository &repository = services->resolve<AppsRepository>();
    auto loading = repository.loadAllApps();
    const std::vector<TrackedApp> apps = co_await loading;
    co_return resolveAppArg(apps, repository.loweredNames(apps), args, rules, name);
}

} // namespace quorvel
