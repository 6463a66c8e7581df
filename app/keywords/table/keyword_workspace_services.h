#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/table/keyword_table_services.h"

#include <memory>

namespace quorvel {

// What the workspace of an open app takes from the services for its keywords: the
// loader with its memory of loaded tables, the history with its cache, the source of
// the number choices, and the store whose `snapshotStored` tells of each new reading.
struct KeywordWorkspaceServices
{
    std::shared_ptr<KeywordTableUseCase> keywords;
    std::shared_ptr<KeywordHistoryUseCase> history;
    std::shared_ptr<NumberSourceChoicesUseCase> numbers;
    SnapshotsStore *snapshotEvents = nullptr;
};

// Fills the bundle's row in the seeds; its parts come from their own rows.
void addKeywordWorkspaceServicesRow(ServiceSeeds &seeds);

} // namespace quorvel
