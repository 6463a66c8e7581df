#pragma once

#include "app/core/util/enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The fixed lines the listing prompts tell a model about a store: how its search
// works, what goes into its fields, and the rule against other names.

// How the store's search reads a listing, one rule a line.
QStringList storeSearchRules(EStore store);
// The five lines on the store's fields; for RuStore the name line depends on whether
// the app is an idea (none: a line that speaks of both).
QStringList storeFieldRules(EStore store, std::optional<bool> isIdea);
// "<store> searches the full description: ...", for the stores that search it.
QString storeSearchRule(EStore store);
QString noOtherBrandsRule(EStore store);
// Every run of white space one blank, trimmed, and at most `limit` characters (counted
// in code points) with "…" behind when cut.
QString shortenPromptText(const QString &text, int limit);

} // namespace quorvel
