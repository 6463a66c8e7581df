#pragma once
// The controller of an app's page in the workspace area: made by the services when the app
// is opened, held by the page, and kept by the shell's keeper while the app stays in the
// recent list, so a page made anew for it (the window's screens are rebuilt after a change
// of language) takes the same controller and the user stays where they were.
#include "app/core/records/domain_records.h"
#include "app/ui/shell/workspace_area.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class ServiceContainer;
class WorkspaceController;

// The controllers of the recent apps' pages, for as long as the shell's state lives: the tab,
// keyword view, market and selected row are the controller's, so a page made again for an
// app shows what its page before showed. A controller is disposed when its page goes and
// its app is no longer in the recent list, or with the keeper once no page holds it.
class WorkspaceControllerKeeper
{
public:
    explicit WorkspaceControllerKeeper(std::function<QStringList()> recentAppIds);
    ~WorkspaceControllerKeeper();
    WorkspaceControllerKeeper(const WorkspaceControllerKeeper &) = delete;
    WorkspaceControllerKeeper &operator=(const WorkspaceControllerKeeper &) = delete;

    // The kept controller of the app, or a new one from the services (null when they
    // bring none).
    std::shared_ptr<WorkspaceController> controllerFor(ServiceContainer &services, const TrackedApp &app);
    // The page holding the app's controller went: the controller goes too unless the app
    // is still recent.
    void releasePage(const QString &appId);
    bool keeps(const QString &appId) const { return m_kept.contains(appId); }

private:
    std::function<QStringList()> m_recentAppIds;
    QHash<QString, std::shared_ptr<WorkspaceController>> m_kept;
};

// Gives the page the app's controller from the keeper (made through the services when the
// keeper has none); nothing when the services bring no workspace controller. The page
// starts hidden, so the controller is inactive until the area shows the page.
WorkspaceController *attachWorkspaceController(QWidget *page, ServiceContainer &services, const TrackedApp &app,
                                               const std::shared_ptr<WorkspaceControllerKeeper> &keeper);
// The controller a page holds, or null.
WorkspaceController *workspaceControllerOf(const QWidget *page);

// Pages with the app's name, each holding its controller from the keeper, made from the
// services of the run (none while no services are published).
WorkspaceArea::PageMaker workspacePageMaker(std::shared_ptr<WorkspaceControllerKeeper> keeper = {});
// A page's controller is active while the area shows the page.
void followPageActivity(WorkspaceArea &area);
// While the window is narrow each app page's header leaves the room of the area's drawer
// button at its start.
void followNarrowWindow(WorkspaceArea &area);

} // namespace quorvel
