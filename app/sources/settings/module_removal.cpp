/*
 * Takes a module out of the settings together with what refers to it: routes, leads, shown
 * numbers, secrets and its folder. The helpers for routes, leads and numbers take the old value
 * and return a changed copy, which lets removeModule gather the changes in one settings record and
 * save them at once. Secrets and the folder follow only after that save, so if it fails they are
 * still there for the module that remains listed.
 */
#include "app/sources/settings/module_removal.h"

#include "app/core/secrets/credential_store.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/source_routing.h"
#include "platform/desktop/support_folder.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

bool readsStoreAndKind(const ModuleManifest &manifest, EStore store, DataKind kind)
{
    return manifest.readsStores.contains(store) && manifest.operations.contains(kind);
}

} // namespace

std::vector<RoutePair> moduleRoutesOf(const SourceRouteTable &routes, const QString &moduleId)
{
    std::vector<RoutePair> pairs;
    for (const auto &[store, kinds] : routes)
        for (const auto &[kind, route] : kinds)
            if (moduleIdOfSource(route.source) == moduleId)
                pairs.push_back({store, kind});
    return pairs;
}

SourceRouteTable rerouteForRemovedModule(const SourceRouteTable &routes, const QString &moduleId,
                                         const ModuleManifests &usable, const QString &day)
{
    SourceRouteTable next = routes;
    // The pairs are collected from `routes`, not from `next`, so replacing routes does not disturb
    // the loop.
    for (const RoutePair &pair : moduleRoutesOf(routes, moduleId)) {
        std::optional<SourceRoute> route;
        // The first usable manifest that reads the store and offers the kind wins, so the order of
        // `usable` decides. The module being removed may still be in that list and is passed over.
        // With no match, `route` stays empty.
        for (const auto &manifest : usable) {
            if (!manifest || manifest->id == moduleId || !readsStoreAndKind(*manifest, pair.store, pair.kind))
                continue;
            route = SourceRoute{moduleSourceId(*manifest, modeForKind(*manifest, pair.kind)), day};
            break;
        }
        next = replaceStoreRoutes(next, pair.store, pair.kind, route);
    }
    return next;
}

bool isLeadOfModule(const NumberLead &lead, const QString &moduleId)
{
    // The id counts only for these two kinds; a lead of another kind is not the module's, whatever
    // its id holds.
    const bool fromSource = lead.kind == NumberLead::Kind::source || lead.kind == NumberLead::Kind::sourceThenOurs;
    return fromSource && moduleIdOfSource(lead.id) == moduleId;
}

NumberLeads resetLeadsOf(const NumberLeads &leads, const std::function<bool(const NumberLead &)> &test)
{
    NumberLeads next;
    for (const auto &[store, pair] : leads.byStore) {
        NumberLeadPair reset = pair;
        if (test(reset.volume))
            reset.volume = NumberLead::ours();
        if (test(reset.difficulty))
            reset.difficulty = NumberLead::ours();
        // Only stores that differ from the default are kept. If the module led volume and another
        // source leads difficulty, the store stays with volume reset; if both end as ours, it
        // drops out.
        if (reset.volume != NumberLead::ours() || reset.difficulty != NumberLead::ours())
            next.byStore[store] = reset;
    }
    return next;
}

ShownNumbers dropNumbersShownOf(const ShownNumbers &shown, const QString &sourceId)
{
    ShownNumbers next = shown;
    next.erase(sourceId);
    return next;
}

bool deleteFolderInsideModules(const QString &modulesFolder, const QString &path)
{
    // Canonical paths resolve "..", "." and links: a recorded path that only looks as if
    // it lay inside the module folder is taken where it really leads.
    const QString root = QFileInfo(modulesFolder).canonicalFilePath();
    // canonicalFilePath gives an empty text for a path that does not exist, so a folder already
    // gone ends in false, not in an error.
    const QString folder = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The added slash keeps out a neighbour such as "Modules-old", and also the module folder
    // itself, whose canonical path has no slash at its end.
    if (!folder.startsWith(root + QLatin1Char('/')))
        return false;
    // False means nothing was touched; this error can come after part of the folder has been
    // deleted.
    if (!QDir(folder).removeRecursively())
        throw FolderRemovalError(QStringLiteral("The folder “%1” could not be deleted.").arg(path));
    return true;
}

QString installedModulesFolder()
{
    const QString folder = QDir(desktop::ensureSupportFolder()).filePath(QStringLiteral("Modules"));
    QDir().mkpath(folder);
    return folder;
}

QCoro::Task<void> removeModule(ModuleRemovalContext context, QString moduleId)
{
    const AppSettings current = context.settings.current();
    std::optional<InstalledModule> removed;
    AppSettings next = current;
    next.modules.clear();
    for (const InstalledModule &module : current.modules) {
        if (module.id == moduleId) {
            if (!removed)
                removed = module;
        } else {
            next.modules.push_back(module);
        }
    }
    next.sourceRoles = rerouteForRemovedModule(current.sourceRoles, moduleId, context.usable, context.today);
    next.leads = resetLeadsOf(current.leads, [&](const NumberLead &lead) { return isLeadOfModule(lead, moduleId); });
    next.numbersShown = dropNumbersShownOf(current.numbersShown, moduleId);
    co_await context.settings.saveSettings(next);
    // An unknown id still gets this far, so routes and leads left over from it are cleared; there
    // are just no keys or folder to delete.
    if (!removed)
        co_return;
    for (const QString &key : removed->keys) {
        const QString entry = moduleSecretName(moduleId, key);
        co_await context.credentials.storeSecret(entry, QString());
    }
    // A module without an origin keeps its files on disk and only leaves the settings.
    if (removed->origin)
        deleteFolderInsideModules(context.modulesFolder, removed->path);
}

} // namespace quorvel
