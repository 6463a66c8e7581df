#pragma once

#include "app/sources/catalog/catalog_types.h"
#include "app/sources/catalog/module_catalog.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace quorvel {

// GitHub's JSON answers read into the catalog's records. A missing or wrongly
// typed field that the record needs throws the "catalog.errors.unreadable"
// CatalogError; optional ones (description, licence, topics) are left empty.

// A repository object of repositories/{id}, repos/{owner}/{name} or a search item.
// Its owner and name must pass GitHub's character set: they go into addresses.
CatalogRepo repoFromJson(const nlohmann::ordered_json &json);

struct SearchAnswer
{
    std::vector<CatalogRepo> repos;
    qint64 totalCount = 0;
};
// The answer of search/repositories.
SearchAnswer searchAnswerFromJson(const nlohmann::ordered_json &json);

// A release object (releases/latest). Without "zipball_url" (a release without
// assets) the zipball is archiveOfTag's address for the tag. The commit is left empty.
CatalogVersion versionFromRelease(const nlohmann::ordered_json &json,
                                  const std::function<QUrl(const QString &tag)> &archiveOfTag);
// The commit object of commits/{ref}: its sha and its committer's date.
std::pair<QString, QDateTime> commitFromJson(const nlohmann::ordered_json &json);
// The list of contents/{path}.
std::vector<CatalogFile> filesFromContents(const nlohmann::ordered_json &json);

} // namespace quorvel
