/*
 * Works out what a catalog entry shows and is keyed by, and turns a decoded formula file into a
 * Formula. Name and id prefer the manifest, then the installed record, then the repository.
 * Matching against the settings goes by repository number, so a renamed repository is still found.
 */
#include "app/sources/catalog/module_entry.h"

#include "app/sources/modules/manifest_reader.h"

namespace quorvel {

QString moduleEntryName(const ModuleEntry &entry)
{
    QString name;
    if (entry.manifest)
        name = entry.manifest->name;
    else if (entry.second)
        name = entry.second->name;
    // Also catches a manifest whose name is blank: the installed record is not tried then, and the
    // repository's name is used.
    if (name.trimmed().isEmpty())
        return entry.repo.name;
    return name;
}

QString moduleEntryId(const ModuleEntry &entry)
{
    if (entry.manifest)
        return entry.manifest->id;
    if (entry.second)
        return entry.second->id;
    const qsizetype slash = entry.repo.fullName.lastIndexOf(QLatin1Char('/'));
    // For "octo/tools" the slash is at 4, so mid(5) gives "tools".
    return slash < 0 ? entry.repo.fullName : entry.repo.fullName.mid(slash + 1);
}

std::set<EStore> storesOfModule(const ModuleEntry &entry)
{
    if (!entry.manifest)
        return {};
    const ModuleManifest &manifest = *entry.manifest;
    std::set<EStore> stores = manifest.readsStores;
    if (manifest.numbers)
        stores.insert(manifest.numbers->scope.stores.begin(), manifest.numbers->scope.stores.end());
    // Both sections are optional and add stores only when present; the set drops duplicates, so a
    // store named by several sections appears once.
    for (const auto &scope : {manifest.ideas, manifest.formula})
        if (scope)
            stores.insert(scope->stores.begin(), scope->stores.end());
    return stores;
}

QString catalogEntryKey(qint64 repoId)
{
    return QString::number(repoId);
}

QString catalogEntryKey(const CatalogRepo &repo)
{
    return catalogEntryKey(repo.id);
}

std::optional<CatalogSecondRecord> installedRecordOf(const AppSettings &settings, qint64 repoId)
{
    // The first match in settings order wins; modules without an origin never match.
    for (const InstalledModule &module : settings.modules)
        if (module.origin && module.origin->repoId == repoId)
            return CatalogSecondRecord{module.id, QString()};
    return std::nullopt;
}

bool isTrustedRepo(const AppSettings &settings, qint64 repoId)
{
    for (const TrustedRepo &repo : settings.trustedRepos)
        if (repo.id == repoId)
            return true;
    return false;
}

Formula newFormulaFromFile(const nlohmann::ordered_json &file, const QString &id)
{
    const ManifestReader top(QString(), file);
    // The fields are read from the nested "formula" object, and the id comes from the caller, not
    // from the file.
    const ManifestReader formula = top.child(QStringLiteral("formula"));
    Formula record;
    record.id = id;
    record.name = formula.text(QStringLiteral("name"));
    record.script = formula.boolean(QStringLiteral("script"));
    record.volume = formula.textOr(QStringLiteral("volume"), QString());
    record.difficulty = formula.textOr(QStringLiteral("difficulty"), QString());
    record.code = formula.textOr(QStringLiteral("code"), QString());
    // Runs after script, volume and difficulty are filled, since providesNumber looks at all
    // three. A script formula passes with both expressions blank; without script, one non-blank
    // expression is enough.
    if (!providesNumber(record, NumberKind::volume) && !providesNumber(record, NumberKind::difficulty))
        formula.fail(QStringLiteral("volume"), QStringLiteral("the formula gives neither volume nor difficulty"));
    return record;
}

bool providesNumber(const Formula &formula, NumberKind kind)
{
    if (formula.script)
        return true;
    // Any kind other than volume is answered from the difficulty expression. A volume of two
    // spaces trims to nothing and counts as not given.
    const QString &expression = kind == NumberKind::volume ? formula.volume : formula.difficulty;
    return !expression.trimmed().isEmpty();
}

} // namespace quorvel
