#pragma once
// What the data-sources page changes of a module through the services: its removal,
// its keys and the routes it serves, each taking what it needs at the call.
#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <map>
#include <optional>

namespace quorvel {

class CredentialStore;
class ModuleManager;
class SettingsStore;

class RemoveModuleUseCase
{
public:
    RemoveModuleUseCase(SettingsStore &settings, CredentialStore &credentials, const ModuleManager *modules,
                        QString modulesFolder);
    // Reroutes from the modules usable now, from today, then removes as removeModule does;
    // throws as it does.
    QCoro::Task<void> operator()(QString moduleId) const;

private:
    SettingsStore &m_settings;
    CredentialStore &m_credentials;
    const ModuleManager *m_modules;
    QString m_modulesFolder;
};

class ModuleSettingsActions
{
public:
    ModuleSettingsActions(SettingsStore &settings, CredentialStore &credentials, ModuleManager *modules)
        : m_settings(settings)
        , m_credentials(credentials)
        , m_modules(modules)
    {}
    // Saves the typed keys as saveModuleKeys does, the module loaded again to take them.
    QCoro::Task<void> saveKeys(QString moduleId, std::map<QString, QString> typed) const;
    // Routes the store's kind to the source (none: no source), from today.
    QCoro::Task<void> setRoute(EStore store, DataKind kind, std::optional<QString> sourceId) const;

private:
    SettingsStore &m_settings;
    CredentialStore &m_credentials;
    ModuleManager *m_modules;
};

} // namespace quorvel
