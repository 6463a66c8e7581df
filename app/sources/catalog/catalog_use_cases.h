#pragma once

#include "app/sources/catalog/module_catalog_store.h"

#include <qcoro/qcorotask.h>

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class SettingsStore;

// The name of an installed module as its folder's manifest gives it; empty when
// it is not loaded. The settings keep only its id.
using InstalledNameLookup = std::function<QString(const QString &moduleId)>;

// An entry of the store by key.
struct CatalogLookupUseCase
{
    ModuleCatalogStore &store;
    std::optional<ModuleEntry> operator()(const QString &key) const { return store.entry(key); }
};

// A page of the search: the settings' trusted repositories first, each found
// repository joined with its installed record and trust, and put in the store.
struct CatalogSearchUseCase
{
    ModuleCatalog &client;
    ModuleCatalogStore &store;
    SettingsStore &settings;
    InstalledNameLookup installedName = {};
    struct Result
    {
        std::vector<QString> keys; // the page's entries, in order
        int page = 1;
        bool more = false;
        QStringList trustedFailures;
    };
    QCoro::Task<Result> operator()(QString text, int page, CatalogRequestNumber number = 0) const;
};

// A repository's card; its entry in the store gets what the card read (kind,
// manifest, formula).
struct CatalogCardUseCase
{
    ModuleCatalog &client;
    ModuleCatalogStore &store;
    SettingsStore &settings;
    InstalledNameLookup installedName = {};
    QCoro::Task<CatalogCard> operator()(CatalogRepo repo, CatalogRequestNumber number = 0) const;
};

// What a search's entry is (kind, manifest, formula), read at its latest version into
// the store, so that the store and kind filters see it before its card is opened; an
// entry read at that commit already is not read again. Failures are the caller's: the
// entry stays as it was.
struct CatalogIdentityUseCase
{
    ModuleCatalog &client;
    ModuleCatalogStore &store;
    SettingsStore &settings;
    InstalledNameLookup installedName = {};
    QCoro::Task<void> operator()(QString key, CatalogRequestNumber number = 0) const;
};

// The store's entries, in order.
struct CatalogEntriesUseCase
{
    ModuleCatalogStore &store;
    std::vector<ModuleEntry> operator()() const { return store.entries(); }
};

// Calls `listener` with the key of every entry that changes from now on, until
// the connection is broken or the store is disposed.
struct CatalogChangeFeedUseCase
{
    ModuleCatalogStore &store;
    QMetaObject::Connection operator()(QObject *receiver, std::function<void(const QString &key)> listener) const;
};

// The entry of a repository as the settings see it now: its installed record (named
// by `installedName` when given) and trust; what `known` read of it (kind, manifest) stays.
ModuleEntry entryOfRepo(const CatalogRepo &repo, const AppSettings &settings,
                        const std::optional<ModuleEntry> &known = std::nullopt,
                        const InstalledNameLookup &installedName = {});

} // namespace quorvel
