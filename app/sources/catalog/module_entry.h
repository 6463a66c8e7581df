#pragma once

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/catalog_types.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <set>

namespace quorvel {

// A formula repository's file at its top.
inline constexpr const char *formulaFileName = "quorvel-formula.json";

// The name an entry shows: the manifest's name, else the installed record's, else
// empty; a text blank after trimming gives the repository's name. Untrimmed.
QString moduleEntryName(const ModuleEntry &entry);
// The manifest's id, else the installed record's, else the part of the
// repository's full name after its last "/" (the whole name when it has none).
QString moduleEntryId(const ModuleEntry &entry);
// The stores the manifest reads, plus those of its numbers, ideas and formula
// sections; empty without a manifest.
std::set<EStore> storesOfModule(const ModuleEntry &entry);

// The key an entry is kept under in the catalog's store: the repository's number,
// which stays when the repository is renamed.
QString catalogEntryKey(const CatalogRepo &repo);
QString catalogEntryKey(qint64 repoId);

// The installed module that came from this repository (matched by number), with
// its id; the name is the caller's to add, the settings do not keep it.
std::optional<CatalogSecondRecord> installedRecordOf(const AppSettings &settings, qint64 repoId);
// Whether the settings trust the repository of this number.
bool isTrustedRepo(const AppSettings &settings, qint64 repoId);

// The formula of a decoded "quorvel-formula.json" (its "formula" object: name,
// script, volume, difficulty, code) under the given id (empty for a trial).
// Throws ManifestError for a file that does not read, and for an expression
// formula that gives neither number.
Formula newFormulaFromFile(const nlohmann::ordered_json &file, const QString &id);
// A script formula gives both numbers; an expression formula a number whose
// expression is not blank.
bool providesNumber(const Formula &formula, NumberKind kind);

} // namespace quorvel
