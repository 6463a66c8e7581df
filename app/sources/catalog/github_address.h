#pragma once

#include <QUrl>

namespace quorvel {

class PreferencesAccess;

// The preference naming GitHub's REST address (tests point it at a loopback fake);
// kept outside the settings record.
inline constexpr const char *githubApiUrlKey = "githubApiUrl";
inline constexpr const char *defaultGithubApiUrl = "https://api.github.com";

// The preference's address when it is an https address, or an http one to a
// loopback host; the public address otherwise.
QUrl githubApiUrl(const PreferencesAccess &preferences);

} // namespace quorvel
