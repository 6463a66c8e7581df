/*
 * Collects what an overview page needs from the service container and registers the factory of its
 * controller. The services are looked up inside that factory, once for each controller made, so
 * filling the seeds looks up no service by itself.
 */
#include "app/keywords/overview/overview_rows.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/util/clock.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/routing/day_key.h"

namespace quorvel {

namespace {

enum Row {
    overviewPageRow = 283,
};

} // namespace

OverviewServices overviewServicesOf(ServiceContainer &services)
{
    OverviewServices made;
    made.notices = services.find<NoticeService>();
    made.listings = services.find<ListingsStore>();
    // Without a registered kind the function stays empty, and the controller then uses default
    // VerdictRules.
    if (services.kindOf<CurrentVerdictRules>()) {
        std::shared_ptr<CurrentVerdictRules> rules = services.make<CurrentVerdictRules>();
        made.verdictRules = [rules] { return (*rules)(); };
    }
    // The lambda holds a plain pointer, so the settings must outlive the controller; the day is
    // worked out anew on each call.
    if (SettingsController *settings = services.find<SettingsController>())
        made.today = [settings] { return dayKey(settings->settings().value(), appClock().now()); };
    return made;
}

void addOverviewRows(ServiceSeeds &seeds)
{
    seeds.areaRows[overviewPageRow] = [](ServiceContainer &c) {
        c.registerParameterFactory<OverviewPageController, std::shared_ptr<WorkspaceController>>(
            [](ServiceContainer &c, std::shared_ptr<WorkspaceController> &workspace) {
                return std::make_shared<OverviewPageController>(*workspace, overviewServicesOf(c));
            });
    };
}

} // namespace quorvel
