#pragma once

#include "app/sources/catalog/github_names.h"

#include <QString>

#include <optional>

namespace quorvel {

// What the user pasted into "Add by link": https://github.com/owner/name, with
// anything after the name ("/tree/main", ".git", a query or fragment), or plainly
// "owner/name"; surrounding white space is ignored. Any other scheme or host
// (lookalikes too), a missing or invalid part, or white space inside gives
// nothing: the caller shows "catalog.badLink" and sends no request.
std::optional<RepoName> parseTrustLink(const QString &text);

} // namespace quorvel
