#include "app/sources/catalog/trust_link.h"

#include <QUrl>

namespace quorvel {

namespace {

bool holdsWhiteSpace(const QString &text)
{
    // Control and format characters count too: a zero-width space (U+200B) is invisible when
    // pasted and isSpace() does not match it.
    for (QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

std::optional<RepoName> fromGithubPage(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return std::nullopt;
    // An absent port reads as 443, so ":443" passes and ":8443" does not.
    if (url.port(443) != 443)
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host != QLatin1String("github.com") && host != QLatin1String("www.github.com"))
        return std::nullopt;
    const QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    // "", owner, name, and anything below the repository's page.
    if (parts.size() < 3 || !parts[0].isEmpty())
        return std::nullopt;
    QString name = parts[2];
    // "/ann/tool.git" splits into "", "ann" and "tool.git", which becomes "tool".
    if (name.endsWith(QLatin1String(".git")))
        name.chop(4);
    if (!isGithubOwnerName(parts[1]) || !isGithubRepoName(name))
        return std::nullopt;
    return RepoName{parts[1], name};
}

} // namespace

std::optional<RepoName> parseTrustLink(const QString &text)
{
    const QString link = text.trimmed();
    if (link.isEmpty() || holdsWhiteSpace(link))
        return std::nullopt;
    if (link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return fromGithubPage(link);
    return parseRepoFullName(link);
}

} // namespace quorvel
