/*
 * Reads the repository and latest version of installed modules that have a GitHub origin, one
 * after another, and puts each result or error text into the store. The store's claim keeps two
 * runs from reading the same module. The work is a coroutine, so the store may be destroyed at any
 * co_await and is checked again after each one.
 */
#include "app/sources/catalog/module_github_state.h"

#include "app/core/settings/settings_store.h"
#include "app/sources/catalog/catalog_errors.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QPointer>

namespace quorvel {

namespace {

// A release's tag, or a branch head's short commit.
QString versionText(const CatalogVersion &version)
{
    // A release tagged "v1.2" gives "v1.2"; a branch head gives the first 7 characters of its
    // commit.
    return version.release ? version.tag : version.commit.left(7);
}

} // namespace

QCoro::Task<void> readModuleGithubState(ModuleCatalogStore &store, const AppSettings &settings,
                                        std::optional<QString> moduleId, std::function<void(const QString &)> showError)
{
    // The settings may change while the reads run: take what is read now.
    std::vector<InstalledModule> modules;
    for (const InstalledModule &module : settings.modules)
        if (module.origin && (!moduleId || module.id == *moduleId))
            modules.push_back(module);
    // Becomes null when the store is destroyed, which the plain reference could not tell.
    QPointer<ModuleCatalogStore> alive(&store);
    for (const InstalledModule &module : modules) {
        if (!alive || !alive->claimGithubRead(module.id))
            continue;
        ModuleGithubState state;
        try {
            try {
                // The inner try covers this lookup alone, so a missing repository gets its own
                // text, skips the version read and still has its state stored.
                state.repo = co_await alive->client().repoByNumber(module.origin->repoId);
            } catch (const GithubNotFound &) {
                state.error = texts::currentTranslations().catalog().repoGone();
            }
            if (state.repo && alive) {
                state.version = co_await alive->client().latestVersion(*state.repo);
                state.latestVersion = versionText(*state.version);
            }
        } catch (const CatalogError &error) {
            state.version.reset();
            // A repository already read stays in the state, so a state can hold both a repository
            // and an error.
            state.error = catalogErrorText(error);
        } catch (const CatalogAborted &) {
            // An abort ends the whole run: this module gets no state and the ones after it are not
            // tried.
            co_return;
        }
        if (!alive)
            co_return;
        alive->putGithubState(module.id, state);
        if (!state.error.isEmpty() && showError)
            showError(state.error);
    }
}

std::map<QString, ModuleGithubState> moduleGithubStates(const ModuleCatalogStore &store)
{
    return store.githubStates();
}

QCoro::Task<void> ReadModuleGithubStateUseCase::operator()(std::optional<QString> moduleId) const
{
    co_await readModuleGithubState(store, settings.current(), std::move(moduleId), showError);
}

} // namespace quorvel
