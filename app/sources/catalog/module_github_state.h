#pragma once

#include "app/sources/catalog/module_catalog_store.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace quorvel {

class SettingsStore;

// Reads, for the settings' modules installed from GitHub (the one of `moduleId`,
// or all), the repository by its number and its latest version, and keeps each as
// the module's state in the store. A module is read once a run: one already read
// or being read is skipped. A failure becomes the state's error text (a repository
// gone: "catalog.repoGone"); `showError`, when given, shows the failures too.
QCoro::Task<void> readModuleGithubState(ModuleCatalogStore &store, const AppSettings &settings,
                                        std::optional<QString> moduleId,
                                        std::function<void(const QString &)> showError = nullptr);

// The states read so far, by module id; the store's githubStatesChanged tells of new ones.
std::map<QString, ModuleGithubState> moduleGithubStates(const ModuleCatalogStore &store);

// The two use cases the settings page and the start-up hold.
struct ReadModuleGithubStateUseCase
{
    ModuleCatalogStore &store;
    SettingsStore &settings;
    std::function<void(const QString &)> showError;
    QCoro::Task<void> operator()(std::optional<QString> moduleId = std::nullopt) const;
};

struct ModuleGithubStatesUseCase
{
    ModuleCatalogStore &store;
    std::map<QString, ModuleGithubState> operator()() const { return moduleGithubStates(store); }
};

} // namespace quorvel
