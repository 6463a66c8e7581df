#pragma once
// The controller of an app's page in the workspace area: made by the services for each
// opening, held by the page and disposed when the page goes.
#include "app/core/records/domain_records.h"
#include "app/ui/shell/workspace_area.h"

#include <QWidget>

#include <memory>

namespace quorvel {

class ServiceContainer;
class WorkspaceController;

// Makes the app's controller through the services and gives it to the page; nothing when
// the services bring no workspace controller. The page starts hidden, so the controller
// starts inactive until the area shows the page.
WorkspaceController *attachWorkspaceController(QWidget *page, ServiceContainer &services, const TrackedApp &app);
// The controller a page holds, or null.
WorkspaceController *workspaceControllerOf(const QWidget *page);

// Pages with the app's name, each holding its controller from the services of the run
// (none while no services are published).
WorkspaceArea::PageMaker workspacePageMaker();
// A page's controller is active while the area shows the page.
void followPageActivity(WorkspaceArea &area);
// While the window is narrow each app page's header leaves the room of the area's drawer
// button at its start.
void followNarrowWindow(WorkspaceArea &area);

} // namespace quorvel
