#pragma once

#include "app/core/records/keyword_work.h"
#include "app/core/settings/app_settings.h"

#include <QString>

#include <chrono>
#include <map>

namespace quorvel {

// The calls made so far to each source, by data kind.
using SourceKindTallies = std::map<DataKind, SourceCallTally>;
using SourceCallTallies = std::map<QString, SourceKindTallies>;

// The process's tallies: every call of a source adds one, a scan copies them at
// its start and compares at its end.
SourceCallTallies sourceCallTallies();
void addSourceCall(const QString &sourceId, DataKind kind, std::chrono::milliseconds pause,
                   std::chrono::milliseconds answerTime, bool refused = false);
// Tests start from none.
void resetSourceCallTallies();

} // namespace quorvel
