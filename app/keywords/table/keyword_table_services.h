#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/table/keyword_table_builder.h"

#include <memory>

namespace quorvel {

// What callers get to build an app's keyword table: the one builder of the
// services, so the tables it remembers serve every caller.
struct KeywordTableBuildUseCase
{
    std::shared_ptr<KeywordTableBuilder> builder;
};

// Fills the keyword table's row in the seeds.
void addKeywordTableRows(ServiceSeeds &seeds);

} // namespace quorvel
