/*
 * Registers what the directions page needs in the service container and gathers it again when a
 * page is made. Loading, starting a task and the change stream are each registered by a row of
 * their own, and the page looks up which of them exist. A part that is not registered is left
 * unset in DirectionsPageServices, so the page can be built without it.
 */
#include "app/keywords/directions/directions_rows.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/directions/idea_report_changes.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/keywords/workspace/workspace_controller.h"

namespace quorvel {

namespace {

// Keys into seeds.areaRows. Each must be unique there, since assigning a row under a key already
// in use replaces the earlier one.
enum Row {
    loadReportRow = 196,
    reportChangesRow = 269,
    startTaskRow = 285,
    directionsPageRow = 291,
};

} // namespace

DirectionsPageServices directionsPageServicesOf(ServiceContainer &services)
{
    DirectionsPageServices made;
    made.notices = services.find<NoticeService>();
    made.settings = services.find<SettingsController>();
    made.tasks = services.find<TaskQueue>();
    // The shared pointer returned here is dropped at once and a raw one kept. The stream stays
    // alive because the factory registered under reportChangesRow holds its own reference, so the
    // page must not outlive that registration.
    if (services.kindOf<IdeaReportChanges>())
        made.changes = services.make<IdeaReportChanges>().get();
    if (services.kindOf<LoadDirectionsReportUseCase>()) {
        std::shared_ptr<LoadDirectionsReportUseCase> load = services.make<LoadDirectionsReportUseCase>();
        // The function captures the shared pointer, which keeps the use case alive as long as the
        // page holds the function.
        made.loadReport = [load](QString appId, QString marketCode) {
            return (*load)(std::move(appId), std::move(marketCode));
        };
    }
    if (services.kindOf<StartDirectionsTaskUseCase>()) {
        std::shared_ptr<StartDirectionsTaskUseCase> start = services.make<StartDirectionsTaskUseCase>();
        made.startTask = [start](const TrackedApp &idea, const QString &marketCode) {
            return (*start)(idea, marketCode);
        };
    }
    return made;
}

void addDirectionsRows(ServiceSeeds &seeds, AskAiJsonOver askAi)
{
    seeds.areaRows[loadReportRow] = [](ServiceContainer &c) {
        c.registerFactory<LoadDirectionsReportUseCase>([](ServiceContainer &c) {
            return std::make_shared<LoadDirectionsReportUseCase>(c.resolve<IdeaReportsStore>());
        });
    };
    seeds.areaRows[reportChangesRow] = [](ServiceContainer &c) {
        // One stream for the whole run: every writer and reader gets the same.
        auto changes = std::make_shared<IdeaReportChanges>();
        c.registerFactory<IdeaReportChanges>([changes](ServiceContainer &) { return changes; });
    };
    // Without a way to ask the AI no start task is registered, and directionsPageServicesOf then
    // leaves startTask unset. Loading stored reports does not depend on this.
    if (askAi)
        seeds.areaRows[startTaskRow] = [askAi](ServiceContainer &c) {
            c.registerFactory<StartDirectionsTaskUseCase>([askAi](ServiceContainer &c) {
                // Filled by position, so the order must follow the fields of DirectionsServices.
                // The services are looked up when the use case is made, not when the row is added.
                DirectionsServices services{c.resolve<TaskQueue>(),
                                            c.resolve<IdeaReportsStore>(),
                                            askAi(c),
                                            c.make<KeywordTableRowsService>(),
                                            c.find<ScanEngine>(),
                                            c.kindOf<IdeaReportChanges>() ? c.make<IdeaReportChanges>().get()
                                                                          : nullptr};
                return std::make_shared<StartDirectionsTaskUseCase>(std::move(services));
            });
        };
    seeds.areaRows[directionsPageRow] = [](ServiceContainer &c) {
        c.registerParameterFactory<DirectionsPageController, std::shared_ptr<WorkspaceController>>(
            [](ServiceContainer &c, std::shared_ptr<WorkspaceController> &workspace) {
                // The workspace is dereferenced without a check, so a page must be requested with
                // one that is not null.
                return std::make_shared<DirectionsPageController>(*workspace, directionsPageServicesOf(c));
            });
    };
}

} // namespace quorvel
