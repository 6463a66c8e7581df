/*
 * Joins what GitHub answers with what the settings and the store know, and writes the result back
 * as store entries. Search, card and identity each await the client, check that the store still
 * lives, then rebuild the entry through entryOfRepo(). Settings and the known entry are read after
 * the wait, so changes made meanwhile are kept.
 */
#include "app/sources/catalog/catalog_use_cases.h"

#include "app/core/settings/settings_store.h"
#include "app/sources/catalog/module_entry.h"

#include <QPointer>

namespace quorvel {

ModuleEntry entryOfRepo(const CatalogRepo &repo, const AppSettings &settings, const std::optional<ModuleEntry> &known,
                        const InstalledNameLookup &installedName)
{
    // Starting from the known entry keeps its kind, manifest, formula and read commit. The
    // repository, installed record and trust are replaced, so an uninstalled module loses its old
    // record here.
    ModuleEntry entry = known.value_or(ModuleEntry{});
    entry.repo = repo;
    std::optional<CatalogSecondRecord> second = installedRecordOf(settings, repo.id);
    if (second && installedName)
        second->name = installedName(second->id);
    entry.second = second;
    entry.trusted = isTrustedRepo(settings, repo.id);
    return entry;
}

QCoro::Task<CatalogSearchUseCase::Result> CatalogSearchUseCase::operator()(QString text, int page,
                                                                           CatalogRequestNumber number) const
{
    // The store may be destroyed while the search is awaited. The guarded pointer turns null then,
    // and the page's numbers are returned without keys.
    QPointer<ModuleCatalogStore> alive(&store);
    const CatalogSearchPage found =
        co_await client.search(std::move(text), page, settings.current().trustedRepos, number);
    Result result;
    result.page = found.page;
    result.more = found.more;
    result.trustedFailures = found.trustedFailures;
    if (!alive)
        co_return result;
    for (const CatalogRepo &repo : found.repos) {
        const QString key = catalogEntryKey(repo);
        // A repository found again keeps what an earlier card read of it, because its present
        // entry is passed as `known`.
        alive->putEntry(entryOfRepo(repo, settings.current(), alive->entry(key), installedName));
        result.keys.push_back(key);
    }
    co_return result;
}

QCoro::Task<CatalogCard> CatalogCardUseCase::operator()(CatalogRepo repo, CatalogRequestNumber number) const
{
    QPointer<ModuleCatalogStore> alive(&store);
    CatalogCard card = co_await client.card(std::move(repo), number);
    if (!alive)
        co_return card;
    // The key comes from the answered repository, not the requested one, so the entry follows what
    // GitHub returned.
    ModuleEntry entry =
        entryOfRepo(card.repo, settings.current(), alive->entry(catalogEntryKey(card.repo)), installedName);
    entry.kind = card.kind;
    entry.manifest = card.manifest;
    entry.formula = card.formula;
    // Without a version the earlier read commit stays in the entry.
    if (card.version)
        entry.readCommit = card.version->commit;
    alive->putEntry(entry);
    co_return card;
}

QCoro::Task<void> CatalogIdentityUseCase::operator()(QString key, CatalogRequestNumber number) const
{
    QPointer<ModuleCatalogStore> alive(&store);
    const std::optional<ModuleEntry> known = store.entry(key);
    if (!known)
        co_return;
    // A failure leaves the coroutine here, before anything is written. The known commit goes along
    // so that the client can compare it with the latest.
    const CatalogCard card = co_await client.identity(known->repo, known->readCommit, number);
    // No version, or the same commit as before, means there is nothing new to store, and listeners
    // are not woken.
    if (!alive || !card.version || card.version->commit == known->readCommit)
        co_return;
    ModuleEntry entry = entryOfRepo(card.repo, settings.current(), alive->entry(key), installedName);
    entry.kind = card.kind;
    entry.manifest = card.manifest;
    entry.formula = card.formula;
    entry.readCommit = card.version->commit;
    alive->putEntry(entry);
}

QMetaObject::Connection CatalogChangeFeedUseCase::operator()(QObject *receiver,
                                                             std::function<void(const QString &key)> listener) const
{
    if (store.isDisposed())
        return {};
    // Naming `receiver` as context ends the connection when that object is destroyed, even if the
    // caller drops the handle.
    return QObject::connect(&store, &ModuleCatalogStore::entriesChanged, receiver, std::move(listener));
}

} // namespace quorvel
