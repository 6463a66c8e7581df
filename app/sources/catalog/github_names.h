#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// A repository's owner and name, each already checked against GitHub's character
// set, so both may enter an address as they are.
struct RepoName
{
    QString owner;
    QString name;
    QString fullName() const { return owner + QLatin1Char('/') + name; }
    bool operator==(const RepoName &) const = default;
};

// GitHub's user and organisation names: 1 to 39 ASCII letters, digits and
// hyphens, with no hyphen first or last.
bool isGithubOwnerName(const QString &owner);
// GitHub's repository names: 1 to 100 ASCII letters, digits, '-', '_' and '.',
// and neither "." nor "..".
bool isGithubRepoName(const QString &name);
// "owner/name" with both parts valid; nothing for anything else.
std::optional<RepoName> parseRepoFullName(const QString &fullName);

} // namespace quorvel
