#pragma once

#include "app/core/settings/app_settings.h"
#include "app/sources/modules/module_manifest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <set>

namespace quorvel {

// A repository on GitHub as the catalog knows it. The number is what trust binds
// to: a repository deleted and made again under the same name gets a new one.
struct CatalogRepo
{
    qint64 id = 0;
    QString fullName; // "owner/name"
    QString owner;
    QString name;
    QString description;
    QUrl page; // the repository's page on GitHub
    QString defaultBranch;
    QString license; // the licence's short name, empty when none is declared
    QString language;
    QStringList topics;
    int stars = 0;
    QDateTime pushedAt;
    bool operator==(const CatalogRepo &) const = default;
};

// A version a repository offers: its latest release, or the head of its default
// branch when it has none.
struct CatalogVersion
{
    QString tag; // the release's tag, or the branch name for a branch head
    QString commit; // the version's commit
    QUrl zipball; // where its archive is downloaded from
    QDateTime publishedAt;
    bool release = true; // false for a branch head
    bool operator==(const CatalogVersion &) const = default;
};

// What a repository holds for the catalog.
enum class CatalogEntryKind { module, formula, notModule };

// The id and name an installed copy of a repository's module gives, when one is.
struct CatalogSecondRecord
{
    QString id;
    QString name;
    bool operator==(const CatalogSecondRecord &) const = default;
};

// A repository of the catalog joined with what it is read to hold: its module
// manifest (absent when the repository has none or it did not read), the record
// of its installed copy, and whether the user trusts it.
struct ModuleEntry
{
    CatalogRepo repo;
    CatalogEntryKind kind = CatalogEntryKind::notModule;
    std::optional<ModuleManifest> manifest;
    std::optional<CatalogSecondRecord> second;
    std::optional<Formula> formula; // for a formula repository
    bool trusted = false;
    // The commit of the latest version whose kind and manifest were read this run;
    // empty while the entry is known only from a search.
    QString readCommit;
    bool operator==(const ModuleEntry &) const = default;
};

} // namespace quorvel
