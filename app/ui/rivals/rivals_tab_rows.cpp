/*
 * Teaches the service container how to build the competitors tab's controller for a given
 * workspace, and builds the tab's page around such a controller. The page builder asks the
 * container by type and passes the workspace along, which is the parameter the factory takes.
 */
#include "app/ui/rivals/rivals_tab_rows.h"

#include "app/core/db/rivals_store.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/rivals/rivals_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/rivals/rival_charts_state.h"
#include "app/ui/rivals/rivals_page.h"
#include "app/ui/shell/settings_opener.h"

namespace quorvel {

namespace {
constexpr int rivalsPageRow = 278;
}

void addRivalsTabRows(ServiceSeeds &seeds)
{
    // Only stores the row; no controller is made until a container runs it and is then asked for
    // one.
    seeds.areaRows[rivalsPageRow] = [](ServiceContainer &c) {
        c.registerParameterFactory<RivalsPageController, std::shared_ptr<WorkspaceController>>(
            [](ServiceContainer &c, std::shared_ptr<WorkspaceController> &workspace) {
                return std::make_shared<RivalsPageController>(
                    workspace, RivalsPageServices{c.find<NoticeService>(), &c.resolve<RivalsStore>()});
            });
    };
}

QWidget *makeRivalsPage(ServiceContainer &services, WorkspaceController &workspace)
{
    // The page lives inside the workspace's page, which the workspace outlives.
    std::shared_ptr<WorkspaceController> over(std::shared_ptr<WorkspaceController>(), &workspace);
    // over has an empty owner: it points at workspace but counts no references, so its copies
    // neither delete the workspace nor keep it alive.
    auto *page = new RivalsPage(workspace, services.makeWith<RivalsPageController>(over));
    page->setRivalCharts(services.makeWith<RivalChartsState>(over),
                         [page] { openSettingsAt(page, ESettingsSection::sources); });
    return page;
}

} // namespace quorvel
