/*
 * Seeds one area row with a function that registers a factory, so the bundle's parts are made only
 * when that factory runs.
 */
#include "app/keywords/table/keyword_workspace_services.h"

namespace quorvel {

void addKeywordWorkspaceServicesRow(ServiceSeeds &seeds)
{
    seeds.areaRows[245] = [](ServiceContainer &c) {
        c.registerFactory<KeywordWorkspaceServices>([](ServiceContainer &c) {
            auto services = std::make_shared<KeywordWorkspaceServices>();
            services->keywords = c.make<KeywordTableUseCase>();
            services->history = c.make<KeywordHistoryUseCase>();
            services->numbers = c.make<NumberSourceChoicesUseCase>();
            // A plain pointer to the container's store, not shared ownership: the bundle must not
            // outlive it.
            services->snapshotEvents = &c.resolve<SnapshotsStore>();
            return services;
        });
    };
}

} // namespace quorvel
