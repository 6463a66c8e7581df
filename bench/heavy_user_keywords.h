#pragma once
// The heavy user's first app and its keywords as the export dialog hands them over, each
// to have its history read: what the export benches start from.

#include "app/core/development/heavy_user_seed.h"
#include "app/keywords/export/keyword_export_json.h"

namespace quorvel {
class LocalDatabase;
}

namespace quorvel::bench {

KeywordExportData heavyUserExportKeywords(LocalDatabase &database, const seed::HeavyUserSizes &sizes);

} // namespace quorvel::bench
