#pragma once
// The reference side of the keyword benchmarks: an app's keyword rows read with plain
// sqlite3 calls and nlohmann decoding, built by the app's own row builder in a plain loop.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <sqlite3.h>

#include <vector>

namespace quorvel::bench {

// Every tracked keyword of the app in its markets, with its latest search and the one
// before, its listing match and its module numbers. A failed call ends the run.
std::vector<KeywordRow> readReferenceKeywordRows(sqlite3 *db, const QString &appId, const VerdictRules &rules);

} // namespace quorvel::bench
