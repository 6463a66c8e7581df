#include "app/ai/actions/keyword_finder_rows.h"

#include "app/ai/actions/keyword_bring.h"
#include "app/ai/actions/keyword_finder_task.h"

namespace quorvel {

void addKeywordFinderRows(ServiceSeeds &seeds)
{
    seeds.areasReady.push_back([](ServiceContainer &c) {
        // The container owns both and outlives their tasks (the queue drains first).
        c.registerLazySingleton<KeywordFinder>(
            [](ServiceContainer &c) { return std::make_shared<ServicesKeywordFinder>(c); });
        c.registerLazySingleton<BringRunner>(
            [](ServiceContainer &c) { return std::make_shared<ServicesBringRunner>(c); });
    });
}

} // namespace quorvel
