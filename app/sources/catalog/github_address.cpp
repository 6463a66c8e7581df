/*
 * Picks the REST address: the preference's when it parses and passes the transport's check, the
 * public default otherwise.
 */
#include "app/sources/catalog/github_address.h"

#include "app/core/prefs/preferences_access.h"
#include "app/sources/catalog/github_transport.h"

namespace quorvel {

QUrl githubApiUrl(const PreferencesAccess &preferences)
{
    const std::optional<QString> text = preferences.textValue(QString::fromLatin1(githubApiUrlKey));
    if (text) {
        // Strict parsing rejects malformed text instead of repairing it, so a mistyped preference
        // falls back to the default.
        const QUrl address(text->trimmed(), QUrl::StrictMode);
        if (GithubTransport::isAllowedAddress(address))
            return address;
    }
    return QUrl(QString::fromLatin1(defaultGithubApiUrl));
}

} // namespace quorvel
