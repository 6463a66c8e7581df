/*
 * Assigns to one numbered row of the seeds a function that registers a shared ChartsStore; another
 * assignment to that row would replace it.
 */
#include "app/ai/actions/chart_rows.h"

#include "app/core/db/charts_store.h"

namespace quorvel {

void addChartRows(ServiceSeeds &seeds)
{
    constexpr int chartsStoreRow = 119;
    seeds.areaRows[chartsStoreRow] = [](ServiceContainer &c) {
        c.registerSingleton<ChartsStore>(
            [](ServiceContainer &c) { return std::make_shared<ChartsStore>(c.resolve<LocalDatabase>()); });
    };
}

} // namespace quorvel
