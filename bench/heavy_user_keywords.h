#pragma once
// The heavy user's file opened, and its first app and keywords as the export dialog hands
// them over, each to have its history read: what the export benches start from.

#include "app/core/development/heavy_user_seed.h"
#include "app/keywords/export/keyword_export_json.h"

namespace quorvel {
class LocalDatabase;
}

namespace quorvel::bench {

// The file at `path` written unless it is there, then opened; it stays open for the run.
LocalDatabase *openHeavyUserFile(const QString &path, const seed::HeavyUserSizes &sizes);

KeywordExportData heavyUserExportKeywords(LocalDatabase &database, const seed::HeavyUserSizes &sizes);

} // namespace quorvel::bench
