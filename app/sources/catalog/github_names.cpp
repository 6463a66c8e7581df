/*
 * Checks owner and repository names against a narrow ASCII set before they are put into addresses.
 * parseRepoFullName() splits the text and hands each half to its own check, so a RepoName it
 * returns has passed both.
 */
#include "app/sources/catalog/github_names.h"

namespace quorvel {

namespace {

// Compares ranges directly because QChar's own letter and digit tests accept other scripts.
bool isAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

bool isGithubOwnerName(const QString &owner)
{
    // The empty test must come first, since front() and back() below need a character.
    if (owner.isEmpty() || owner.size() > 39)
        return false;
    if (owner.front() == QLatin1Char('-') || owner.back() == QLatin1Char('-'))
        return false;
    for (QChar c : owner)
        if (!isAsciiAlnum(c) && c != QLatin1Char('-'))
            return false;
    return true;
}

bool isGithubRepoName(const QString &name)
{
    // The dot is an allowed character, so "." and "..", which mean folders in a path, are refused
    // by name.
    if (name.isEmpty() || name.size() > 100 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (!isAsciiAlnum(c) && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.'))
            return false;
    return true;
}

std::optional<RepoName> parseRepoFullName(const QString &fullName)
{
    const qsizetype slash = fullName.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    // The split is at the first slash. "a/b/c" gives the name "b/c", which the repository check
    // refuses for its slash, and "a/" fails on the empty name.
    RepoName name{fullName.left(slash), fullName.mid(slash + 1)};
    if (!isGithubOwnerName(name.owner) || !isGithubRepoName(name.name))
        return std::nullopt;
    return name;
}

} // namespace quorvel
