#pragma once
// The services the keyword actions read, over a home's database: the keyword, numbers,
// table, history, source and app rows, the rivals store without the scans, and a keyring
// that holds nothing. For tests and benchmarks that run those actions on a seeded file.

#include "app/core/db/local_database.h"
#include "app/core/db/rivals_store.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/routing/source_service_rows.h"
#include "tests/app/core/secrets/empty_credential_store.h"

#include <memory>

namespace quorvel::test {

// The rivals store at the scans' row, for runs without the scan engine.
inline void addRivalsStoreRow(ServiceSeeds &seeds)
{
    constexpr int rivalsStoreRow = 131;
    seeds.areaRows[rivalsStoreRow] = [](ServiceContainer &c) {
        c.registerSingleton<RivalsStore>(
            [](ServiceContainer &c) { return std::make_shared<RivalsStore>(c.resolve<LocalDatabase>()); });
    };
}

// The keyword, numbers, table, history, source and app rows.
inline void addKeywordReadRows(ServiceSeeds &seeds)
{
    addKeywordServiceRows(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addKeywordHistoryRows(seeds);
    addSourceSeeds(seeds);
    addTrackedAppRows(seeds);
}

inline ServiceSeeds keywordActionSeeds()
{
    ServiceSeeds seeds;
    addKeywordReadRows(seeds);
    // The scan engine is no part of the run.
    addRivalsStoreRow(seeds);
    seeds.makeCredentialStore = &emptyCredentialStore;
    return seeds;
}

} // namespace quorvel::test
